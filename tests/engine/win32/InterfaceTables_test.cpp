/*
 * Compares the Windows interface tables, and the counter readers built on them, with the byte
 * counts of the Linux kernel under Wine. Live traffic keeps the counters moving, so no test
 * expects an exact value: the kernel is read first, then the table, then the kernel again, and the
 * table's figure must lie between the two. That order matters, since a table read outside the pair
 * could fail on ordinary traffic. Interfaces are matched by name, which Wine gives as the row's
 * description. Without the kernel's directory both counter tests skip.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "common/win32/Wide.h"
#include "engine/AdapterEntry.h"
#include "engine/AdapterList.h"
#include "engine/CounterReaders.h"
#include "engine/IPHelper.h"

namespace {
struct TKernelCounters {
  uint64_t In = 0, Out = 0;
};

// Gives 0 when the file cannot be opened or holds no number.
uint64_t ReadNumber(const std::string& Path) {
  std::ifstream In(Path);
  uint64_t N = 0;
  In >> N;
  return N;
}

// What the Linux kernel counted on each interface, by its name; empty when not under Wine.
std::map<std::string, TKernelCounters> KernelCounters() {
  std::map<std::string, TKernelCounters> R;
  WIN32_FIND_DATAW F;
  const HANDLE Find = FindFirstFileW(L"Z:\\sys\\class\\net\\*", &F);
  // The empty map is the signal on which the tests skip.
  if (Find == INVALID_HANDLE_VALUE) return R;
  do {
    const std::string Name = FromWide(F.cFileName);
    if (Name == "." || Name == "..") continue;
    const std::string Dir = "Z:\\sys\\class\\net\\" + Name + "\\statistics\\";
    R[Name] = {ReadNumber(Dir + "rx_bytes"), ReadNumber(Dir + "tx_bytes")};
  } while (FindNextFileW(Find, &F));
  FindClose(Find);
  return R;
}

// The system's tables without ARP: a test asks no gateway anything.
class TTablesOnly : public IIPHelper {
public:
  // Everything but SendArp passes straight through to the system's helper, so the readers see real
  // tables.
  bool ReadIPv4Adapters(std::vector<TIPv4AdapterRow>& Rows) const override { return S.ReadIPv4Adapters(Rows); }
  bool ReadIPv6Adapters(std::vector<TIPv6AdapterRow>& Rows) const override { return S.ReadIPv6Adapters(Rows); }
  // Reports failure with an empty address, as for a gateway that does not answer.
  bool SendArp(uint32_t, std::vector<uint8_t>& HWAddr) const override { HWAddr.clear(); return false; }
  bool HasIfTable2() const override { return S.HasIfTable2(); }
  bool ReadIfTable2(std::vector<TIfRow2>& Rows) const override { return S.ReadIfTable2(Rows); }
  bool ReadIfEntry2(const TGuid& G, TIfRow2& Row) const override { return S.ReadIfEntry2(G, Row); }
  bool ReadIfTable(std::vector<TIfRow>& Rows) const override { return S.ReadIfTable(Rows); }
  bool ReadIfEntry(uint32_t Index, TIfRow& Row) const override { return S.ReadIfEntry(Index, Row); }
  bool ReadInterfaceInfo(std::vector<TInterfaceMapItem>& Items) const override { return S.ReadInterfaceInfo(Items); }
  bool ReadIpAddrTable(std::vector<TIPAddrRow>& Rows) const override { return S.ReadIpAddrTable(Rows); }

private:
  const IIPHelper& S = SystemIPHelper();
};

// Counters may only grow between the two kernel readings around the table's.
void ExpectBetween(const TKernelCounters& Before, uint64_t In, uint64_t Out, const TKernelCounters& After,
                   const std::string& What) {
  // Both ends are inclusive, because an idle interface shows the same number in all three
  // readings.
  EXPECT_LE(Before.In, In) << What;
  EXPECT_LE(In, After.In) << What;
  EXPECT_LE(Before.Out, Out) << What;
  EXPECT_LE(Out, After.Out) << What;
}
}  // namespace

// Under Wine the tables are the Linux interfaces, counted as the kernel counts them.
TEST(InterfaceTablesWin32, TablesCarryTheKernelsCounters) {
  const IIPHelper& H = SystemIPHelper();
  const auto Before = KernelCounters();
  if (Before.empty()) GTEST_SKIP() << "not under Wine";
  ASSERT_TRUE(H.HasIfTable2());
  std::vector<TIfRow2> Rows2;
  std::vector<TIfRow> Rows;
  std::vector<TInterfaceMapItem> Map;
  ASSERT_TRUE(H.ReadIfTable2(Rows2));
  ASSERT_TRUE(H.ReadIfTable(Rows));
  ASSERT_TRUE(H.ReadInterfaceInfo(Map));
  std::map<std::string, TIfRow2> Entries;
  // Indexing the map creates the row that the call fills, keyed by description for the loop below.
  // These reads must also come before the second kernel reading to have an upper bound.
  for (const TIfRow2& R : Rows2) ASSERT_TRUE(H.ReadIfEntry2(R.InterfaceGuid, Entries[R.Description]));
  const auto After = KernelCounters();

  // Equal sizes, together with the name lookup for each row, show that the table neither lacks a
  // kernel interface nor adds one.
  ASSERT_EQ(Rows2.size(), Before.size());
  ASSERT_EQ(Rows.size(), Rows2.size());
  for (size_t I = 0; I < Rows2.size(); ++I) {
    const TIfRow2& R = Rows2[I];
    ASSERT_TRUE(Before.count(R.Description)) << R.Description;
    // The name was checked in Before only; if the interface has gone by the second reading, at()
    // throws and the test fails.
    const TKernelCounters& B = Before.at(R.Description), &A = After.at(R.Description);
    ExpectBetween(B, R.InOctets, R.OutOctets, A, R.Description);
    ExpectBetween(B, Entries[R.Description].InOctets, Entries[R.Description].OutOctets, A, R.Description + " entry");
    // Only the loopback is excluded; the rest look like Ethernet hardware.
    if (R.Description == "lo") {
      EXPECT_EQ(R.Type, 24u);
    } else {
      EXPECT_EQ(R.Type, 6u) << R.Description;
      EXPECT_FALSE(IsVirtualInterface(R)) << R.Description;
    }
    // The older table has the same interfaces by index, with the low 32 bits of the counters.
    const TIfRow& Old = Rows[I];
    // Pairing by position relies on both tables listing the interfaces in the same order; the
    // index and description checks would show a difference.
    EXPECT_EQ(Old.Index, R.InterfaceIndex);
    EXPECT_EQ(Old.Description, R.Description);
    bool Mapped = false;
    for (const TInterfaceMapItem& M : Map)
      Mapped |= M.Index == R.InterfaceIndex && M.Name.find(GUIDToString(R.InterfaceGuid)) != std::string::npos;
    // The interface map names an adapter by text that contains its GUID, and the loopback, type
    // 24, has no entry there.
    EXPECT_EQ(Mapped, R.Type != 24u) << R.Description;
  }
  TIfRow2 None;
  // A GUID that belongs to no interface must be refused.
  EXPECT_FALSE(H.ReadIfEntry2(StringToGUID("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"), None));

  std::vector<TIPAddrRow> Addresses;
  ASSERT_TRUE(H.ReadIpAddrTable(Addresses));
  bool Loopback = false;
  for (const TIPAddrRow& A : Addresses)
    for (const TIfRow2& R : Rows2) Loopback |= A.Addr == StrToIPv4("127.0.0.1") && A.Index == R.InterfaceIndex && R.Type == 24;
  EXPECT_TRUE(Loopback);
}

// "All Connections" is every interface but the loopback, by either reader; each interface of the
// list reads alone as the kernel counts it.
TEST(InterfaceTablesWin32, ReadersOverTheSystemTables) {
  const TTablesOnly H;
  const auto Before = KernelCounters();
  if (Before.empty()) GTEST_SKIP() << "not under Wine";
  TAdapterList L(H, {6, 1});
  L.RefreshAdapters();
  uint64_t In2, Out2, In1, Out1;
  // This total and the single readings below all fall between Before and After, so one pair of
  // kernel readings bounds them all.
  ReadIfTable2Counters(H, In2, Out2, akAllConnections, {});
  std::map<std::string, std::pair<uint64_t, uint64_t>> One;
  for (size_t I = 0; I < L.Count(); ++I) {
    const TAdapterEntry& E = L.Items(I);
    if (E.Kind != akInterface) continue;
    // Indexing adds the name to One, so a name found there later was listed as an interface.
    ReadIfTable2Counters(H, One[E.Name].first, One[E.Name].second, akInterface, E.Guid);
  }
  const auto After = KernelCounters();

  TKernelCounters SumBefore, SumAfter;
  for (const auto& [Name, C] : Before)
    if (Name != "lo") {
      // The bounds for the total are sums without the loopback. With kernel readings of 100 and
      // 200 before and 110 and 230 after, it must lie from 300 to 340.
      SumBefore.In += C.In, SumBefore.Out += C.Out;
      SumAfter.In += After.at(Name).In, SumAfter.Out += After.at(Name).Out;
      ASSERT_TRUE(One.count(Name)) << Name << " is listed";
      ExpectBetween(C, One[Name].first, One[Name].second, After.at(Name), Name);
    }
  // count() adds no entry, unlike indexing, so the check does not disturb the map.
  EXPECT_FALSE(One.count("lo"));
  // The older reader finds each interface by its adapter name.
  std::vector<TInterfaceMapItem> Map;
  std::vector<TIfRow> Rows;
  ASSERT_TRUE(H.ReadInterfaceInfo(Map));
  ASSERT_TRUE(H.ReadIfTable(Rows));
  for (const TInterfaceMapItem& M : Map)
    for (const TIfRow& R : Rows) {
      if (R.Index != M.Index) continue;
      // After was taken before these calls and would be too low as an upper bound, so each call
      // gets its own pair of readings.
      const TKernelCounters B = KernelCounters().at(R.Description);
      uint64_t In, Out;
      ReadIfTableCounters(H, In, Out, akInterface, M.Name);
      const TKernelCounters A = KernelCounters().at(R.Description);
      // A 32-bit counter at 2^32 + 5 reads as 5 and would fall below the lower bound. Counters
      // only grow, so a later reading that fits in 32 bits means the earlier ones fitted too.
      if (A.In <= 0xFFFFFFFFull && A.Out <= 0xFFFFFFFFull) ExpectBetween(B, In, Out, A, M.Name);
    }
  ExpectBetween(SumBefore, In2, Out2, SumAfter, "All Connections");

  // The older reader wraps its 32-bit counters; with every counter below 2^32 it agrees.
  if (SumAfter.In < 0xFFFFFFFFull && SumAfter.Out < 0xFFFFFFFFull) {
    ReadIfTableCounters(H, In1, Out1, akAllConnections, {});
    // The older reader ran after After was taken, so its total needs a new upper bound.
    const auto Later = KernelCounters();
    TKernelCounters SumLater;
    for (const auto& [Name, C] : Later)
      if (Name != "lo") SumLater.In += C.In, SumLater.Out += C.Out;
    ExpectBetween(SumBefore, In1, Out1, SumLater, "All Connections, older table");
  }
}
