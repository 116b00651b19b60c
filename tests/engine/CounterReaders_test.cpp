#include <gtest/gtest.h>

#include "FakeIPHelper.h"
#include "common/Exceptions.h"
#include "engine/AdapterEntry.h"
#include "engine/CounterReaders.h"

namespace {
constexpr uint8_t Hw = IfFlagHardwareInterface, Connector = IfFlagConnectorPresent, Filter = IfFlagFilterInterface;

TIfRow2 Row2(uint32_t Type, uint8_t Flags, uint64_t In, uint64_t Out) {
  TIfRow2 R;
  R.Type = Type;
  R.Flags = Flags;
  R.InOctets = In;
  R.OutOctets = Out;
  R.MediaType = 1;  // anything but a bare PPP link
  return R;
}

// A dial-up link as the system reports it: PPP, point-to-point, every other field 0.
TIfRow2 DialupRow(uint64_t In, uint64_t Out) {
  TIfRow2 R = Row2(23, 0, In, Out);
  R.MediaType = 0;
  R.AccessType = 3;
  return R;
}

TIfRow Row(uint32_t Index, uint32_t Type, std::vector<uint8_t> Addr, uint32_t In, uint32_t Out) {
  TIfRow R;
  R.Index = Index;
  R.Type = Type;
  R.PhysAddr = std::move(Addr);
  R.InOctets = In;
  R.OutOctets = Out;
  return R;
}

std::pair<uint64_t, uint64_t> Read2(const TFakeIPHelper& H, uint8_t Kind, const std::string& Id = {}) {
  uint64_t In = 99, Out = 99;
  ReadIfTable2Counters(H, In, Out, Kind, Id);
  return {In, Out};
}

std::pair<uint64_t, uint64_t> Read1(const TFakeIPHelper& H, uint8_t Kind, const std::string& Id = {}) {
  uint64_t In = 99, Out = 99;
  ReadIfTableCounters(H, In, Out, Kind, Id);
  return {In, Out};
}

using TSum = std::pair<uint64_t, uint64_t>;
}  // namespace

// One machine with every kind of row; each aggregate counts only its own real links.
TEST(IfTable2Counters, AggregatesCountHardwareRowsAndDialupLinksOnly) {
  TFakeIPHelper H;
  TIfRow2 AccessTwo = DialupRow(100000, 100000);
  AccessTwo.AccessType = 2;  // a PPP row that is not a point-to-point link has no hardware: virtual
  TIfRow2 Flagged = DialupRow(200000, 200000);
  Flagged.Flags = 0x02;  // a filter flag alone: neither dial-up nor hardware
  H.IfTable2 = {
      Row2(6, Hw | Connector, 1, 2),              // Ethernet
      Row2(6, Hw | Connector | Filter, 1, 2),     // a lightweight filter over it: the same bytes again
      Row2(71, Hw | Filter, 3, 4),                // and over the wireless adapter
      Row2(24, Hw | Connector, 10, 20),           // loopback
      Row2(131, Hw, 100, 200),                    // tunnel
      Row2(144, Hw | Connector, 1000, 2000),      // IEEE 1394
      Row2(6, 0, 10000, 20000),                   // virtual switch adapter
      Row2(71, Connector, 3, 4),                  // wireless, connector only
      DialupRow(5, 6),                            // dial-up link without any flag
      Row2(28, Hw, 7, 8),                         // SLIP
      Row2(243, Hw, 9, 10),                       // mobile broadband
      Row2(244, Hw, 11, 12),                      // mobile broadband
      Row2(237, Hw, 13, 14),                      // WMAN
      AccessTwo, Flagged,
      Row2(6, Hw, 1ull << 40, 1ull << 41),        // 64-bit counters stay whole
  };
  const struct {
    uint8_t Kind;
    TSum Sum;
  } Cases[] = {
      {akAllConnections, {1 + 3 + 5 + 7 + 9 + 11 + 13 + (1ull << 40), 2 + 4 + 6 + 8 + 10 + 12 + 14 + (1ull << 41)}},
      {akAllDialup, {5 + 7, 6 + 8}},
      {akAllEthernet, {1 + (1ull << 40), 2 + (1ull << 41)}},
      {akAllWireless, {3, 4}},
      {akAllMobileBroadband, {9 + 11 + 13, 10 + 12 + 14}},
  };
  for (const auto& C : Cases) EXPECT_EQ(Read2(H, C.Kind), C.Sum) << int(C.Kind);

  for (uint8_t Kind : {uint8_t(akRouter), uint8_t(akCaptureDevice), uint8_t(8)})
    EXPECT_THROW(Read2(H, Kind), EAssertionFailed) << int(Kind);
}

TEST(IfTable2Counters, RowTests) {
  EXPECT_TRUE(IsPointToPointDialup(DialupRow(0, 0)));
  // Each listed field on its own spoils the dial-up test.
  for (int Field = 0; Field < 7; ++Field) {
    TIfRow2 R = DialupRow(0, 0);
    switch (Field) {
      case 0: R.Type = 28; break;
      case 1: R.TunnelType = 1; break;
      case 2: R.MediaType = 1; break;
      case 3: R.PhysicalMediumType = 1; break;
      case 4: R.AccessType = 2; break;
      case 5: R.DirectionType = 1; break;
      case 6: R.Flags = 0x80; break;
    }
    EXPECT_FALSE(IsPointToPointDialup(R)) << Field;
  }
  EXPECT_TRUE(IsVirtualInterface(Row2(6, 0x02 | 0x08 | 0xF0, 0, 0)));
  EXPECT_FALSE(IsVirtualInterface(Row2(6, Hw, 0, 0)));
  EXPECT_FALSE(IsVirtualInterface(Row2(6, Connector, 0, 0)));
  for (uint32_t Type : {24u, 131u, 144u}) EXPECT_TRUE(IsExcludedIfType(Type));
  for (uint32_t Type : {6u, 23u, 71u, 243u}) EXPECT_FALSE(IsExcludedIfType(Type));
}

TEST(IfTable2Counters, OneInterfaceByItsGuid) {
  TFakeIPHelper H;
  TIfRow2 A = Row2(6, 0, 5ull << 33, 7);  // a single interface is read whatever its flags
  TryStringToGUID("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}", A.InterfaceGuid);
  H.IfTable2 = {A};
  EXPECT_EQ(Read2(H, akInterface, "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"), TSum(5ull << 33, 7));
  // Lower-case hexadecimal names the same interface.
  EXPECT_EQ(Read2(H, akInterface, "{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"), TSum(5ull << 33, 7));
  // Gone since the list was built: nothing, so the tick records nothing.
  EXPECT_EQ(Read2(H, akInterface, "{00000000-4E5F-6071-8293-A4B5C6D7E8F9}"), TSum(0, 0));
  EXPECT_THROW(Read2(H, akInterface, "\\DEVICE\\TCPIP_{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"), EConvertError);
  EXPECT_THROW(Read2(H, akInterface, ""), EConvertError);
}

TEST(IfTable2Counters, UnreadableTableGivesNothing) {
  TFakeIPHelper H;
  H.IfTable2 = {Row2(6, Hw, 1, 2)};
  H.IfTable2Readable = false;
  EXPECT_EQ(Read2(H, akAllConnections), TSum(0, 0));
}

TEST(IfTableCounters, AdapterListedTwiceCountsOnce) {
  const std::vector<uint8_t> Mac = {0, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  TFakeIPHelper H;
  H.IfTable = {
      Row(1, 24, {}, 50, 60),                          // loopback
      Row(2, 6, Mac, 1000, 2000),
      Row(3, 6, Mac, 1000, 2000),                      // the same adapter again
      Row(4, 6, {0, 0x1A, 0x2B}, 1000, 2000),          // equal over the shorter address: again
      Row(5, 6, {0, 0x1A, 0x2B, 0x3C, 0x4D, 0xFF}, 1000, 2000),  // another adapter
      Row(6, 23, {}, 30, 40),
      Row(7, 28, {}, 30, 40),                          // no addresses, same counters: a duplicate
      Row(8, 6, Mac, 1000, 2001),                      // not the same counters
  };
  const struct {
    uint8_t Kind;
    TSum Sum;
  } Cases[] = {
      {akAllConnections, {1000 + 1000 + 30 + 1000, 2000 + 2000 + 40 + 2001}},
      {akAllEthernet, {3000, 6001}},
      {akAllDialup, {30, 40}},
  };
  for (const auto& C : Cases) EXPECT_EQ(Read1(H, C.Kind), C.Sum) << int(C.Kind);
  // Only the newer table knows wireless and mobile broadband.
  for (uint8_t Kind : {uint8_t(akAllWireless), uint8_t(akAllMobileBroadband), uint8_t(akRouter)})
    EXPECT_THROW(Read1(H, Kind), EAssertionFailed) << int(Kind);
}

TEST(IfTableCounters, SumKeepsThe32BitCountersAsTheyAre) {
  TFakeIPHelper H;
  H.IfTable = {Row(1, 6, {1}, 0xFFFFFFF0u, 1), Row(2, 6, {2}, 0x20, 2)};
  EXPECT_EQ(Read1(H, akAllConnections), TSum(0x100000010ull, 3));
  H.IfTable[0].InOctets = 0x10;  // wrapped: the sum steps back and the tick restarts
  EXPECT_EQ(Read1(H, akAllConnections), TSum(0x30, 3));
  H.IfTable.clear();
  EXPECT_EQ(Read1(H, akAllConnections), TSum(0, 0));
  H.IfTable = {Row(1, 6, {1}, 5, 5)};
  H.IfTableReadable = false;
  EXPECT_EQ(Read1(H, akAllConnections), TSum(0, 0));
}

TEST(IfTableCounters, OneInterfaceByItsAdapterName) {
  TFakeIPHelper H;
  H.IfTable = {Row(7, 6, {1}, 70, 71), Row(9, 6, {2}, 90, 91)};
  H.InterfaceMap = {{9, "\\DEVICE\\TCPIP_{A}"}, {7, "\\DEVICE\\TCPIP_{A}"}, {7, "\\DEVICE\\TCPIP_{B}"}};
  EXPECT_EQ(Read1(H, akInterface, "\\DEVICE\\TCPIP_{A}"), TSum(90, 91));  // the first name that matches
  EXPECT_EQ(Read1(H, akInterface, "\\DEVICE\\TCPIP_{B}"), TSum(70, 71));
  EXPECT_EQ(Read1(H, akInterface, "\\device\\tcpip_{b}"), TSum(0, 0));  // exact comparison
  EXPECT_EQ(Read1(H, akInterface, ""), TSum(0, 0));
  H.InterfaceMap.push_back({8, "gone"});
  EXPECT_EQ(Read1(H, akInterface, "gone"), TSum(0, 0));
  H.InterfaceMapReadable = false;
  EXPECT_EQ(Read1(H, akInterface, "\\DEVICE\\TCPIP_{B}"), TSum(0, 0));
}
