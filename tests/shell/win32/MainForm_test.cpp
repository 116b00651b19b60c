// The hidden main window in this process, its tick fed by fakes.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/win32/Wide.h"
#include "engine/ConfigStore.h"
#include "engine/ConnectionTables.h"
#include "engine/DiskDB.h"
#include "engine/PrivateMessages.h"
#include "engine/Shared.h"
#include "shell/win32/MainForm.h"
#include "shell/DiskDBTotals.h"
#include "MainFormFixture.h"
#include "TickFakes.h"
#include "ui/win32/Application.h"

namespace {

struct TCountingTotals : IPendingTotals {
  int Added = 0, Flushes = 0;
  uint64_t In = 0;
  void AddTraffic(uint64_t I, uint64_t, uint32_t, bool) override { ++Added, In += I; }
  void FlushUsage(bool) override { ++Flushes; }
  THourStatus GetCurrentHourStatus() override { return hsOnPeakHour; }
  void SetRowUser(const std::string&) override {}
};

// The settings go to the table of a database of the test's own, which also keeps the usage.
class MainFormWin32 : public ::testing::Test {
protected:
  void SetUp() override {
    DB.Open();
    UseSettingsTable(DB);
  }
  void TearDown() override { SetConfigTableStore(nullptr); }

  uint64_t Query(const std::string& Sql) {
    TSQLiteLock Lock(DB);
    DB.FetchTable(Sql);
    const std::string V = DB.GetResultSet(1);
    DB.CloseTable();
    return V.empty() ? 0 : std::stoull(V);
  }

  TDiskDB DB{":memory:"};
};


TEST_F(MainFormWin32, TicksEverySecondUntilExit) {
  // The tick also flushes in the seconds around a full hour: start where the run stays clear of them.
  for (SYSTEMTIME S; GetLocalTime(&S), (S.wMinute == 59 && S.wSecond >= 45) || (S.wMinute == 0 && S.wSecond < 2);)
    Sleep(500);
  auto Adapters = std::make_unique<TCountingAdapters>();
  auto Totals = std::make_unique<TCountingTotals>();
  TCountingAdapters& A = *Adapters;
  TCountingTotals& T = *Totals;
  TApplication& App = StartApplication();
  auto* Main = App.CreateForm<TMainTrafnixForm>(std::move(Adapters), std::move(Totals));
  EXPECT_EQ(FromWide([&] {
              wchar_t C[64] = {};
              GetClassNameW(Main->Handle(), C, 64);
              return std::wstring(C);
            }()),
            GetMainWindowClassName());
  EXPECT_NE(GetWindowLongW(Main->Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);

  // Closing the window only hides it; Exit ends the loop.
  TTimer Stop;
  Stop.SetInterval(3500);
  uint32_t Before = 0, After = 0;
  Stop.OnTimer = [&] {
    Before = Main->Tick().TickCount;
    SendMessageW(Main->Handle(), TM_TICKNOW, 0, 0);  // a tick at once, outside the timer
    After = Main->Tick().TickCount;
    PostMessageW(Main->Handle(), WM_CLOSE, 0, 0);
    Stop.OnTimer = [&] { Main->ShutdownAndExit(); };
  };
  const ULONGLONG Start = GetTickCount64();
  App.Run();
  const ULONGLONG Elapsed = GetTickCount64() - Start;
  EXPECT_GE(Elapsed, 6000u);  // the close at 3.5 s did not end it
  EXPECT_EQ(After, Before + 1);
  // 1432 ticks at once, then the timer once a second.
  const uint32_t Ticks = Main->Tick().TickCount;
  EXPECT_GE(Ticks, 5u);
  EXPECT_LE(Ticks, Elapsed / 1000 + 3);
  EXPECT_EQ(A.Reads, static_cast<int>(Ticks));
  EXPECT_EQ(T.Added, A.Reads - 1);
  EXPECT_EQ(T.In, 1000u * T.Added);
  EXPECT_EQ(T.Flushes, 1);  // at shutdown
  EXPECT_FALSE(Main->TrayIcon.Visible());
  EXPECT_GT(Query("SELECT COUNT(*) FROM config"), 0u);  // the settings were saved
  EXPECT_TRUE(Main->Life().IsShutDown());
  EXPECT_FALSE(FormReady);
  EndApplication();
}

TEST_F(MainFormWin32, StandbyStopsTheTickAndResumeStartsItAfresh) {
  TApplication& App = StartApplication();
  auto* Main = App.CreateForm<TMainTrafnixForm>(std::make_unique<TCountingAdapters>(), std::make_unique<TCountingTotals>());
  EXPECT_TRUE(FormReady);
  const HWND W = Main->Handle();
  TSamplingTick& Tick = Main->Tick();
  uint32_t AtSuspend = 0;
  TScript Script(1500, {
      [&] {
        SendMessageW(W, WM_POWERBROADCAST, 4, 0);
        AtSuspend = Tick.TickCount;
        EXPECT_TRUE(Main->Life().InStandby);
      },
      [&] {
        EXPECT_EQ(Tick.TickCount, AtSuspend);  // no sample spans the sleep
        SendMessageW(W, WM_POWERBROADCAST, 4, 0);  // a second suspend changes nothing
        SendMessageW(W, WM_POWERBROADCAST, 7, 0);
        EXPECT_EQ(Tick.TickCount, 0u);
        EXPECT_FALSE(Main->Life().InStandby);
      },
      [&] {
        EXPECT_GE(Tick.TickCount, 1u);  // sampling again
        const uint32_t Count = Tick.TickCount;
        SendMessageW(W, WM_POWERBROADCAST, 18, 0);  // a resume without suspend
        EXPECT_EQ(Tick.TickCount, Count);
        SendMessageW(W, WM_POWERBROADCAST, 5, 0);
        SendMessageW(W, WM_POWERBROADCAST, 18, 0);
        EXPECT_EQ(Tick.TickCount, 0u);
        SendMessageW(W, TM_TICKNOW, 0, 0);
        EXPECT_EQ(Tick.TickCount, 1u);
        Main->ShutdownAndExit();
      }});
  App.Run();
  EndApplication();
}

TEST_F(MainFormWin32, TheTimerOfADetachedTickStillRunsTheBackgroundWorkAndTheConnectionTables) {
  TApplication& App = StartApplication();
  auto* Main = App.CreateForm<TMainTrafnixForm>(std::make_unique<TCountingAdapters>(), std::make_unique<TCountingTotals>());
  CreateConnectionTables();
  const TTcpConnectionKey Key{TIPAddr(StrToIPv4("10.0.0.1")), 1, TIPAddr(StrToIPv4("10.0.0.2")), 2};
  uint32_t Ticks = 0, Background = 0;
  TScript Script(1500, {
      [&] {
        Main->SetSamplingEnabled(false);
        Ticks = Main->Tick().TickCount;
        Background = Main->Life().BackgroundTickCount;
        AddConnectionTraffic(*TcpConnections, Key, 100, 0);
      },
      [&] {
        EXPECT_EQ(Main->Tick().TickCount, Ticks);
        EXPECT_GT(Main->Life().BackgroundTickCount, Background);
        {
          TTableLock L(*TcpConnections);
          EXPECT_EQ(TcpConnections->Find(Key)->PrevBytesIn(), 100u);  // sampled
        }
        Main->ShutdownAndExit();
      }});
  App.Run();
  FreeConnectionTables();
  EndApplication();
}

TEST_F(MainFormWin32, OnlyARealSessionEndFlushesSavesAndEnds) {
  auto Adapters = std::make_unique<TCountingAdapters>();
  TCountingAdapters& A = *Adapters;
  TApplication& App = StartApplication();
  auto* Main = App.CreateForm<TMainTrafnixForm>(std::move(Adapters), std::make_unique<TDiskDBTotals>(DB));
  const HWND W = Main->Handle();
  uint32_t AtCancel = 0;
  TScript Script(1500, {
      [&] {
        EXPECT_TRUE(SendMessageW(W, WM_QUERYENDSESSION, 0, 0));
        SendMessageW(W, WM_ENDSESSION, FALSE, 0);  // cancelled
        AtCancel = Main->Tick().TickCount;
      },
      [&] {
        EXPECT_GT(Main->Tick().TickCount, AtCancel);
        EXPECT_TRUE(Main->TrayIcon.Visible());
        EXPECT_FALSE(Main->Life().IsShutDown());
        EXPECT_TRUE(FormReady);
        SendMessageW(W, WM_QUERYENDSESSION, 0, 0);
        SendMessageW(W, WM_ENDSESSION, TRUE, 0);
      },
      [&] { ADD_FAILURE() << "still running after the end of the session"; Main->ShutdownAndExit(); }});
  App.Run();
  // Every byte counted is in the usage table, and the settings in their table.
  EXPECT_GE(A.Reads, 3);
  EXPECT_EQ(Query("SELECT SUM(DATA_IN) FROM usage"), 1000u * (A.Reads - 1));
  EXPECT_GT(Query("SELECT COUNT(*) FROM config"), 0u);
  EXPECT_FALSE(Main->TrayIcon.Visible());
  EndApplication();
}

TEST_F(MainFormWin32, ExitEndsEvenWhenTheSettingsCannotBeSaved) {
  // An INI beside the program that another program holds open: every write to it fails.
  const std::wstring Ini = ToWide(ConfigIniPath());
  const HANDLE Held = CreateFileW(Ini.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(Held, INVALID_HANDLE_VALUE);
  auto Adapters = std::make_unique<TCountingAdapters>();
  TCountingAdapters& A = *Adapters;
  TApplication& App = StartApplication();
  std::vector<std::string> Errors;
  App.OnException = [&](const std::string& M) { Errors.push_back(M); };
  auto* Main = App.CreateForm<TMainTrafnixForm>(std::move(Adapters), std::make_unique<TDiskDBTotals>(DB));
  TScript Script(2500, {[&] { Main->ActionExitExecute(); },
                        [&] { ADD_FAILURE() << "still running after Exit"; Main->ShutdownAndExit(); }});
  App.Run();
  CloseHandle(Held);
  DeleteFileW(Ini.c_str());
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find("Unable to write"), std::string::npos) << Errors[0];
  EXPECT_EQ(Query("SELECT SUM(DATA_IN) FROM usage"), 1000u * (A.Reads - 1));
  EndApplication();
}

}  // namespace
