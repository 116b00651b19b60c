#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "FakeIPHelper.h"
#include "FakePCapLibrary.h"
#include "SettingsTestSupport.h"
#include "common/CallQueue.h"
#include "common/IPAddr.h"
#include "engine/MonitoredConnections.h"
#include "engine/RouterEntrySource.h"
#include "engine/PacketCapture.h"
#include "engine/Settings.h"

namespace {
// The system's notice, which never comes under Wine, driven by hand.
class TFakeWatch : public IAddressChangeWatch {
public:
  explicit TFakeWatch(bool Bound) : FBound(Bound) {}
  void Arm() override { Armed = FBound; }
  bool IsArmed() const override { return Armed; }
  // Reports a change once and clears it, whether or not the watch is armed; the last check of the
  // first test relies on that.
  bool Completed() override { return std::exchange(Changed, false); }
  void Rearm() override { ++Rearms; }
  bool Armed = false, Changed = false;
  int Rearms = 0;

private:
  bool FBound;
};

TIfRow2 Ethernet(uint32_t Index, const char* Guid, uint64_t In, uint64_t Out) { return FakeEthernetRow(Index, Guid, In, Out); }

const char* const GuidA = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
const char* const GuidB = "{11111111-2222-3333-4444-555555555555}";

// One wired adapter behind a gateway whose ARP answer completes the list.
void OneWiredGatewayThatAnswersARP(TFakeIPHelper& H) {
  H.IfTable2 = {Ethernet(4, GuidA, 100, 10)};
  TIPv4AdapterRow A;
  A.Gateways = {"192.168.1.1"};
  H.IPv4 = {A};
  H.Arp[StrToIPv4("192.168.1.1")] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
}
}  // namespace

TEST(MonitoredConnections, AddressChangeRebuildsTheListAndRearms) {
  TSettingsWorld World;
  TFakeIPHelper H;
  H.IfTable2 = {Ethernet(4, GuidA, 100, 10)};
  auto Watch = std::make_unique<TFakeWatch>(true);
  // Taken before the move below: M then owns the watch, and this reference is the test's only way
  // to it.
  TFakeWatch& W = *Watch;
  TMonitoredConnections M(H, {6, 1}, std::move(Watch));
  int Rebuilt = 0;
  M.OnListRebuilt = [&] { ++Rebuilt; };
  M.Open();
  EXPECT_TRUE(W.Armed);
  InterfaceGuid = GuidB;
  EXPECT_EQ(M.GetCurrentAdapter(), nullptr);  // not plugged in yet

  EXPECT_FALSE(M.AddressChangeCompleted());
  H.IfTable2.push_back(Ethernet(5, GuidB, 200, 20));
  W.Changed = true;
  ASSERT_TRUE(M.AddressChangeCompleted());
  // AddressChangeCompleted only tells that a notice came. This call rebuilds the list, runs
  // OnListRebuilt and arms the watch again for the next change.
  M.HandleAddressChange();
  EXPECT_EQ(Rebuilt, 1);
  EXPECT_EQ(W.Rearms, 1);
  ASSERT_NE(M.GetCurrentAdapter(), nullptr);
  EXPECT_EQ(M.GetCurrentAdapter()->Name, "eth5");
  const TCounterReading R = M.ReadCounters(*M.GetCurrentAdapter(), false);
  EXPECT_EQ(R.In, 200u);
  EXPECT_EQ(R.Out, 20u);

  // Where the system cannot tell, the notice never counts as completed.
  auto Unbound = std::make_unique<TFakeWatch>(false);
  Unbound->Changed = true;
  TMonitoredConnections Old(H, {5, 1}, std::move(Unbound));
  Old.Open();
  // The fake itself would answer true, as Changed is set, so the false must come from
  // TMonitoredConnections.
  EXPECT_FALSE(Old.AddressChangeCompleted());
}

TEST(MonitoredConnections, ReadsTheTableTheSystemHas) {
  TSettingsWorld World;
  TFakeIPHelper H;
  H.IfTable2 = {Ethernet(4, GuidA, 1ull << 33, 10), Ethernet(5, GuidB, 5, 6)};
  H.IfTable = {{4, 6, "eth4", {1}, 5, 7, 8}, {5, 6, "eth5", {2}, 5, 1, 1}};
  H.InterfaceMap = {{4, "\\DEVICE\\TCPIP_{A}"}};
  TMonitoredConnections M(H, {6, 1}, std::make_unique<TFakeWatch>(false));
  const TAdapterEntry All("All Connections", AllConnectionsGuid, {}, {}, akAllConnections, 0, true);
  TCounterReading R = M.ReadCounters(All, false);
  EXPECT_EQ(R.In, (1ull << 33) + 5);
  EXPECT_EQ(R.Out, 16u);

  H.IfTable2Bound = false;
  R = M.ReadCounters(All, false);
  EXPECT_EQ(R.In, 8u);
  EXPECT_EQ(R.Out, 9u);
  R = M.ReadCounters(TAdapterEntry("eth4", "\\DEVICE\\TCPIP_{A}", {}, {}, akInterface, 4, true), false);
  EXPECT_EQ(R.In, 7u);
  EXPECT_EQ(R.Out, 8u);

  // Router and capture counters are not read from the interface tables.
  for (uint8_t Kind : {uint8_t(akRouter), uint8_t(akCaptureDevice)}) {
    R = M.ReadCounters(TAdapterEntry("x", "x", {}, {}, Kind, 0, true), true);
    EXPECT_EQ(R.In, 0u);
    EXPECT_EQ(R.Out, 0u);
    EXPECT_FALSE(R.Valid);
  }
}

// A counter that is 0 is a reading; a read that fails, or an aggregate with no link to count, is not.
TEST(MonitoredConnections, ReadingsSayWhetherTheCountersWereRead) {
  TSettingsWorld World;
  TFakeIPHelper H;
  H.IfTable2 = {Ethernet(4, GuidA, 5000, 0)};
  H.IfTable = {{4, 6, "eth4", {1}, 5, 5000, 0}};
  H.InterfaceMap = {{4, "\\DEVICE\\TCPIP_{A}"}};
  TMonitoredConnections M(H, {6, 1}, std::make_unique<TFakeWatch>(false));
  const TAdapterEntry All("All", AllConnectionsGuid, {}, {}, akAllConnections, 0, true);
  const TAdapterEntry Wireless("Wi-Fi", AllWirelessGuid, {}, {}, akAllWireless, 0, true);
  const TAdapterEntry EthA("eth4", GuidA, {}, {}, akInterface, 4, true);
  const TAdapterEntry Gone("eth5", GuidB, {}, {}, akInterface, 5, true);
  const TAdapterEntry Eth4Old("eth4", "\\DEVICE\\TCPIP_{A}", {}, {}, akInterface, 4, true);
  const struct {
    const char* Name;
    bool Table2, Readable;
    const TAdapterEntry& Entry;
    bool Valid;
  } Cases[] = {
      {"aggregate that has only received", true, true, All, true},
      {"interface that has only received", true, true, EthA, true},
      {"aggregate without a link of its kind", true, true, Wireless, false},
      {"interface gone", true, true, Gone, false},
      {"table unreadable", true, false, All, false},
      {"older table, only received", false, true, All, true},
      {"older table, one interface", false, true, Eth4Old, true},
      {"older table unreadable", false, false, All, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    H.IfTable2Bound = C.Table2;
    H.IfTable2Readable = H.IfTableReadable = C.Readable;
    const TCounterReading R = M.ReadCounters(C.Entry, false);
    EXPECT_EQ(R.Valid, C.Valid);
    EXPECT_EQ(R.In, C.Valid ? 5000u : 0u);
    EXPECT_EQ(R.Out, 0u);
  }
}

TEST(MonitoredConnections, CaptureEntriesCountTheEnginesInternetBytes) {
  TSettingsWorld World;
  TFakeIPHelper H;
  H.IfTable2 = {Ethernet(4, GuidA, 100, 10)};
  H.IfTable2[0].PhysicalAddress = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
  H.IpAddrTable = {{StrToIPv4("192.168.1.2"), 4}};
  auto State = std::make_shared<TFakePCapState>();
  TPCapAddress A{2, {192, 168, 1, 2}};
  State->Devices = {{"rpcap://eth0", "Intel", {A}}};
  TWinPCap Capture(std::make_unique<TFakePCapLibrary>(State));
  TMonitoredConnections M(H, {6, 1}, std::make_unique<TFakeWatch>(false));
  M.SetCapture(&Capture);
  M.Open();
  InterfaceGuid = "rpcap://eth0";
  const TAdapterEntry* E = M.GetCurrentAdapter();
  ASSERT_NE(E, nullptr);
  EXPECT_EQ(E->Kind, akCaptureDevice);
  EXPECT_EQ(E->HWAddr, (std::array<uint8_t, 8>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55}));  // from its interface

  Capture.InternetBytesIn = 5000;
  Capture.InternetBytesOut = 700;
  const TCounterReading R = M.ReadCounters(*E, true);
  EXPECT_EQ(R.In, 5000u);
  EXPECT_EQ(R.Out, 700u);
  // The test never starts the capture itself; M has done so by now, once and on the chosen device.
  EXPECT_TRUE(Capture.IsRunning());
  EXPECT_EQ(State->Opened, std::vector<std::string>{"rpcap://eth0"});
  Capture.Stop();
}

TEST(MonitoredConnections, RouterEntryReadsThePollersCounters) {
  TSettingsWorld World;
  TFakeIPHelper H;
  H.IfTable2 = {Ethernet(4, GuidA, 1, 2)};
  TMonitoredConnections M(H, {6, 1}, std::make_unique<TFakeWatch>(false));
  TRouterComm Poller;  // not started: the test publishes its counters
  M.SetRouterPoller(&Poller);
  const TAdapterEntry Router("Router", RouterGuid, {}, {}, akRouter, 0, true);
  EXPECT_FALSE(M.ReadCounters(Router, true).Valid);  // nothing published yet
  Poller.SetCounters(0x1FFFFFFF0ull, 0);
  const TCounterReading R = M.ReadCounters(Router, true);
  EXPECT_EQ(R.In, 0xFFFFFFF0ull);
  EXPECT_EQ(R.Out, 0u);  // a router that has sent nothing on that interface yet
  EXPECT_TRUE(R.Valid);
}

// The list shows at once what it has; the ARP answers of the gateway and of the SNMP router come
// from a worker and complete it, as the whole rebuild at once would have made it.
TEST(MonitoredConnections, ARPAnswersCompleteTheListThroughTheCallQueue) {
  TSettingsWorld World;
  TFakeIPHelper H;
  OneWiredGatewayThatAnswersARP(H);
  RouterInfo = {true, StrToIPv4("192.168.1.1"), "wan0", {}};
  NetworkPolicy = 1;  // a new network is excluded
  TRouterEntrySource Router([]() -> TUPnPGatewayTable& {
    static TUPnPGatewayTable None;
    return None;
  });
  GuiCallQueue().SetGuiThread(std::this_thread::get_id());
  {
    TMonitoredConnections M(H, {6, 1}, std::make_unique<TFakeWatch>(true));
    M.List().SetRouterSource(&Router);
    int Rebuilt = 0;
    M.OnListRebuilt = [&] { ++Rebuilt; };
    const auto Complete = [&] {
      const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      GuiCallQueue().WaitServing([&] { return !M.LookupsPending() || std::chrono::steady_clock::now() > Deadline; });
      return !M.LookupsPending();
    };
    M.Open();
    ASSERT_TRUE(Complete());
    EXPECT_EQ(Rebuilt, 1);
    EXPECT_TRUE(M.IsNetworkExcluded());
    ASSERT_EQ(KnownNetworks.Count(), 1u);

    // Two rebuilds in a row: the first shows without the answers, the network stays as it was
    // meanwhile, and one completion follows the last.
    KnownNetworks.Items(0).Enabled = true;
    M.RefreshList();
    M.RefreshList();
    const TAdapterEntry* Entry = &M.List().Items(5);
    ASSERT_EQ(Entry->Kind, akRouter);
    EXPECT_EQ(Entry->HWAddr, (std::array<uint8_t, 8>{}));
    EXPECT_TRUE(M.IsNetworkExcluded());
    EXPECT_EQ(Rebuilt, 3);
    ASSERT_TRUE(Complete());
    EXPECT_EQ(Rebuilt, 4);
    EXPECT_FALSE(M.IsNetworkExcluded());
    EXPECT_EQ(M.List().Items(5).HWAddr, (std::array<uint8_t, 8>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0, 0}));

    // The same end result as the rebuild in one go.
    TAdapterList Whole(H, {6, 1});
    Whole.SetRouterSource(&Router);
    Whole.RefreshAdapters();
    ASSERT_EQ(Whole.Count(), M.List().Count());
    for (size_t I = 0; I < Whole.Count(); ++I) {
      EXPECT_EQ(Whole.Items(I).Name, M.List().Items(I).Name);
      EXPECT_EQ(Whole.Items(I).HWAddr, M.List().Items(I).HWAddr);
    }
    EXPECT_EQ(Whole.NetworkExcluded(), M.IsNetworkExcluded());
    // A rebuild whose answers are still out when the list goes.
    M.RefreshList();
  }
  GuiCallQueue().Process();  // the late answer finds nothing
  GuiCallQueue().SetGuiThread(std::thread::id());
  KnownNetworks.Clear();
  RouterInfo = {};
}

namespace {
// ARP that answers only while the gate is open, so a test can keep a worker asking.
class TGatedArpHelper : public TFakeIPHelper {
public:
  bool SendArp(uint32_t Addr, std::vector<uint8_t>& HWAddr) const override {
    std::unique_lock Lock(FMutex);
    FOpened.wait(Lock, [this] { return FOpen; });
    return TFakeIPHelper::SendArp(Addr, HWAddr);
  }
  void SetOpen(bool Open) {
    {
      std::lock_guard Lock(FMutex);
      FOpen = Open;
    }
    FOpened.notify_all();
  }

private:
  mutable std::mutex FMutex;
  mutable std::condition_variable FOpened;
  bool FOpen = true;
};
}  // namespace

// The answer of a worker that a later one replaced is stale: it neither starts the questions of the
// newest list (the worker that replaced it still asks) nor completes anything.
TEST(MonitoredConnections, AnAnswerOfAReplacedWorkerStartsNoQuestions) {
  TSettingsWorld World;
  TGatedArpHelper H;
  OneWiredGatewayThatAnswersARP(H);
  std::atomic<int> Queued{0};
  GuiCallQueue().SetWake([&] { ++Queued; });
  GuiCallQueue().SetGuiThread(std::this_thread::get_id());
  {
    TMonitoredConnections M(H, {6, 1}, std::make_unique<TFakeWatch>(true));
    int Rebuilt = 0;
    M.OnListRebuilt = [&] { ++Rebuilt; };
    M.Open();
    // The first worker has answered; its answer waits in the queue.
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Queued.load() == 0 && std::chrono::steady_clock::now() < Deadline) std::this_thread::yield();
    ASSERT_EQ(Queued.load(), 1);
    H.SetOpen(false);
    M.RefreshList();  // the ended worker is joined, a second one asks
    M.RefreshList();  // it still asks: the newest list asks after it
    GuiCallQueue().Process();  // the first answer, of a list two rebuilds old
    EXPECT_TRUE(M.LookupsPending());
    H.SetOpen(true);
    GuiCallQueue().WaitServing([&] { return !M.LookupsPending() || std::chrono::steady_clock::now() > Deadline; });
    EXPECT_FALSE(M.LookupsPending());
    EXPECT_EQ(Rebuilt, 3);  // the two rebuilds, then one completion of the newest list
  }
  GuiCallQueue().Process();
  GuiCallQueue().SetWake({});
  GuiCallQueue().SetGuiThread(std::thread::id());
  KnownNetworks.Clear();
}
