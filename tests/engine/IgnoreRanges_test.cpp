/*
 * Checks how ignore ranges travel between a list and an ini store, and how the list compares and
 * copies them. Most tests fill an in-memory store, load a fresh list from it and compare the
 * ranges as text, in order. IPv4 and IPv6 ranges sit in separate sections, so a mixed list comes
 * back grouped by family. The last test goes through the registered section handlers instead and
 * works on the process-wide list, which it empties when it is done.
 */
#include <gtest/gtest.h>

#include "common/IniFile.h"
#include "engine/IgnoreRanges.h"
#include "engine/SettingsKeys.h"

namespace {
TIPAddrPair V4(const char* Lo, const char* Hi) { return {StrToIPv4(Lo), StrToIPv4(Hi)}; }
TIPAddrPair V6(const char* Lo, const char* Hi) { return {StrToIn6Addr(Lo), StrToIn6Addr(Hi)}; }

// Each range as "low-high", which also reads well in a failure.
std::vector<std::string> Texts(const std::vector<TIPAddrPair>& L) {
  std::vector<std::string> R;
  for (const auto& P : L) R.push_back(P.FLo.ToString() + "-" + P.FHi.ToString());
  return R;
}
// Goes through Texts so that single ranges and whole lists are formatted alike.
std::string Text(const TIPAddrPair& P) { return Texts({P})[0]; }

TIPAddrPairListEx Loaded(TCustomIniFile& Store) {
  TIPAddrPairListEx L;
  L.Load(Store);
  return L;
}
}  // namespace

TEST(IgnoreRanges, NoStoredIPv4RangesGiveTheFivePrivateRanges) {
  const TIPAddrPairListEx Expected{V4("10.0.0.0", "10.255.255.255"), V4("172.16.0.0", "172.31.255.255"),
                                   V4("192.168.0.0", "192.168.255.255"), V4("169.254.0.0", "169.254.255.255"),
                                   V4("224.0.0.0", "239.255.255.255")};
  for (const char* Count : {"", "0", "-1"}) {
    SCOPED_TRACE(Count);
    TMemIniFile Store;
    if (*Count) Store.WriteString("IgnoreRange", "Count", Count);
    EXPECT_EQ(Texts(Loaded(Store)), Texts(Expected));
  }
}

TEST(IgnoreRanges, RoundTripKeepsOrderAndTheStoredForm) {
  const TIPAddrPairListEx Ranges{V6("fd00::", "fdff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"),
                                 V4("192.168.0.0", "192.168.255.255"), V4("10.0.0.0", "10.0.0.255")};
  TMemIniFile Store;
  Ranges.Save(Store);
  EXPECT_EQ(Store.ReadString("IgnoreRange", "Count", ""), "2");
  EXPECT_EQ(Store.ReadString("IgnoreRange", "RangeFrom-0", ""), "-1062731776");
  EXPECT_EQ(Store.ReadString("IgnoreRange", "RangeTo-0", ""), "-1062666241");
  EXPECT_EQ(Store.ReadString("IgnoreRange", "RangeFrom-1", ""), "167772160");
  EXPECT_EQ(Store.ReadString("IgnoreRangeV6", "Count", ""), "1");
  EXPECT_EQ(Store.ReadString("IgnoreRangeV6", "RangeV6From-0", ""), "fd00::");
  // IPv4 ranges load first, then the IPv6 ones.
  const TIPAddrPairListEx Expected{Ranges[1], Ranges[2], Ranges[0]};
  EXPECT_EQ(Texts(Loaded(Store)), Texts(Expected));
}

// A list saved with no IPv4 ranges loads like one that never stored any, so the private ranges
// come back ahead of the saved IPv6 one.
TEST(IgnoreRanges, SavedWithoutIPv4RangesLoadsTheDefaultsThenTheIPv6Ones) {
  const TIPAddrPairListEx Ranges{V6("fe80::", "fe80::ffff")};
  TMemIniFile Store;
  Ranges.Save(Store);
  const TIPAddrPairListEx L = Loaded(Store);
  std::vector<std::string> Expected = Texts(DefaultIgnoreRanges());
  Expected.push_back(Text(Ranges[0]));
  EXPECT_EQ(Texts(L), Expected);
}

TEST(IgnoreRanges, MissingKeysReadAsZeroAndADamagedCountStaysWithinTheSection) {
  TMemIniFile Store;
  Store.WriteString("IgnoreRange", "Count", "2");
  Store.WriteString("IgnoreRange", "RangeFrom-0", "167772160");
  Store.WriteString("IgnoreRange", "RangeTo-1", "167772415");
  Store.WriteString("IgnoreRangeV6", "Count", "2000000000");
  Store.WriteString("IgnoreRangeV6", "RangeV6From-0", "fd00::");
  Store.WriteString("IgnoreRangeV6", "RangeV6To-0", "fd00::ff");
  const TIPAddrPairListEx L = Loaded(Store);
  // Two IPv4 ranges and the one complete IPv6 range must survive. The upper limit leaves some room
  // for how the oversized count is cut down.
  ASSERT_GE(L.size(), 3u);
  EXPECT_LE(L.size(), 5u);  // never two thousand million empty ranges
  EXPECT_EQ(Text(L[0]), Text(V4("10.0.0.0", "0.0.0.0")));
  EXPECT_EQ(Text(L[1]), Text(V4("0.0.0.0", "10.0.0.255")));
  EXPECT_EQ(Text(L[2]), Text(V6("fd00::", "fd00::ff")));
}

TEST(IgnoreRanges, ContainsMatchesBothEndsAndAssignReplaces) {
  TIPAddrPairListEx L{V4("10.0.0.0", "10.255.255.255")};
  EXPECT_TRUE(L.Contains(L[0].FLo, L[0].FHi));
  EXPECT_FALSE(L.Contains(L[0].FLo, TIPAddr(StrToIPv4("10.0.0.255"))));
  L.Assign(DefaultIgnoreRanges());
  EXPECT_EQ(Texts(L), Texts(DefaultIgnoreRanges()));
  // Assigning a list to itself must not empty it before the copy.
  L.Assign(L);
  EXPECT_EQ(L.size(), DefaultIgnoreRanges().size());
}

TEST(IgnoreRanges, TheSettingsStoreLoadsAndSavesTheProcessList) {
  // Registration comes first, because the loops below reach the load and save code only through
  // SectionHandler.
  RegisterIgnoreRangeSettings();
  TMemIniFile Store;
  Store.WriteString("IgnoreRange", "Count", "1");
  Store.WriteString("IgnoreRange", "RangeFrom-0", "-1408237568");  // 172.16.0.0
  Store.WriteString("IgnoreRange", "RangeTo-0", "-1407188993");    // 172.31.255.255
  // A row may have no handler of its own, so each is tested before the call.
  for (const char* Row : {"IgnoreRange", "IgnoreRangeV6"})
    if (const auto& Load = SectionHandler(Row).Load) Load(Store);
  // One stored IPv4 range is enough to keep the defaults out.
  ASSERT_EQ(IgnoreRanges.size(), 1u);
  EXPECT_EQ(Text(IgnoreRanges[0]), Text(V4("172.16.0.0", "172.31.255.255")));
  IgnoreRanges.push_back(V6("fc00::", "fc00::1"));
  TMemIniFile Saved;
  for (const char* Row : {"IgnoreRange", "IgnoreRangeV6"})
    if (const auto& Save = SectionHandler(Row).Save) Save(Saved);
  EXPECT_EQ(Saved.ReadString("IgnoreRange", "RangeTo-0", ""), "-1407188993");
  EXPECT_EQ(Saved.ReadString("IgnoreRangeV6", "RangeV6To-0", ""), "fc00::1");
  // The list outlives this test, so a range left here would be seen by later tests in the same
  // process.
  IgnoreRanges.clear();
}
