#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "../common/SilentPeer.h"
#include "../common/TestHttpServer.h"
#include "../common/WaitUntil.h"
#include "ScriptedSNMPAgent.h"
#include "SettingsTestSupport.h"
#include "common/CallQueue.h"
#include "common/IPAddr.h"
#include "engine/Settings.h"
#include "engine/RouterComm.h"

namespace {

// The pretend interface table the snmpd peer serves: six rows, wan0 the fourth.
constexpr uint32_t WanIn = 123456789, WanOut = 987654321;
const std::vector<std::string> TableNames{"lo", "eth0", "eth1", "wan0", "wlan0", "ppp0"};

TSNMPAuthInfo Auth(uint8_t Version, const std::string& ConnString = "u:noAuthNoPriv") {
  TSNMPAuthInfo A;
  A.Version = Version;
  A.Community = "trafnixv1";
  A.SetConnectionString(ConnString);
  return A;
}

TRouterInfo SNMPRouter(const std::string& Intf) { return {true, LoopbackAddress(), Intf, {}}; }

// A poller against the private snmpd that run_with_snmpd.sh starts; skipped when none runs.
class SNMPAgentTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("TRAFNIX_SNMPD_PORT")) GTEST_SKIP() << "needs the snmpd peer (run_with_snmpd.sh)";
    NewPoller();
    MaxRepetitions = 25;
  }
  void NewPoller() {
    TRouterCommOptions O;
    O.SNMPPort = static_cast<uint16_t>(std::atoi(std::getenv("TRAFNIX_SNMPD_PORT")));
    O.AuthInfo = [this] { return Credentials; };
    Poller = std::make_unique<TRouterComm>(O);
    Poller->Enabled = true;
  }
  // One pass for Router; the requests it sent.
  int32_t Poll(const TRouterInfo& Router) {
    Poller->SetRouterInfo(Router, 1000);
    const int32_t Before = Poller->SNMPClient().RequestCount();
    Poller->Pass();
    return Poller->SNMPClient().RequestCount() - Before;
  }
  // 0/0 here is always the cleared state, which is no reading.
  void ExpectCounters(uint32_t In, uint32_t Out) {
    const TCounterReading R = Poller->Counters();
    EXPECT_EQ(R.In, In);
    EXPECT_EQ(R.Out, Out);
    EXPECT_EQ(R.Valid, In != 0 || Out != 0);
  }
  TSNMPAuthInfo Credentials = Auth(2);
  std::unique_ptr<TRouterComm> Poller;
};

}  // namespace

TEST_F(SNMPAgentTest, GetBulkLearnsThePositionOfTheInterface) {
  EXPECT_EQ(Poll(SNMPRouter("wan0")), 1);
  ExpectCounters(WanIn, WanOut);
  EXPECT_EQ(MaxRepetitions.load(), 4);
  // Steady state: one GetBulk of exactly the rows up to the interface.
  EXPECT_EQ(Poll(SNMPRouter("wan0")), 1);
  ExpectCounters(WanIn, WanOut);
  EXPECT_EQ(MaxRepetitions.load(), 4);

  // A name no row carries walks the whole table: the counters stay, max-repetitions is rows + 1.
  EXPECT_EQ(Poll(SNMPRouter("WAN0")), 2);
  ExpectCounters(WanIn, WanOut);
  EXPECT_EQ(MaxRepetitions.load(), 7);
  // Names are compared exactly, so a matching prefix is no match either.
  Poll(SNMPRouter("wan"));
  EXPECT_EQ(MaxRepetitions.load(), 7);

  MaxRepetitions = 2;
  EXPECT_EQ(Poll(SNMPRouter("wan0")), 2);
  ExpectCounters(WanIn, WanOut);
}

TEST_F(SNMPAgentTest, SNMPv1WalksOneRowPerRequest) {
  Credentials = Auth(1);
  EXPECT_EQ(Poll(SNMPRouter("wan0")), 4);
  ExpectCounters(WanIn, WanOut);
  EXPECT_EQ(Poll(SNMPRouter("ppp9")), 7);
  ExpectCounters(WanIn, WanOut);
}

TEST_F(SNMPAgentTest, SNMPv3ReadsWithEachSecurityLevel) {
  // One set of credentials edited in turn, as the hidden options do: a no-auth string keeps the
  // passwords of the one before, which must not stand in for the keys of the next secure level.
  const char* const Strings[] = {"plainuser:noAuthNoPriv", "shaaes:authPriv:sha1:shaaesauth:aes:shaaespriv",
                                 "authsha:authNoPriv:sha1:authshapass",
                                 "md5des:authPriv:md5:md5desauth:des:md5despriv"};
  Credentials.Version = 3;
  Credentials.SetConnectionString(Strings[1]);
  bool First = true;
  for (const char* S : Strings) {
    Credentials.SetConnectionString(S);
    Poller->SetCounters(0, 0);
    const int32_t Requests = Poll(SNMPRouter("wan0"));
    ExpectCounters(WanIn, WanOut);
    // The engine is learned by the first poll only.
    EXPECT_EQ(Requests, First ? 2 : 1) << S;
    First = false;
  }
}

TEST_F(SNMPAgentTest, RefusedCredentials) {
  // The agent reports a wrong digest or an unknown user: the pass fails, 0/0.
  for (const char* S : {"authsha:authNoPriv:sha1:wrongpassword", "nosuchuser:noAuthNoPriv"}) {
    Credentials = Auth(2);
    Poll(SNMPRouter("wan0"));
    ExpectCounters(WanIn, WanOut);
    Credentials = Auth(3, S);
    Poll(SNMPRouter("wan0"));
    ExpectCounters(0, 0);
  }
  // A wrong privacy password gets no answer at all: after the time-out the counters stay.
  Credentials = Auth(2);
  Poll(SNMPRouter("wan0"));
  Credentials = Auth(3, "shaaes:authPriv:sha1:shaaesauth:aes:wrongpassword");
  Poll(SNMPRouter("wan0"));
  ExpectCounters(WanIn, WanOut);

  // Disabled, or a description without an interface: 0/0 without asking.
  Poller->Enabled = false;
  EXPECT_EQ(Poll(SNMPRouter("wan0")), 0);
  ExpectCounters(0, 0);
  Poller->Enabled = true;
  EXPECT_EQ(Poll(SNMPRouter("")), 0);
  ExpectCounters(0, 0);
}

TEST_F(SNMPAgentTest, InterfaceNamesOfEveryVersion) {
  for (const TSNMPAuthInfo& A :
       {Auth(1), Auth(2), Auth(3, "shaaes:authPriv:sha1:shaaesauth:aes:shaaespriv")}) {
    Credentials = A;
    MaxRepetitions = 4;  // the list takes two GetBulk requests
    std::vector<std::string> Names{"stale"};
    Poller->GetRouterInterfaceNames(LoopbackAddress(), Names);
    EXPECT_EQ(Names, TableNames) << int(A.Version);
    EXPECT_EQ(MaxRepetitions.load(), 4);
  }
}

TEST_F(SNMPAgentTest, ThreadPollsAtTheInterval) {
  Poller->SetRouterInfo(SNMPRouter("wan0"), 50);
  Poller->Start();
  // The first pass can take seconds on a loaded machine.
  const auto WaitForCounters = [&](uint32_t In, uint32_t Out) {
    WaitUntil([&] { return Poller->Counters().In == In && Poller->Counters().Out == Out; }, 30000);
    ExpectCounters(In, Out);
  };
  WaitForCounters(WanIn, WanOut);
  Poller->Enabled = false;
  WaitForCounters(0, 0);
  // Asleep with nothing to ask; switched on again, it polls at once.
  Poller->Enabled = true;
  WaitForCounters(WanIn, WanOut);
  Poller->Enabled = false;
  WaitForCounters(0, 0);
  Poller->Stop();
}

TEST(RouterPoller, ASleepingPollerStopsAtOnce) {
  for (int I = 0; I < 20; ++I) {
    TRouterComm Poller;
    Poller.Start();
    if (I % 2) std::this_thread::yield();
    Poller.Stop();  // a lost wake-up would hang here
    EXPECT_EQ(Poller.Counters().Valid, false);
  }
}

namespace {

std::string GatewayDescription(const std::string& UDN, const std::string& Name) {
  return "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\"><device>"
         "<friendlyName>" + Name + "</friendlyName><UDN>" + UDN + "</UDN><serviceList><service>"
         "<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>"
         "<serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId><controlURL>/ctl</controlURL>"
         "</service></serviceList></device></root>";
}

// One SOAP reply that carries both counters: each call reads the element it asks for.
std::string Counters(const std::string& In, const std::string& Out) {
  return "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
         "<u:R><NewTotalBytesReceived>" + In + "</NewTotalBytesReceived><NewTotalBytesSent>" + Out +
         "</NewTotalBytesSent></u:R></s:Body></s:Envelope>";
}

}  // namespace

TEST(RouterPollerUPnP, AdoptsAGatewaysNewKeyByItsFriendlyName) {
  TTestHttpServer Server;
  TSettingsWorld World;
  TUPnPGatewayTable Table;
  int Saves = 0;
  SetRouterSettingsSaver([&] { ++Saves; });
  TRouterCommOptions O;
  O.Gateways = [&]() -> TUPnPGatewayTable& { return Table; };
  TRouterComm Poller(O);
  Poller.Enabled = true;
  Poller.SetRouterInfo({false, 0, {}, "uuid:old"}, 1000);

  auto Gateway = [&](const std::string& UDN) {
    std::lock_guard G(Table.Lock());
    Table.Lists.clear();
    Table.Lists["usn"] = std::make_unique<TUPnPServiceList>(Server.Url("/desc.xml"),
                                                            GatewayDescription(UDN, "Box"));
  };
  Server.Set("/ctl", 200, Counters("4294967301", "9"));  // 2^32 + 5: cut to 5
  Gateway("uuid:old");
  Poller.Pass();
  EXPECT_EQ(Poller.Counters().In, 5u);
  EXPECT_EQ(Poller.Counters().Out, 9u);
  EXPECT_EQ(Poller.LastFriendlyName, "Box");

  // Same gateway, new key: the first poll adopts it and leaves the counters, the next reads them.
  Gateway("uuid:new");
  Server.Set("/ctl", 200, Counters("50", "60"));
  Poller.Pass();
  EXPECT_EQ(Poller.Counters().In, 5u);
  // The setting changes and all settings are saved on the GUI thread.
  GuiCallQueue().SetGuiThread(std::this_thread::get_id());
  GuiCallQueue().Process();
  EXPECT_EQ(RouterInfo.UDN, "uuid:new");
  EXPECT_EQ(Saves, 1);
  Poller.Pass();
  EXPECT_EQ(Poller.Counters().In, 50u);
  EXPECT_EQ(Poller.Counters().Out, 60u);

  // A counter that is no number fails the pass: 0/0. A gateway gone keeps the last values.
  Server.Set("/ctl", 200, Counters("lots", "60"));
  Poller.Pass();
  EXPECT_EQ(Poller.Counters().In, 0u);
  Server.Set("/ctl", 200, Counters("1", "2"));
  Poller.Pass();
  {
    std::lock_guard G(Table.Lock());
    Table.Lists.clear();
  }
  Poller.Pass();
  EXPECT_EQ(Poller.Counters().In, 1u);
  EXPECT_EQ(Poller.Counters().Out, 2u);
  GuiCallQueue().Process();
  EXPECT_EQ(Saves, 1);
  SetRouterSettingsSaver({});
  GuiCallQueue().SetGuiThread(std::thread::id());
}

TEST(RouterPollerUPnP, AHangingGatewayIsPolledWithTheTableFree) {
  TSilentPeer Device;
  TUPnPGatewayTable Table;
  TRouterCommOptions O;
  O.Gateways = [&]() -> TUPnPGatewayTable& { return Table; };
  TRouterComm Poller(O);
  Poller.Enabled = true;
  Poller.SetRouterInfo({false, 0, {}, "uuid:gw"}, 1000);
  Table.Lists["usn"] = std::make_unique<TUPnPServiceList>(Device.Url("/desc.xml"), GatewayDescription("uuid:gw", "Box"));
  std::atomic<bool> Done{false};
  std::thread Pass([&] {
    Poller.Pass();
    Done = true;
  });
  const bool Connected = WaitUntil([&] { return Device.Connected(); }, 10000);
  // The GUI thread takes this lock for every list rebuild: it must not wait for the device.
  const bool Free = Table.Lock().try_lock();
  if (Free) Table.Lock().unlock();
  // Given up within the time a LAN device gets (a wait may start just before the whole one ends).
  const bool GivenUp = WaitUntil([&] { return Done.load(); }, 4 * UPnPDeviceTimeoutMs);
  Pass.join();
  EXPECT_TRUE(Connected);
  EXPECT_TRUE(Free);
  EXPECT_TRUE(GivenUp);
  EXPECT_EQ(Poller.Counters().In, 0u);
}

namespace {
// A poller that asks through the given manager (version 0).
TRouterCommOptions SystemManagerOptions(TScriptedAgent& Agent) {
  TRouterCommOptions O;
  O.Manager = &Agent;
  O.AuthInfo = [] {
    TSNMPAuthInfo A;
    A.Version = 0;
    return A;
  };
  return O;
}
}  // namespace

TEST(RouterPollerSystemManager, WalksUpToTheInterfaceAndReadsItsRow) {
  TScriptedAgent Agent;
  Agent.AddInterfaces(5);
  TRouterComm Poller(SystemManagerOptions(Agent));
  Poller.Enabled = true;
  TRouterInfo Router{true, StrToIPv4("10.0.0.1"), "eth3", {}};
  Poller.SetRouterInfo(Router, 1000);
  Poller.Pass();
  EXPECT_EQ(Poller.Counters().In, 3000u);
  EXPECT_EQ(Poller.Counters().Out, 1500u);
  EXPECT_EQ(Agent.Sent.size(), 3u);  // the walk stops at the wanted row

  // No row of that name: the whole table is walked and the counters stay.
  Router.Intf = "eth";
  Poller.SetRouterInfo(Router, 1000);
  Poller.Pass();
  EXPECT_EQ(Poller.Counters().In, 3000u);
  EXPECT_EQ(Agent.Sent.size(), 3u + 6u);

  std::vector<std::string> Names;
  Poller.GetRouterInterfaceNames(StrToIPv4("10.0.0.1"), Names);
  EXPECT_EQ(Names, (std::vector<std::string>{"eth1", "eth2", "eth3", "eth4", "eth5"}));
}

// The router dialog's worker may still be asking after a Cancel when the exit frees the poller:
// the lister owns what it uses, and the credentials are those of when it was made.
TEST(RouterPollerSystemManager, AListerOutlivesItsPollerWithTheCredentialsOfItsMaking) {
  TScriptedAgent Agent;
  Agent.AddInterfaces(2);
  std::string Community = "public";  // the agent takes no other
  TRouterCommOptions O = SystemManagerOptions(Agent);
  O.AuthInfo = [&Community] {
    TSNMPAuthInfo A;
    A.Version = 0;
    A.Community = Community;
    return A;
  };
  auto Poller = std::make_unique<TRouterComm>(O);
  const TRouterComm::TInterfaceLister Lister = Poller->InterfaceLister();
  Community = "changed";
  Poller.reset();
  std::vector<std::string> Names{"stale"};
  Lister(StrToIPv4("10.0.0.1"), Names);
  EXPECT_EQ(Names, (std::vector<std::string>{"eth1", "eth2"}));
  ASSERT_FALSE(Agent.Sent.empty());
}

// Replies of 3k+1 bindings: each poll goes on from the last whole row, and the request ids of one
// poll never repeat those of the last.
TEST(RouterPollerGetBulk, CutRepliesGoOnFromTheLastWholeRow) {
  TScriptedAgent Table;
  Table.AddInterfaces(6);
  TCuttingBulkAgent Agent(Table, 7);
  TRouterCommOptions O;
  O.SNMPPort = Agent.Port();
  O.AuthInfo = [] {
    TSNMPAuthInfo A;
    A.Version = 2;
    return A;
  };
  TRouterComm Poller(O);
  Poller.Enabled = true;
  const struct {
    const char* Intf;
    int32_t Learned;  // the MaxRepetitions the poll leaves
    uint32_t In;      // 0: the counters stay
  } Polls[] = {{"eth4", 4, 4000}, {"eth5", 5, 5000}, {"none", 7, 0}, {"eth6", 6, 6000}};
  std::vector<int32_t> Seen;
  for (const auto& P : Polls) {
    SCOPED_TRACE(P.Intf);
    MaxRepetitions = 25;
    const TCounterReading Before = Poller.Counters();
    Poller.SetRouterInfo({true, LoopbackAddress(), P.Intf, {}}, 1000);
    Poller.Pass();
    EXPECT_EQ(MaxRepetitions.load(), P.Learned);
    EXPECT_EQ(Poller.Counters().In, P.In ? P.In : Before.In);
    const std::vector<int32_t> Ids = Agent.RequestIds();
    ASSERT_GT(Ids.size(), Seen.size());
    for (size_t I = Seen.size(); I < Ids.size(); ++I)
      for (int32_t Old : Seen) EXPECT_NE(Ids[I], Old);
    Seen = Ids;
  }
  MaxRepetitions = 25;
}

TEST(RouterPollerSystemManager, AZeroIntervalStillRestsBetweenPasses) {
  TScriptedAgent Agent;
  Agent.AddInterfaces(1);
  TRouterComm Poller(SystemManagerOptions(Agent));
  Poller.Enabled = true;
  Poller.SetRouterInfo({true, StrToIPv4("10.0.0.1"), "eth1", {}}, 0);
  Poller.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Poller.Stop();
  // One request a pass, as the first row is the wanted one.
  EXPECT_GT(Agent.Sent.size(), 0u);
  EXPECT_LE(Agent.Sent.size(), 300u / TRouterComm::MinPollGapMs + 2);
}
