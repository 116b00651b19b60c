// The hidden main window in this process, its tick fed by fakes.
#include <windows.h>

#include <gtest/gtest.h>

#include "common/win32/Wide.h"
#include "engine/PrivateMessages.h"
#include "engine/Shared.h"
#include "shell/win32/MainForm.h"
#include "ui/win32/Application.h"

namespace {

struct TCountingAdapters : ITickAdapters {
  TAdapterEntry Entry{"eth", "{G}", {}, {}, akInterface, 1, true};
  int Reads = 0;
  bool AddressChangeCompleted() override { return false; }
  void HandleAddressChange() override {}
  const TAdapterEntry* GetCurrentAdapter() override { return &Entry; }
  bool IsNetworkExcluded() override { return false; }
  TCounterReading ReadCounters(const TAdapterEntry&, bool) override {
    ++Reads;
    return {1000u * Reads, 500u * Reads};
  }
};

struct TCountingTotals : IPendingTotals {
  int Added = 0, Flushes = 0;
  uint64_t In = 0;
  void AddTraffic(uint64_t I, uint64_t, uint32_t, bool) override { ++Added, In += I; }
  void FlushUsage() override { ++Flushes; }
  THourStatus GetCurrentHourStatus() override { return hsOnPeakHour; }
};

TEST(MainFormWin32, TicksEverySecondUntilExit) {
  auto Adapters = std::make_unique<TCountingAdapters>();
  auto Totals = std::make_unique<TCountingTotals>();
  TCountingAdapters& A = *Adapters;
  TCountingTotals& T = *Totals;
  TApplication& App = Application();
  App.Initialize();
  App.ShowMainForm = false;
  App.OnException = [](const std::string& M) { ADD_FAILURE() << M; };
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
  App.OnException = nullptr;
  App.Finalize();
}

}  // namespace
