#include "shell/RouterSelection.h"

#include <gtest/gtest.h>

#include "GatewayFixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/Exceptions.h"
#include "common/Socket.h"
#include "engine/RouterComm.h"

namespace {

TEST(RouterSelection, GatewaysAndTheirWANInterfaces) {
  TUPnPGatewayTable Table;
  Table.Lists["usn:a"] = MadeGateway("uuid:a-wan", "urn:upnp-org:serviceId:WANCommonIFC1", "Gateway A");
  Table.Lists["usn:b"] = MadeGateway("uuid:b-wan", "WANCommonIFC1", "Gateway B");
  Table.Lists["usn:b"]->Items["uuid:b-second"] = std::make_unique<TUPnPServiceItem>();
  const std::vector<TGatewayChoice> G = ListGateways(Table);
  ASSERT_EQ(G.size(), 3u);
  EXPECT_EQ(G[0].Key, "uuid:a-wan");
  EXPECT_EQ(G[0].Name, "Gateway A");
  EXPECT_EQ(G[2].Key, "uuid:b-wan");
  // Listed by the id's last part; an id without a colon whole.
  EXPECT_EQ(ListWANInterfaces(Table, "uuid:a-wan"), (std::vector<std::string>{"WANCommonIFC1"}));
  EXPECT_EQ(ListWANInterfaces(Table, "uuid:b-wan"), (std::vector<std::string>{"WANCommonIFC1"}));
  EXPECT_TRUE(ListWANInterfaces(Table, "uuid:gone").empty());
  // Two gateways offering the same device key give one line each.
  Table.Lists["usn:c"] = MadeGateway("uuid:a-wan", "a:b:c:", "Gateway C");
  EXPECT_EQ(ListWANInterfaces(Table, "uuid:a-wan"), (std::vector<std::string>{"WANCommonIFC1", ""}));
}

TEST(RouterSelection, InterfacesAreListedAgainOnlyForANewAddress) {
  std::vector<uint32_t> Asked;
  bool Fail = false;
  TRouterInterfaceList L([&](uint32_t A, std::vector<std::string>& Names) {
    Asked.push_back(A);
    Names = {"lan", "wan"};
    if (Fail) throw Exception("no answer");
  });
  L.Fill(0x0101A8C0);
  EXPECT_EQ(L.Names(), (std::vector<std::string>{"lan", "wan"}));
  EXPECT_FALSE(L.Refresh(0x0101A8C0));
  EXPECT_EQ(Asked.size(), 1u);
  // A router that fails leaves the list empty, without an error, and is remembered as listed.
  Fail = true;
  EXPECT_TRUE(L.Refresh(0x0201A8C0));
  EXPECT_TRUE(L.Names().empty());
  EXPECT_FALSE(L.Refresh(0x0201A8C0));
  // No address: nobody is asked.
  EXPECT_TRUE(L.Refresh(0));
  EXPECT_EQ(Asked.size(), 2u);
}

TEST(RouterSelection, OKChecksInOrder) {
  const std::string NoSNMP =
      "Router interface cannot be empty. Probably your router does not support SNMP required for this feature.";
  const std::string NoUPnP =
      "Gateway name cannot be empty. Probably your gateway does not support UPnP required for this feature.";
  const std::string NoWAN =
      "Gateway WAN interface cannot be empty. Probably your gateway does not expose its WAN interface via UPnP "
      "which is required for this feature.";
  const struct {
    TRouterChoiceState S;
    std::string Error;
  } Cases[] = {
      {{true, 0, false, 5, true, 1, true}, NoSNMP},  // the UPnP side does not matter
      {{true, 3, false}, "Router interface cannot be empty"},
      {{true, 3, true}, ""},
      {{false, 0, false, 0, false}, NoUPnP},  // nor does the SNMP side
      {{false, 2, true, 2, false}, "Gateway name cannot be empty"},
      {{false, 0, false, 2, true, 0, false}, NoWAN},
      {{false, 0, false, 2, true, 1, false}, "Gateway WAN interface cannot be empty"},
      {{false, 0, false, 2, true, 1, true}, ""},
  };
  for (const auto& C : Cases) EXPECT_EQ(RouterChoiceError(C.S), C.Error);
}

// Against the private snmpd of run_with_snmpd.sh.
TEST(SNMPAgentRouterSelection, ListsTheRoutersInterfaces) {
  const char* Port = std::getenv("TRAFNIX_SNMPD_PORT");
  if (!Port) GTEST_SKIP() << "needs the snmpd peer (run_with_snmpd.sh)";
  TSNMPAuthInfo Auth;
  Auth.Version = 2;
  Auth.Community = "trafnixv1";
  TRouterCommOptions O;
  O.SNMPPort = static_cast<uint16_t>(std::atoi(Port));
  O.AuthInfo = [&] { return Auth; };
  TRouterComm Poller(O);
  TRouterInterfaceList L([&](uint32_t A, std::vector<std::string>& Names) { Poller.GetRouterInterfaceNames(A, Names); });
  L.Fill(LoopbackAddress());
  EXPECT_EQ(L.Names(), (std::vector<std::string>{"lo", "eth0", "eth1", "wan0", "wlan0", "ppp0"}));
  // A community the agent does not know: no answer, no names, and OK says why.
  Auth.Community = "wrong";
  L.Fill(LoopbackAddress());
  EXPECT_TRUE(L.Names().empty());
  EXPECT_NE(RouterChoiceError({true, static_cast<int>(L.Names().size())}).find("does not support SNMP"), std::string::npos);
}

// Run by the SSDP script inside a network namespace of its own; skipped anywhere else.
TEST(UPnPMulticast, RouterSelectionListsTheDiscoveredGateway) {
  if (!std::getenv("TRAFNIX_SSDP_NETNS")) GTEST_SKIP() << "only inside the test's network namespace";
  TUPnPDiscoveryOptions O;
  O.LocalAddresses = [] { return std::vector<uint32_t>{LoopbackAddress()}; };
  O.NewGateway = [] {};
  TUPnPDiscovery D(O);
  D.Pass();
  for (int I = 0; I < 1000 && ListGateways(D.Gateways).empty(); ++I) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    D.ReadResponses();
  }
  const std::vector<TGatewayChoice> G = ListGateways(D.Gateways);
  ASSERT_EQ(G.size(), 1u);
  EXPECT_EQ(G[0].Key, "uuid:ns-wan");
  EXPECT_EQ(G[0].Name, "Namespace Gateway");
  EXPECT_EQ(ListWANInterfaces(D.Gateways, G[0].Key), (std::vector<std::string>{"WANCommonIFC1"}));
}

}  // namespace
