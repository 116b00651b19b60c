#include <gtest/gtest.h>

#include "FakeIPHelper.h"
#include "SettingsTestSupport.h"
#include "common/Exceptions.h"
#include "engine/AdapterList.h"
#include "engine/Settings.h"

namespace {
constexpr uint8_t Hw = IfFlagHardwareInterface;
// Version 6.1 gets all five aggregates; 6.0 goes without mobile broadband, and 5.1 without
// wireless as well.
const TOSVersion Windows7{6, 1};

// The defaults describe an interface that is up; a test overrides the media type, access type or
// hardware address where its case needs it.
TIfRow2 Row2(uint32_t Index, uint32_t Type, uint8_t Flags, const char* Guid, std::string Description,
             uint32_t OperStatus = 1) {
  TIfRow2 R;
  R.InterfaceIndex = Index;
  R.Type = Type;
  R.Flags = Flags;
  R.MediaType = 1;
  TryStringToGUID(Guid, R.InterfaceGuid);
  R.Description = std::move(Description);
  R.OperStatus = OperStatus;
  return R;
}

std::vector<std::string> Names(const TAdapterList& L) {
  std::vector<std::string> N;
  for (size_t I = 0; I < L.Count(); ++I) N.push_back(L.Items(I).Name);
  return N;
}

// Router entries as the router's own part would add them: several may share the identifier.
class TFakeSource : public IOwnEntrySource {
public:
  // Hands over copies, because the list takes ownership of what is added while Add must still
  // serve the next refresh.
  void AddEntries(TAdapterEntries& Entries) override {
    for (const TAdapterEntry& E : Add) Entries.push_back(std::make_unique<TAdapterEntry>(E));
  }
  std::vector<TAdapterEntry> Add;
};

// The entry gets no hardware address, so one found in it after a refresh was filled in by the
// list.
TAdapterEntry Own(std::string Name, std::string Guid, uint8_t Kind, bool Up = true, TIPAddr Addr = TIPAddr()) {
  return TAdapterEntry(std::move(Name), std::move(Guid), Addr, {}, Kind, 0, Up);
}

// A gateway at 192.168.1.1 that answers ARP with 00-1A-2B-3C-4D-5E.
void AddGateway(TFakeIPHelper& H) {
  // A row with nothing but a gateway is enough, since the network is recognised by the gateway's
  // hardware address and not by the adapter.
  TIPv4AdapterRow A;
  A.Gateways = {"192.168.1.1"};
  H.IPv4 = {A};
  H.Arp[StrToIPv4("192.168.1.1")] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
}

// KnownNetworks is global and a refresh can add to it, so it is emptied after each test; a network
// left behind would upset the counts of the next one.
class AdapterListTest : public ::testing::Test {
protected:
  ~AdapterListTest() override { KnownNetworks.Clear(); }
  TSettingsWorld World;
  TFakeIPHelper H;
};
}  // namespace

TEST_F(AdapterListTest, OwnEntriesFirstThenTheInterfacesOfTheNewerTable) {
  TIfRow2 Long = Row2(12, 6, Hw, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", "Intel(R) Ethernet");
  Long.PhysicalAddress = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  TIfRow2 Dialup = Row2(20, 23, 0, "{11111111-0000-0000-0000-000000000000}", "WAN Miniport (PPP)", 2);
  Dialup.MediaType = 0;
  Dialup.AccessType = 3;
  Dialup.PhysicalAddress = {0xAA, 0xBB};
  H.IfTable2 = {Row2(1, 24, Hw, "{22222222-0000-0000-0000-000000000000}", "Loopback"),
                Long,
                Row2(13, 131, Hw, "{33333333-0000-0000-0000-000000000000}", "Teredo"),
                Row2(14, 144, Hw, "{44444444-0000-0000-0000-000000000000}", "1394 Net"),
                Row2(15, 6, 0, "{55555555-0000-0000-0000-000000000000}", "Hyper-V Virtual Ethernet"),
                Dialup,
                Row2(16, 71, IfFlagConnectorPresent, "{66666666-0000-0000-0000-000000000000}", "Wi-Fi"),
                // A lightweight filter bound to the adapter: never an entry of its own.
                Row2(17, 6, Hw | IfFlagConnectorPresent | IfFlagFilterInterface, "{77777777-0000-0000-0000-000000000000}",
                     "Intel(R) Ethernet-WFP Native MAC Layer LightWeight Filter-0000")};
  TFakeSource Router, Capture;
  Router.Add = {Own("Router 192.168.1.1 / eth0", RouterGuid, akRouter)};
  Capture.Add = {Own("Ignore local traffic within the LAN: eth0", "rpcap://eth0", akCaptureDevice)};
  TAdapterList L(H, Windows7);
  L.SetRouterSource(&Router);
  L.SetCaptureSource(&Capture);
  L.RefreshAdapters();
  EXPECT_EQ(Names(L), (std::vector<std::string>{"All Connections", "All Ethernet Connections", "All Dial-up Connections",
                                                "All Wireless Connections", "All Mobile Broadband Connections",
                                                "Router 192.168.1.1 / eth0", "Ignore local traffic within the LAN: eth0",
                                                "Intel(R) Ethernet", "WAN Miniport (PPP)", "Wi-Fi"}));
  const char* Guids[] = {AllConnectionsGuid, AllEthernetGuid, AllDialupGuid, AllWirelessGuid, AllMobileBroadbandGuid};
  const uint8_t Kinds[] = {akAllConnections, akAllEthernet, akAllDialup, akAllWireless, akAllMobileBroadband};
  for (size_t I = 0; I < 5; ++I) {
    const TAdapterEntry& E = L.Items(I);
    EXPECT_EQ(E.Guid, Guids[I]);
    EXPECT_EQ(E.Kind, Kinds[I]);
    EXPECT_TRUE(E.IsUp);
    EXPECT_EQ(E.IfIndex, 0);
    EXPECT_TRUE(E.IPAddr.IsEmpty());
    EXPECT_EQ(E.HWAddr, (std::array<uint8_t, 8>{}));
  }
  const TAdapterEntry& Eth = L.Items(7);
  EXPECT_EQ(Eth.Guid, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
  EXPECT_EQ(Eth.Kind, akInterface);
  EXPECT_EQ(Eth.IfIndex, 12);
  EXPECT_TRUE(Eth.IsUp);
  EXPECT_EQ(Eth.HWAddr, (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
  const TAdapterEntry& Ppp = L.Items(8);
  EXPECT_EQ(Ppp.HWAddr, (std::array<uint8_t, 8>{0xAA, 0xBB}));
  EXPECT_FALSE(Ppp.IsUp);  // only status 1 is up

  // Virtual adapters are listed on request; the aggregates still skip them.
  PhysicalAdaptersOnly = false;
  L.RefreshAdapters();
  EXPECT_EQ(L.Count(), 11u);
  EXPECT_EQ(L.Items(8).Name, "Hyper-V Virtual Ethernet");

  // Older systems have no wireless or mobile broadband aggregates.
  TAdapterList Vista(H, {6, 0}), XP(H, {5, 1});
  Vista.RefreshAdapters();
  EXPECT_EQ(Vista.Items(3).Kind, akAllWireless);
  EXPECT_EQ(Vista.Items(4).Kind, akInterface);
  H.IfTable2Bound = false;
  XP.RefreshAdapters();
  EXPECT_EQ(Names(XP), (std::vector<std::string>{"All Connections", "All Ethernet Connections", "All Dial-up Connections"}));
}

TEST_F(AdapterListTest, OlderTableNamesEntriesByTheAdapterMap) {
  H.IfTable2Bound = false;
  // The number after the hardware address is the status, on another scale than in the newer table:
  // here 5 and 4 count as up and 2 as down, while there only 1 is up.
  TIfRow Eth{7, 6, "Realtek PCIe", {1, 2, 3, 4, 5, 6}, 5, 0, 0};
  TIfRow Loop{1, 24, "Loopback", {}, 5, 0, 0};
  TIfRow Unnamed{9, 6, "No adapter", {}, 4, 0, 0};
  TIfRow Down{11, 23, "Modem", {}, 2, 0, 0};
  H.IfTable = {Loop, Eth, Unnamed, Down};
  // Index 7 is mapped twice and index 9 not at all; interface 9 is still listed, with an empty
  // identifier.
  H.InterfaceMap = {{7, "\\DEVICE\\TCPIP_{OLD}"}, {11, "\\DEVICE\\TCPIP_{MODEM}"}, {7, "\\DEVICE\\TCPIP_{NEW}"}};
  TAdapterList L(H, {5, 1});
  L.RefreshAdapters();
  ASSERT_EQ(Names(L), (std::vector<std::string>{"All Connections", "All Ethernet Connections", "All Dial-up Connections",
                                                "Realtek PCIe", "No adapter", "Modem"}));
  EXPECT_EQ(L.Items(3).Guid, "\\DEVICE\\TCPIP_{NEW}");  // the last map item of the index
  EXPECT_EQ(L.Items(3).HWAddr, (std::array<uint8_t, 8>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(L.Items(3).IsUp);
  EXPECT_EQ(L.Items(4).Guid, "");
  EXPECT_TRUE(L.Items(4).IsUp);  // connected
  EXPECT_FALSE(L.Items(5).IsUp);

  // An interface without an adapter name is never monitored, even when the setting is empty.
  InterfaceGuid = "";
  // A plain comparison would match the empty setting with the empty identifier of entry 4.
  EXPECT_EQ(L.GetCurrentAdapter(), nullptr);
  EXPECT_EQ(L.IndexOfSelected(), -1);

  // Without an adapter map, nothing of the table is listed.
  for (bool Readable : {false, true}) {
    // The first pass has an unreadable map, the second a readable but empty one. Both leave just
    // the three aggregates, unlike a map that merely lacks one index.
    H.InterfaceMapReadable = Readable;
    H.InterfaceMap.clear();
    L.RefreshAdapters();
    EXPECT_EQ(L.Count(), 3u);
  }
}

TEST_F(AdapterListTest, LastIPv4AddressOfAnInterfaceWins) {
  H.IfTable2 = {Row2(12, 6, Hw, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", "Eth"),
                Row2(13, 71, Hw, "{11111111-0000-0000-0000-000000000000}", "Wi-Fi")};
  // The last address of interface 12 is neither its first nor its highest, so another rule of
  // choice would fail. The row with index 0 must not give the aggregates an address, although
  // their index is 0 too.
  H.IpAddrTable = {{StrToIPv4("10.0.0.5"), 12}, {StrToIPv4("10.0.0.7"), 12}, {StrToIPv4("10.0.0.6"), 12},
                   {StrToIPv4("127.0.0.1"), 0}};
  TFakeSource Capture;
  // The capture devices take the hardware address of the interface that has their address.
  Capture.Add = {Own("eth0", "rpcap://eth0", akCaptureDevice, true, TIPAddr(StrToIPv4("10.0.0.6"))),
                 Own("eth1", "rpcap://eth1", akCaptureDevice, true, TIPAddr(StrToIPv4("10.9.9.9")))};
  H.IfTable2[0].PhysicalAddress = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  TAdapterList L(H, Windows7);
  L.SetCaptureSource(&Capture);
  L.RefreshAdapters();
  ASSERT_EQ(L.Count(), 9u);
  EXPECT_EQ(L.Items(7).IPAddr.ToString(), "10.0.0.6");
  EXPECT_TRUE(L.Items(8).IPAddr.IsEmpty());
  EXPECT_TRUE(L.Items(0).IPAddr.IsEmpty());  // index 0 is not an aggregate's
  EXPECT_EQ(L.Items(5).HWAddr, (std::array<uint8_t, 8>{0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}));
  EXPECT_EQ(L.Items(6).HWAddr, (std::array<uint8_t, 8>{}));

  H.IpAddrTableReadable = false;
  // The interface stays listed, but the address found by the earlier refresh must not survive.
  L.RefreshAdapters();
  EXPECT_TRUE(L.Items(7).IPAddr.IsEmpty());
}

TEST_F(AdapterListTest, CurrentEntryIsTheLastThatIsUp) {
  H.IfTable2 = {Row2(12, 6, Hw, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", "Eth", 2)};
  TFakeSource Router;
  Router.Add = {Own("Router A", RouterGuid, akRouter), Own("Router B", RouterGuid, akRouter),
                Own("Router C", RouterGuid, akRouter, false)};
  TAdapterList L(H, Windows7);
  L.SetRouterSource(&Router);
  L.RefreshAdapters();

  EXPECT_EQ(L.GetCurrentAdapter(), &L.Items(0));  // the default is "All Connections"
  EXPECT_EQ(L.GetCurrentAdapterName(), "All Connections");

  // Three entries share this identifier, at 5, 6 and 7. Router C at 7 is down, so the search for
  // the monitored entry ends at 6.
  InterfaceGuid = RouterGuid;
  EXPECT_EQ(L.IndexOfSelected(), 5);             // shown: the first
  EXPECT_EQ(L.GetCurrentAdapter(), &L.Items(6)); // monitored: the last that is up
  EXPECT_EQ(L.GetCurrentAdapterName(), "Router B");

  // A chosen interface that is down is not monitored until it is up again.
  InterfaceGuid = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
  EXPECT_EQ(L.IndexOfSelected(), 8);
  EXPECT_EQ(L.GetCurrentAdapter(), nullptr);
  EXPECT_EQ(L.GetCurrentAdapterName(), "Not Available");
  H.IfTable2[0].OperStatus = 1;
  // The setting is unchanged; the new status alone, once read by a refresh, makes the interface
  // current again.
  L.RefreshAdapters();
  EXPECT_EQ(L.GetCurrentAdapterName(), "Eth");
  InterfaceGuid = "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}";  // case matters
  EXPECT_EQ(L.GetCurrentAdapter(), nullptr);
  EXPECT_EQ(L.IndexOfSelected(), -1);

  TFakeSource Capture;
  Capture.Add = {Own("Ignore local traffic within the LAN: eth0", "rpcap://eth0", akCaptureDevice)};
  L.SetCaptureSource(&Capture);
  L.RefreshAdapters();
  InterfaceGuid = "rpcap://eth0";
  // For this capture device the reported name is not the entry's own, which begins with "Ignore
  // local traffic".
  EXPECT_EQ(L.GetCurrentAdapterName(), "All Non-Local Traffic");
}

TEST_F(AdapterListTest, NetworkPolicyDecidesWhetherTheNetworkIsExcluded) {
  AddGateway(H);
  const std::string Mac = "00-1A-2B-3C-4D-5E";
  TAdapterList L(H, Windows7);

  // "Only networks selected below": a network met for the first time is added disabled, and excluded.
  NetworkPolicy = 1;
  // The refresh itself looks up the gateway, asks for its hardware address by ARP and adds the
  // network under that address.
  L.RefreshAdapters();
  ASSERT_EQ(KnownNetworks.Count(), 1u);
  EXPECT_EQ(KnownNetworks.Items(0).Name, "Unnamed");
  EXPECT_EQ(KnownNetworks.Items(0).MAC, Mac);
  EXPECT_FALSE(KnownNetworks.Items(0).Enabled);
  EXPECT_EQ(KnownNetworks.Items(0).LastUse, Today());
  EXPECT_TRUE(L.NetworkExcluded());

  // Known again, in another letter case: marked used today, not added twice.
  KnownNetworks.Items(0).MAC = "00-1a-2b-3c-4d-5e";
  // Set ten days back, so that the check for today's date fails unless the refresh updates it.
  KnownNetworks.Items(0).LastUse = Today() - 10;
  KnownNetworks.Items(0).Enabled = true;
  L.RefreshAdapters();
  EXPECT_EQ(KnownNetworks.Count(), 1u);
  EXPECT_EQ(KnownNetworks.Items(0).LastUse, Today());
  EXPECT_FALSE(L.NetworkExcluded());

  // "All networks": a disabled network still counts; a new one is added enabled. A stored policy
  // outside the two values counts every network too.
  for (uint8_t Policy : {uint8_t(0), uint8_t(7)}) {
    KnownNetworks.Clear();
    KnownNetworks.Add(std::make_unique<TGatewayInfo>(false, "Home", Mac, Today()));
    NetworkPolicy = Policy;
    L.RefreshAdapters();
    EXPECT_FALSE(L.NetworkExcluded()) << int(Policy);
    // With the list emptied, the same gateway counts as new again. Its Enabled follows the policy:
    // false under 1 above, true under 0 and 7.
    KnownNetworks.Clear();
    L.RefreshAdapters();
    ASSERT_EQ(KnownNetworks.Count(), 1u);
    EXPECT_TRUE(KnownNetworks.Items(0).Enabled) << int(Policy);
  }

  // No gateway that answers ARP: nothing is excluded or added.
  NetworkPolicy = 1;
  KnownNetworks.Clear();
  // This refresh first makes the network excluded, so the later false shows that the state is
  // worked out anew.
  L.RefreshAdapters();
  EXPECT_TRUE(L.NetworkExcluded());
  // The gateway is still in the adapter table, but without its hardware address the network cannot
  // be recognised. The one known network is left from the refresh before.
  H.Arp.clear();
  L.RefreshAdapters();
  EXPECT_FALSE(L.NetworkExcluded());
  EXPECT_EQ(KnownNetworks.Count(), 1u);
}
