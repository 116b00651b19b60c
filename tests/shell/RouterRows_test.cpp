// A monitored router's traffic through the real connection list, the tick and the usage database:
// its rows belong to the "Router" user, not to whoever is logged on.
#include <gtest/gtest.h>

#include <map>

#include "../engine/FakeIPHelper.h"
#include "engine/MonitoredConnections.h"
#include "engine/RouterEntrySource.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"
#include "platform/FakeClock.h"
#include "shell/DiskDBTotals.h"

namespace {

using TRows = std::map<std::string, std::string>;

const char* const EthernetGuid = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";

class TNoWatch : public IAddressChangeWatch {
public:
  void Arm() override {}
  bool IsArmed() const override { return true; }
  bool Completed() override { return std::exchange(Changed, false); }
  void Rearm() override {}
  bool Changed = false;
};

// The windows around the tick, which this test does not look at.
struct TQuietWindows : ITickTray, ITickConsumers, ITickHost {
  bool GetVisible() override { return true; }
  void SetVisible(bool) override {}
  void SetStateIcon(int) override {}
  void SetHint(const std::string&) override {}
  void ShowBalloon(const std::string& Title, const std::string& Text) override { ADD_FAILURE() << Title << Text; }
  void GraphAddSample(uint64_t, uint64_t) override {}
  void UpdateTrayGraphIcon() override {}
  void NotifySample(uint32_t, uint32_t) override {}
  void RestartNotifyWindow() override {}
  bool IsGraphShown() override { return false; }
  void SetInfoPanelText(const std::string&) override {}
  void RunScheduledReports() override {}
  void PostToMainWindow(uint32_t) override {}
  void SetSamplingEnabled(bool) override {}
  void TrayIconFailedExit() override {}
  bool IsDialupConnected() override { return false; }
  void GetInfoText(int, std::string&, std::string&) override {}
};

class RouterRows : public ::testing::Test {
protected:
  RouterRows() {
    Clock.Set({2026, 12, 21, 12, 30, 10});
    TIfRow2 Eth;
    Eth.InterfaceIndex = 4;
    Eth.Type = 6;
    Eth.Flags = IfFlagHardwareInterface;
    Eth.OperStatus = 1;
    TryStringToGUID(EthernetGuid, Eth.InterfaceGuid);
    H.IfTable2 = {Eth};
    DB.Open();
    Monitored.List().SetRouterSource(&RouterEntries);
    Monitored.SetRouterPoller(&Poller);
  }
  ~RouterRows() override {
    RouterInfo = TRouterInfo();
    InterfaceGuid = AllConnectionsGuid;
    LoggedUserUsageOnly = false;
  }
  // Two readings of the router, Bytes received apart; the sample goes to the pending totals.
  void RouterSample(uint64_t Bytes) {
    Poller.SetCounters(RouterIn, 0);
    Tick.TimerTimer();
    RouterIn += Bytes;
    Poller.SetCounters(RouterIn, 0);
    Tick.TimerTimer();
  }
  // Bytes received by user, after a flush.
  std::map<std::string, std::string> RowsByUser() {
    Totals.FlushUsage(false);
    TSQLiteLock Lock(DB);
    std::map<std::string, std::string> Rows;
    DB.FetchTable("SELECT USER_NAME, SUM(DATA_IN) FROM usage GROUP BY USER_NAME");
    for (int R = 1; R <= DB.ResultRows(); ++R) Rows[DB.GetResultSet(R * 2)] = DB.GetResultSet(R * 2 + 1);
    DB.CloseTable();
    return Rows;
  }

  TFakeClock Clock;
  TScopedClock UseClock{Clock};
  TFakeIPHelper H;
  TRouterEntrySource RouterEntries;
  TRouterComm Poller;  // not started: the test publishes the router's counters
  std::unique_ptr<TNoWatch> OwnWatch = std::make_unique<TNoWatch>();
  TNoWatch& Watch = *OwnWatch;
  TMonitoredConnections Monitored{H, {6, 1}, std::move(OwnWatch)};
  TDiskDB DB{":memory:"};
  TDiskDBTotals Totals{DB};
  TQuietWindows Windows;
  TSamplingTick Tick{TTickParts{Monitored, Totals, Windows, Windows, Windows}};
  uint64_t RouterIn = 1000;
};

}  // namespace

TEST_F(RouterRows, ARoutersTrafficIsFiledUnderTheRouterUser) {
  RouterInfo = TRouterInfo{true, StrToIPv4("192.168.1.1"), "wan0", ""};
  InterfaceGuid = RouterGuid;
  Monitored.Open();
  Tick.FollowCurrentEntry();  // as applying the settings does
  RouterSample(500);
  EXPECT_EQ(RowsByUser(), (TRows{{"Router", "500"}}));

  // "Logged-on user only" counts the user's own rows, not the LAN's traffic through the router.
  LoggedUserUsageOnly = true;
  {
    TSQLiteLock Lock(DB);
    EXPECT_EQ(DB.GetDailyUsage().In, 0u);
    EXPECT_EQ(DB.GetDailyUsage("Router").In, 500u);
  }

  // Back to this computer's interface: its rows are the Windows user's again.
  InterfaceGuid = EthernetGuid;
  Tick.FollowCurrentEntry();
  Tick.ResetCounters();
  H.IfTable2[0].InOctets = 100;
  Tick.TimerTimer();
  H.IfTable2[0].InOctets = 170;
  Tick.TimerTimer();
  EXPECT_EQ(RowsByUser(), (TRows{{GetCurrentUserName(), "70"}, {"Router", "500"}}));
}

TEST_F(RouterRows, TheRowUserFollowsTheListWhenItIsRebuilt) {
  // The router entry is chosen but not configured yet: nothing is monitored.
  InterfaceGuid = RouterGuid;
  Monitored.Open();
  Tick.FollowCurrentEntry();
  EXPECT_EQ(DB.RowUser(), GetCurrentUserName());
  // Its entry comes with the next rebuild of the list (an address change here).
  RouterInfo = TRouterInfo{true, StrToIPv4("192.168.1.1"), "wan0", ""};
  Watch.Changed = true;
  Tick.TimerTimer();
  ASSERT_NE(Monitored.GetCurrentAdapter(), nullptr);
  EXPECT_EQ(DB.RowUser(), "Router");
  RouterSample(42);
  EXPECT_EQ(RowsByUser(), (TRows{{"Router", "42"}}));
}
