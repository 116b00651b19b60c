#pragma once
// A usage database on disk for the statistics tests, at Friday 2024-03-15 10:20 by a fake clock,
// with the settings at their defaults; Exec and AddTraffic take the database's lock as the program
// does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../common/TempFolder.h"
#include "engine/DiskDB.h"
#include "engine/SettingsKeys.h"
#include "platform/FakeClock.h"

class UsageDBTest : public ::testing::Test {
protected:
  static constexpr int32_t Friday = 45366;
  TTempFolder Temp;
  TFakeClock Clock{TLocalTime{2024, 3, 15, 10, 20, 0}};
  TScopedClock UseClock{Clock};
  std::unique_ptr<TDiskDB> DB;

  void SetUp() override {
    ResetSettingsToDefaults();
    SetDiskDBWarning([](const std::string& T) { FAIL() << T; });
    DB = TDiskDB::OpenDatabase(Temp.File("usage.db"));
  }
  void TearDown() override {
    DB.reset();
    SetDiskDBWarning(nullptr);
    ResetSettingsToDefaults();
  }
  void Exec(const std::string& SQL) {
    TSQLiteLock L(*DB);
    DB->ExecSQL(SQL);
  }
  void AddTraffic(uint64_t In, uint64_t Out, uint32_t Dialup, bool Pending) {
    TSQLiteLock L(*DB);
    DB->AddTraffic(In, Out, Dialup, Pending);
  }
  void Row(const std::string& User, int32_t Day, int Hour, uint64_t In, uint64_t Out = 0, uint32_t Dialup = 0) {
    TSQLiteLock L(*DB);
    DB->BeginTrans();
    DB->FlushData(User, Day, Hour, In, Out, Dialup, false);
    DB->CommitTrans();
  }
};
