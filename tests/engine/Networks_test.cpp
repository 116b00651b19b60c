/*
 * Checks the list of known networks, stored in the settings as a count and numbered keys, and the
 * search for the default gateway by ARP. The list tests write keys into a memory store and load
 * them back; where the age of an entry matters, a fake clock fixes today as 31 March 2026. Two of
 * them load into the global KnownNetworks and leave it empty at their end. The gateway tests
 * script which addresses answer and check which were asked.
 */
#include <gtest/gtest.h>

#include "FakeIPHelper.h"
#include "MemoryStore.h"
#include "common/Exceptions.h"
#include "engine/Networks.h"
#include "engine/SettingsLists.h"
#include "platform/FakeClock.h"

namespace {
// Noon, so that a count by time of day would differ from a count by days.
const TLocalTime Noon{2026, 3, 31, 12, 0, 0, 0};

std::vector<std::string> Names(const TGatewayInfoList& L) {
  std::vector<std::string> N;
  for (size_t I = 0; I < L.Count(); ++I) N.push_back(L.Items(I).Name);
  return N;
}
}  // namespace

// Age is counted in whole days, in both directions. 30 April begins 29.5 days after the clock's
// noon, so a comparison by time of day would keep N5; by days it is 30 away and goes, while 29
// April stays.
TEST(KnownNetworks, LoadForgetsNetworksUnusedForThirtyDays) {
  TFakeClock Clock(Noon);
  TScopedClock Scoped(Clock);
  TMemoryStore S;
  S.Set("Count", "8");
  const char* Dates[] = {"2026-03-02", "2026-03-01", nullptr, "31/12/2025x", "2026-04-29", "2026-04-30",
                         "2026-03-31", "2026-02-30"};
  for (int I = 0; I < 8; ++I) {
    S.Set("Name-" + std::to_string(I), "N" + std::to_string(I));
    S.Set("MAC-" + std::to_string(I), "00-00-00-00-00-0" + std::to_string(I));
    if (Dates[I]) S.Set("LastUse-" + std::to_string(I), Dates[I]);
  }
  S.Set("Enabled-0", "0");
  S.Set("Enabled-2", "1");
  S.Set("Name-9", "beyond the count");
  KnownNetworks.Load(S);
  // 29 days ago stays, 30 goes; a missing or unreadable date (also an impossible one) is today;
  // the future counts the same way.
  EXPECT_EQ(Names(KnownNetworks), (std::vector<std::string>{"N0", "N2", "N3", "N4", "N6", "N7"}));
  EXPECT_FALSE(KnownNetworks.Items(0).Enabled);
  EXPECT_TRUE(KnownNetworks.Items(1).Enabled);
  EXPECT_TRUE(KnownNetworks.Items(2).Enabled);  // absent: counted
  EXPECT_EQ(KnownNetworks.Items(0).LastUse, EncodeDate(2026, 3, 2));
  // Item 1 is N2, as N1 was dropped and the later entries moved up.
  EXPECT_EQ(KnownNetworks.Items(1).LastUse, EncodeDate(2026, 3, 31));
  EXPECT_EQ(KnownNetworks.Items(2).LastUse, EncodeDate(2026, 3, 31));
  EXPECT_EQ(KnownNetworks.Items(1).MAC, "00-00-00-00-00-02");

  TMemoryStore Empty;
  // Load replaces what the list held, so a store without a count empties it.
  KnownNetworks.Load(Empty);
  EXPECT_EQ(KnownNetworks.Count(), 0u);
  Empty.Set("Count", "not a number");
  KnownNetworks.Load(Empty);
  EXPECT_EQ(KnownNetworks.Count(), 0u);
}

TEST(KnownNetworks, ADamagedCountReadsNoMoreThanAListHolds) {
  // Gives up (fails the test) long before a count of billions would be read to its end.
  struct TCountingStore : TMemoryStore {
    int64_t Reads = 0;
    std::string ReadString(const std::string& Section, const std::string& Ident, const std::string& Default) override {
      // Eight reads an entry leave room for the four keys each one has, so a load that stops at
      // MaxListItems stays below this limit.
      if (++Reads > 8 * MaxListItems) throw Exception("read without end");
      return TMemoryStore::ReadString(Section, Ident, Default);
    }
  };
  TFakeClock Clock(Noon);
  TScopedClock Scoped(Clock);
  // The first is the largest signed 64-bit number; the second fits 64 bits but would turn negative
  // if cut to a signed 32-bit one.
  for (const char* Count : {"9223372036854775807", "4000000000"}) {
    TCountingStore S;
    S.Set("Count", Count);
    S.Set("Name-0", "First");
    ASSERT_NO_THROW(KnownNetworks.Load(S)) << Count;
    // Only Name-0 exists, yet the list fills up: an index below the count makes an entry even when
    // its keys are missing.
    EXPECT_EQ(KnownNetworks.Count(), static_cast<size_t>(MaxListItems)) << Count;
    EXPECT_EQ(KnownNetworks.Items(0).Name, "First");
  }
  KnownNetworks.Clear();
}

TEST(KnownNetworks, SaveWritesEveryEntryAndLoadReadsItBack) {
  TFakeClock Clock(Noon);
  TScopedClock Scoped(Clock);
  TGatewayInfoList L;
  L.Add(std::make_unique<TGatewayInfo>(true, "Home", "00-1A-2B-3C-4D-5E", EncodeDate(2026, 3, 20)));
  L.Add(std::make_unique<TGatewayInfo>(false, "Work \xC3\xA9", "AA-BB-CC-DD-EE-FF", 0));
  L.Items(1).Touch();
  EXPECT_EQ(L.Items(1).LastUse, EncodeDate(2026, 3, 31));

  TMemoryStore S;
  S.Set("Count", "5");
  S.Set("Name-4", "stale");
  L.Save(S);
  EXPECT_EQ(S.Get("Count"), "2");
  EXPECT_EQ(S.Get("Enabled-0"), "1");
  EXPECT_EQ(S.Get("Enabled-1"), "0");
  EXPECT_EQ(S.Get("MAC-0"), "00-1A-2B-3C-4D-5E");
  EXPECT_EQ(S.Get("LastUse-0"), "2026-03-20");
  EXPECT_EQ(S.Get("Name-4"), "stale");  // beyond the count: left, never read

  // Load drops old entries here too. By the fake clock 20 March is 11 days back, so Home survives;
  // with the real date it might not.
  TGatewayInfoList Back;
  Back.Load(S);
  ASSERT_EQ(Back.Count(), 2u);
  for (size_t I = 0; I < 2; ++I) {
    EXPECT_EQ(Back.Items(I).Enabled, L.Items(I).Enabled);
    EXPECT_EQ(Back.Items(I).Name, L.Items(I).Name);
    EXPECT_EQ(Back.Items(I).MAC, L.Items(I).MAC);
    EXPECT_EQ(Back.Items(I).LastUse, L.Items(I).LastUse);
  }
}

// An empty MAC is matched like any other text, and a MAC one character short finds nothing.
TEST(KnownNetworks, FindsAnEntryByMacWhateverTheLetterCase) {
  TGatewayInfoList L;
  L.Add(std::make_unique<TGatewayInfo>(true, "A", "00-1A-2B-3C-4D-5E", 0));
  L.Add(std::make_unique<TGatewayInfo>(true, "B", "00-1a-2b-3c-4d-5e", 0));
  L.Add(std::make_unique<TGatewayInfo>(true, "C", "", 0));
  EXPECT_EQ(L.IndexOf("00-1a-2b-3c-4d-5e"), 0);  // the first of two
  EXPECT_EQ(L.IndexOf(""), 2);
  EXPECT_EQ(L.IndexOf("00-1A-2B-3C-4D-5"), -1);
  EXPECT_FALSE(L.Contains("00-1A-2B-3C-4D-5F"));
  L.Delete(0);
  EXPECT_EQ(L.Items(0).Name, "B");
  EXPECT_THROW(L.Delete(5), EAssertionFailed);
}

TEST(Gateway, TheFirstGatewayThatAnswersArpWins) {
  TFakeIPHelper H;
  TIPv4AdapterRow Down, Up;
  Down.Gateways = {"0.0.0.0", "192.168.1.1"};  // nobody answers for 192.168.1.1
  Up.Gateways = {"10.0.0.1", "10.0.0.138", "10.0.0.254"};
  H.IPv4 = {Down, Up};
  H.Arp[StrToIPv4("10.0.0.1")] = {};  // answers without an address
  H.Arp[StrToIPv4("10.0.0.138")] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  H.Arp[StrToIPv4("10.0.0.254")] = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
  uint32_t Addr = 0;
  std::string MAC = "old";
  ASSERT_TRUE(GetDefaultGateway(Addr, MAC, H));
  EXPECT_EQ(IPv4ToStr(Addr), "10.0.0.138");
  EXPECT_EQ(MAC, "00-1A-2B-3C-4D-5E");
  EXPECT_EQ(H.ArpAsked, (std::vector<uint32_t>{StrToIPv4("192.168.1.1"), StrToIPv4("10.0.0.1"),
                                                StrToIPv4("10.0.0.138")}));

  H.Arp.clear();
  EXPECT_FALSE(GetDefaultGateway(Addr, MAC, H));
  // On failure the address still changes and only the MAC is emptied, so a caller must go by the
  // result, not by Addr.
  EXPECT_EQ(IPv4ToStr(Addr), "10.0.0.254");  // the last one tried
  EXPECT_EQ(MAC, "");

  H.IPv4Readable = false;
  EXPECT_FALSE(GetDefaultGateway(Addr, MAC, H));
  H.IPv4.clear();
  H.IPv4Readable = true;
  EXPECT_FALSE(GetDefaultGateway(Addr, MAC, H));
}

TEST(Gateway, MacAddressText) {
  TFakeIPHelper H;
  H.Arp[1] = {0x0A, 0xFF, 0x00, 0x01, 0x10, 0xBC};
  std::string MAC = "old";
  EXPECT_TRUE(GetMACAddress(1, MAC, H));
  EXPECT_EQ(MAC, "0A-FF-00-01-10-BC");
  // A failed lookup clears the text, so the previous address cannot be taken for this one's.
  EXPECT_FALSE(GetMACAddress(2, MAC, H));
  EXPECT_EQ(MAC, "");
  EXPECT_EQ(FormatMACAddress({0xAB}), "AB");
  EXPECT_EQ(FormatMACAddress({}), "");
}
