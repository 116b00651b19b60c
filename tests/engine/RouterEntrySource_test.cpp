/*
 * Checks how the router settings and the table of discovered gateways turn into adapter entries,
 * and how an adapter list completes such an entry with a hardware address. Each test sets the
 * global RouterInfo, asks a source for its entries and compares names, addresses and count.
 */
#include <gtest/gtest.h>

#include "FakeIPHelper.h"
#include "SettingsTestSupport.h"
#include "common/IPAddr.h"
#include "engine/RouterEntrySource.h"
#include "engine/Settings.h"

namespace {

std::string Gateway(const std::string& UDN, const std::string& Name) {
  return "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\"><device><friendlyName>" + Name +
         "</friendlyName><UDN>" + UDN + "</UDN><serviceList><service>"
         "<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>"
         "<serviceId>x</serviceId><controlURL>/ctl</controlURL></service></serviceList></device></root>";
}

class RouterEntrySourceTest : public ::testing::Test {
protected:
  // Builds a new source for each call, so the result depends on nothing but the current RouterInfo
  // and Table.
  TAdapterEntries Entries() {
    TRouterEntrySource Source([this]() -> TUPnPGatewayTable& { return Table; });
    TAdapterEntries E;
    Source.AddEntries(E);
    return E;
  }
  TSettingsWorld World;
  TFakeIPHelper H;
  TUPnPGatewayTable Table;
};

}  // namespace

TEST_F(RouterEntrySourceTest, SNMPRouterIsOneEntryWhoseHardwareAddressTheListAsksARPFor) {
  RouterInfo = {true, StrToIPv4("192.168.1.1"), "wan0", {}};
  H.Arp[StrToIPv4("192.168.1.1")] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  TAdapterEntries E = Entries();
  ASSERT_EQ(E.size(), 1u);
  EXPECT_EQ(E[0]->Name, "Router 192.168.1.1 / wan0");
  EXPECT_EQ(E[0]->Guid, RouterGuid);
  EXPECT_EQ(E[0]->Kind, akRouter);
  EXPECT_EQ(E[0]->IPAddr, TIPAddr(StrToIPv4("192.168.1.1")));
  EXPECT_EQ(E[0]->HWAddr, (std::array<uint8_t, 8>{}));

  TRouterEntrySource Source([this]() -> TUPnPGatewayTable& { return Table; });
  TAdapterList L(H, {6, 1});
  L.SetRouterSource(&Source);
  // Looks the entry up anew each time, so no reference is held across a refresh.
  const auto RouterEntry = [&]() -> const TAdapterEntry& { return L.Items(L.Count() - 1); };
  L.RefreshAdapters();
  // ARP gives six bytes and the field has eight, so the last two stay zero.
  EXPECT_EQ(RouterEntry().HWAddr, (std::array<uint8_t, 8>{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0, 0}));
  // Nobody answers ARP: the entry is there with a zero hardware address.
  H.Arp.clear();
  L.RefreshAdapters();
  EXPECT_EQ(RouterEntry().HWAddr, (std::array<uint8_t, 8>{}));
  KnownNetworks.Clear();

  RouterInfo.Intf.clear();  // no interface chosen: no router entry
  EXPECT_TRUE(Entries().empty());
}

TEST_F(RouterEntrySourceTest, UPnPRouterIsOneEntryPerGateway) {
  RouterInfo = {false, 0, {}, "uuid:mine"};
  EXPECT_TRUE(Entries().empty());  // nothing discovered yet
  // The map sorts its keys, so "a" becomes E[0] and "b" E[1]. The gateway whose UDN is the chosen
  // "uuid:mine" gets its friendly name appended; the other is listed too, as plain "Router".
  Table.Lists["a"] = std::make_unique<TUPnPServiceList>("http://127.0.0.1:1/", Gateway("uuid:other", "Other"));
  Table.Lists["b"] = std::make_unique<TUPnPServiceList>("http://127.0.0.1:1/", Gateway("uuid:mine", "Box"));
  const TAdapterEntries E = Entries();
  ASSERT_EQ(E.size(), 2u);
  EXPECT_EQ(E[0]->Name, "Router");
  EXPECT_EQ(E[1]->Name, "Router Box");
  EXPECT_EQ(E[1]->IPAddr, TIPAddr());
}
