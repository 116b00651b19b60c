#pragma once
// What the tests of the main window share: the application object without a window shown at
// start, a settings store in a database of the test's own, and scripted steps in the message loop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/ConfigStore.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "ui/win32/Application.h"
#include "ui/win32/Timer.h"

// Errors that reach the application fail the test.
inline TApplication& StartApplication() {
  TApplication& App = Application();
  App.Initialize();
  App.ShowMainForm = false;
  App.OnException = [](const std::string& M) { ADD_FAILURE() << M; };
  return App;
}

inline void EndApplication() {
  Application().OnException = nullptr;
  Application().Finalize();
}

// The settings at their defaults, stored in the table of DB, and the application started.
class TMainFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    DB.Open();
    UseSettingsTable(DB);
    StartApplication();
  }
  void TearDown() override {
    EndApplication();
    SetConfigTableStore(nullptr);
    ResetSettingsToDefaults();
  }

  TDiskDB DB{":memory:"};
};

// Runs each step in turn, one every Interval, inside the message loop.
class TScript {
public:
  TScript(uint32_t Interval, std::vector<std::function<void()>> Steps) : FSteps(std::move(Steps)) {
    FTimer.SetInterval(Interval);
    FTimer.OnTimer = [this] {
      if (FNext < FSteps.size()) FSteps[FNext++]();
    };
  }

private:
  std::vector<std::function<void()>> FSteps;
  size_t FNext = 0;
  TTimer FTimer;
};
