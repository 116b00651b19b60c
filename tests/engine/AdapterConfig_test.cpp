/*
 * Tests how TAdapterConfigList joins the IPv4 and IPv6 adapter tables into one item for an
 * interface index. Row4 and Row6 build table rows, a TFakeIPHelper serves them, and the list reads
 * them on construction and again on Refresh. The tests therefore fill the fake before either step
 * and then compare the items field by field.
 */
#include <gtest/gtest.h>

#include "FakeIPHelper.h"
#include "engine/AdapterConfig.h"

namespace {
uint32_t V4(const char* Text) { return StrToIPv4(Text); }

TIPv4AdapterRow Row4(uint32_t Index, const char* Name, std::vector<uint8_t> HW,
                     std::vector<TIPv4AdapterRow::TAddress> Addresses, std::vector<std::string> Gateways = {}) {
  return {Index, Name, std::move(HW), std::move(Addresses), std::move(Gateways)};
}

TIPv6AdapterRow Row6(uint32_t Index, const char* Name, std::vector<uint8_t> HW, uint32_t Status,
                     std::vector<TIPv6AdapterRow::TUnicast> Unicast, std::vector<TIPAddr> Gateways = {}) {
  return {Index, Name, std::move(HW), Status, std::move(Unicast), std::move(Gateways)};
}

const std::vector<uint8_t> MacA{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
const std::vector<uint8_t> MacB{0x02, 0, 0, 0, 0, 0x0B, 0xEE, 0xFF};  // eight bytes: six are kept
}  // namespace

TEST(AdapterConfigList, MergesBothTablesByIndexAndSkipsWhatIsNotAnAdapter) {
  TFakeIPHelper H;
  H.IPv4 = {
      Row4(7, "Ethernet v4 name", MacA,
           {{"192.168.1.10", "255.255.255.0"}, {"10.0.0.5", "255.0.0.0"},
            {"0.0.0.0", "0.0.0.0"}, {"172.16.0.1", "255.255.255.255"}},
           {"192.168.1.1", "0.0.0.0"}),
      Row4(1, "Loopback", {}, {{"127.0.0.1", "255.0.0.0"}}),     // no hardware address
      Row4(9, "Disconnected Wi-Fi", {0xAA, 0xBB}, {{"0.0.0.0", "0.0.0.0"}}),  // down, short address
  };
  // An IPv4 address in an IPv6 row is ignored, both as unicast address and as gateway. Row 9 has
  // status 2, so its fe80 address and gateway must not reach the item made from the IPv4 table.
  H.IPv6 = {
      Row6(7, "Ethernet", MacA, AdapterOperStatusUp,
           {{StrToIPAddr("fe80::1"), 11}, {StrToIPAddr("2001:db8::7"), 0}, {StrToIPAddr("169.254.0.1"), 0}},
           {StrToIPAddr("fe80::fffe"), StrToIPAddr("10.9.9.9")}),
      Row6(9, "Disconnected Wi-Fi", {0xAA, 0xBB}, 2, {{StrToIPAddr("fe80::9"), 9}}, {StrToIPAddr("fe80::99")}),
      Row6(3, "Tunnel", {}, AdapterOperStatusUp, {{StrToIPAddr("2001::3"), 0}}),
      Row6(12, "IPv6 only", MacB, AdapterOperStatusUp, {{StrToIPAddr("fd00::12"), 0}}),
  };
  const TAdapterConfigList L(H);
  // Five indexes occur, but 1 and 3 have no hardware address, which leaves 7, 9 and 12.
  ASSERT_EQ(L.Count(), 3u);

  const TAdapterConfigItem& Eth = L[0];
  EXPECT_EQ(Eth.FIndex, 7u);
  EXPECT_EQ(Eth.FName, "Ethernet");  // the IPv6 table's name wins
  EXPECT_EQ(Eth.FHWAddr.FValue, (THWAddr::THWBytes{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
  EXPECT_EQ(Eth.FIPv4AddrList, (std::vector<uint32_t>{V4("192.168.1.10"), V4("10.0.0.5")}));
  // Masks run parallel to the addresses, so a dropped address must take its mask with it.
  EXPECT_EQ(Eth.FIPv4MaskList, (std::vector<uint32_t>{V4("255.255.255.0"), V4("255.0.0.0")}));
  EXPECT_EQ(Eth.FIPv6AddrList, (std::vector<TIn6_addr>{StrToIn6Addr("fe80::1"), StrToIn6Addr("2001:db8::7")}));
  EXPECT_EQ(Eth.FIPv6ZoneList, (std::vector<uint32_t>{11, 0}));
  EXPECT_EQ(Eth.FGatewayList, (TIPAddrList{StrToIPAddr("192.168.1.1"), StrToIPAddr("fe80::fffe")}));

  const TAdapterConfigItem& WiFi = L[1];  // listed by the IPv4 table although it is not up
  EXPECT_EQ(WiFi.FIndex, 9u);
  EXPECT_EQ(WiFi.FName, "Disconnected Wi-Fi");
  // Two bytes are filled up with zeros to six.
  EXPECT_EQ(WiFi.FHWAddr.FValue, (THWAddr::THWBytes{0xAA, 0xBB, 0, 0, 0, 0}));
  EXPECT_TRUE(WiFi.FIPv4AddrList.empty());
  EXPECT_TRUE(WiFi.FIPv6AddrList.empty());
  EXPECT_TRUE(WiFi.FGatewayList.empty());

  const TAdapterConfigItem& Only6 = L[2];
  EXPECT_EQ(Only6.FIndex, 12u);
  EXPECT_EQ(Only6.FHWAddr.FValue, (THWAddr::THWBytes{0x02, 0, 0, 0, 0, 0x0B}));
  EXPECT_EQ(Only6.FIPv6AddrList, (std::vector<TIn6_addr>{StrToIn6Addr("fd00::12")}));
}

TEST(AdapterConfigList, AnUnreadableTableAddsNothingAndRefreshStartsOver) {
  TFakeIPHelper H;
  H.IPv4 = {Row4(4, "Ethernet", MacA, {{"10.0.0.4", "255.0.0.0"}})};
  H.IPv6 = {Row6(5, "Other", MacA, AdapterOperStatusUp, {{StrToIPAddr("fe80::5"), 5}})};
  H.IPv6Readable = false;
  TAdapterConfigList L(H);
  ASSERT_EQ(L.Count(), 1u);
  EXPECT_EQ(L[0].FIPv4AddrList.size(), 1u);

  // The rows stay in the fake and only their readability is swapped. If Refresh kept old items,
  // index 4 would still be there and the count would be 2.
  H.IPv4Readable = false;
  H.IPv6Readable = true;
  L.Refresh();
  ASSERT_EQ(L.Count(), 1u);
  EXPECT_EQ(L[0].FIndex, 5u);
  EXPECT_TRUE(L[0].FIPv4AddrList.empty());

  // ItemByIndex finds the item, or appends one.
  EXPECT_EQ(&L.ItemByIndex(5), &L[0]);
  EXPECT_EQ(L.ItemByIndex(8).FIndex, 8u);
  EXPECT_EQ(L.Count(), 2u);
}
