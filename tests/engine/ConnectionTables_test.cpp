#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <exception>
#include <thread>
#include <unordered_set>

#include "common/Barrier.h"
#include "common/Exceptions.h"
#include "common/IPAddr.h"
#include "engine/ConnectionTables.h"
#include "engine/Settings.h"
#include "platform/FakeClock.h"

namespace {

TIPAddr V4(const char* Text) { return TIPAddr(StrToIPv4(Text)); }
TIPAddr V6(const char* Text) { return TIPAddr(StrToIn6Addr(Text)); }
// Keys hold their ports in network byte order, so tests swap the readable number: 443 is 0x01BB
// and becomes 0xBB01.
uint16_t Port(uint16_t HostOrder) { return ByteSwap16(HostOrder); }

// An IPv4 address whose storage still holds the bytes of an IPv6 address it was before.
TIPAddr StaleV4(const char* Text) {
  // Setting the version and the IPv4 part leaves the other bytes of the IPv6 address in place. A
  // comparison or hash over the whole storage would then tell two equal IPv4 addresses apart.
  TIPAddr A = V6("2001:db8:1:2:3:4:5:6");
  A.Ver = atIPv4;
  A.V4Addr = StrToIPv4(Text);
  return A;
}

// A fake clock and a table without a timer, so the test drives each pass.
class ConnectionTable : public ::testing::Test {
protected:
  void SetUp() override { MaxMeanSamples = 3; }
  void TearDown() override { MaxMeanSamples = SavedMaxMeanSamples; }
  const int32_t SavedMaxMeanSamples = MaxMeanSamples;
  TFakeClock Clock;
  TScopedClock UseClock{Clock};
  TTcpConnectionTable Table;
  const TTcpConnectionKey Web{V4("192.168.1.5"), Port(50000), V4("93.184.216.34"), Port(443)};
  const TTcpConnectionKey Mail{V4("192.168.1.5"), Port(50001), V4("93.184.216.35"), Port(993)};

  int Count() {
    TTableLock L(Table);
    return Table.Count();
  }
  // The lock is released on return, so the pointer is good only as long as the entry stays in the
  // table.
  const TConnectionStats* Entry(const TTcpConnectionKey& Key) {
    TTableLock L(Table);
    return Table.Find(Key);
  }
};

}  // namespace

TEST(ConnectionKeys, EqualWhenTheirFieldsAreEqual) {
  const TTcpConnectionKey Base{V4("10.0.0.1"), Port(1025), V4("10.0.0.2"), Port(80)};
  struct TCase {
    const char* Name;
    TTcpConnectionKey Other;
    bool Equal;
  };
  const TCase Cases[] = {
      {"same fields", {V4("10.0.0.1"), Port(1025), V4("10.0.0.2"), Port(80)}, true},
      {"stale IPv6 bytes behind IPv4", {StaleV4("10.0.0.1"), Port(1025), StaleV4("10.0.0.2"), Port(80)}, true},
      {"other local port", {V4("10.0.0.1"), Port(1026), V4("10.0.0.2"), Port(80)}, false},
      {"other remote port", {V4("10.0.0.1"), Port(1025), V4("10.0.0.2"), Port(81)}, false},
      {"ends swapped", {V4("10.0.0.2"), Port(80), V4("10.0.0.1"), Port(1025)}, false},
      {"other remote address", {V4("10.0.0.1"), Port(1025), V4("10.0.0.3"), Port(80)}, false},
      {"IPv4-mapped IPv6", {V6("::ffff:10.0.0.1"), Port(1025), V6("::ffff:10.0.0.2"), Port(80)}, false},
  };
  // A lookup uses the hash as well as the comparison, so equal keys must also produce equal
  // hashes.
  std::unordered_set<TTcpConnectionKey> Set{Base};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(Base == C.Other, C.Equal);
    EXPECT_EQ(Set.count(C.Other), C.Equal ? 1u : 0u);
  }

  const TUdpConnectionKey Udp{V4("10.0.0.1"), Port(53)};
  std::unordered_set<TUdpConnectionKey> UdpSet{Udp};
  EXPECT_EQ(UdpSet.count({StaleV4("10.0.0.1"), Port(53)}), 1u);
  EXPECT_EQ(UdpSet.count({V4("10.0.0.1"), Port(54)}), 0u);
  EXPECT_EQ(UdpSet.count({V6("::ffff:10.0.0.1"), Port(53)}), 0u);
}

TEST(ConnectionStats, RateStartsOneSampleAfterTrafficAndFallsToZeroWhenItStops) {
  TConnectionStats S(3);
  S.SetBytesIn(100);
  S.Sample();
  EXPECT_EQ(S.RateIn().Count(), 0);  // no delta before a previous total exists
  // The totals 100, 400 and 1000 give the differences 300 and 600: the mean is 300 after the first
  // and 450 after the second.
  S.SetBytesIn(400);
  S.Sample();
  EXPECT_EQ(S.RateIn().GetMean(), 300u);
  S.SetBytesIn(1000);
  S.Sample();
  EXPECT_EQ(S.RateIn().GetMean(), 450u);
  // Three samples without new bytes add three zeros, which push both differences out of the window
  // of three.
  for (int I = 0; I < 3; ++I) S.Sample();
  EXPECT_EQ(S.RateIn().GetMean(), 0u);
  // The other direction never carried traffic and has no samples at all.
  EXPECT_EQ(S.RateOut().Count(), 0);
  EXPECT_EQ(S.PrevBytesOut(), 0u);
}

TEST_F(ConnectionTable, WindowSizeIsTheSettingWhenTheEntryWasMade) {
  AddConnectionTraffic(Table, Web, 10, 0);
  MaxMeanSamples = 10;
  AddConnectionTraffic(Table, Mail, 10, 0);
  EXPECT_EQ(Entry(Web)->RateIn().MaxSamples(), 3);
  EXPECT_EQ(Entry(Web)->RateOut().MaxSamples(), 3);
  EXPECT_EQ(Entry(Mail)->RateIn().MaxSamples(), 10);
}

TEST_F(ConnectionTable, TrafficAddsUpPerKey) {
  AddConnectionTraffic(Table, Web, 1500, 0);
  AddConnectionTraffic(Table, Web, 0, 60);
  AddConnectionTraffic(Table, Web, 1500, 0);
  AddConnectionTraffic(Table, Mail, 0, 200);
  EXPECT_EQ(Count(), 2);
  EXPECT_EQ(Entry(Web)->BytesIn(), 3000u);
  EXPECT_EQ(Entry(Web)->BytesOut(), 60u);
  EXPECT_EQ(Entry(Mail)->BytesIn(), 0u);
  EXPECT_EQ(Entry(Mail)->BytesOut(), 200u);
}

// Ages are unsigned 32-bit differences of the tick, so the wrap after 49.7 days changes nothing.
TEST_F(ConnectionTable, EntriesIdleForAMinuteAreDropped) {
  struct TCase {
    uint64_t StartTick;
    uint32_t Idle;
    bool Kept;
    bool Traffic = true;
  };
  const TCase Cases[] = {
      {1000, 59999, true},
      {1000, 60000, false},
      {0xFFFFFF00u, 512, true},     // the tick wrapped in between
      {0xFFFFFF00u, 60000, false},  // likewise
      {100000, 59999, true, false},  // made, but no frame counted yet
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.StartTick << " + " << C.Idle);
    TFakeClock Clock;
    TScopedClock UseClock(Clock);
    TTcpConnectionTable T;
    Clock.Advance(C.StartTick);
    if (C.Traffic) AddConnectionTraffic(T, Web, 1, 1);
    else {
      TTableLock L(T);
      T.FindOrAdd(Web);
    }
    Clock.Advance(C.Idle);
    T.PurgeAndSample();
    TTableLock L(T);
    EXPECT_EQ(T.Count(), C.Kept ? 1 : 0);
  }
}

TEST_F(ConnectionTable, PassDropsIdleEntriesThenSamplesTheRest) {
  AddConnectionTraffic(Table, Web, 100, 10);
  AddConnectionTraffic(Table, Mail, 100, 10);
  Clock.Advance(30000);
  AddConnectionTraffic(Table, Web, 100, 10);
  Clock.Advance(30000);
  // Mail has now been idle for 60000 ms and goes. Web had traffic halfway, is 30000 ms old and is
  // sampled in the same pass, with the totals of both its frames.
  Table.PurgeAndSample();
  EXPECT_EQ(Entry(Mail), nullptr);
  ASSERT_NE(Entry(Web), nullptr);
  EXPECT_EQ(Entry(Web)->PrevBytesIn(), 200u);
  EXPECT_EQ(Entry(Web)->PrevBytesOut(), 20u);

  // A connection that comes back after its entry went starts again from zero.
  AddConnectionTraffic(Table, Mail, 5, 0);
  EXPECT_EQ(Entry(Mail)->BytesIn(), 5u);
  EXPECT_EQ(Entry(Mail)->RateIn().Count(), 0);
  EXPECT_EQ(Table.LockCount(), 0);
}

TEST_F(ConnectionTable, EntriesAreReachableOnlyUnderTheCallersLock) {
  auto Expect = [this](const char* Name, auto&& Operation) {
    SCOPED_TRACE(Name);
    EXPECT_THROW(Operation(), EAssertionFailed);
  };
  // Run twice: here with the lock free, then on a second thread while this one holds it. In both
  // runs the calls must throw instead of waiting or going ahead, and the foreign Unlock must not
  // release the lock.
  auto Misuse = [&] {
    Expect("Count", [&] { Table.Count(); });
    Expect("Find", [&] { Table.Find(Web); });
    Expect("Add", [&] { Table.Add(Web, std::make_unique<TConnectionStats>()); });
    Expect("Remove", [&] { Table.Remove(Web); });
    Expect("Clear", [&] { Table.Clear(); });
    Expect("ForEach", [&] { Table.ForEach([](auto&, auto&) {}); });
    Expect("Purge", [&] { Table.Purge(0); });
    Expect("Unlock", [&] { Table.Unlock(); });
  };
  Misuse();
  // Held by another thread is no better than not held at all.
  Table.Lock();
  std::thread Other(Misuse);
  Other.join();
  Table.Unlock();
  EXPECT_EQ(Table.LockCount(), 0);
}

TEST_F(ConnectionTable, LockNestsOnOneThreadAndShutsOutOthers) {
  Table.Lock();
  Table.Lock();
  EXPECT_EQ(Table.LockCount(), 2);
  std::atomic<bool> Entered{false};
  std::thread Other([&] {
    TTableLock L(Table);
    Entered = true;
  });
  // Gives the other thread time to enter if the lock wrongly let it. After the first Unlock one
  // level is still held, so it has to stay outside.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Table.Unlock();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(Entered);
  Table.Unlock();
  Other.join();
  EXPECT_TRUE(Entered);
  EXPECT_EQ(Table.LockCount(), 0);
}

TEST_F(ConnectionTable, EnumerationSeesEveryEntryAndRefusesChanges) {
  AddConnectionTraffic(Table, Web, 1, 0);
  AddConnectionTraffic(Table, Mail, 2, 0);
  TTableLock L(Table);
  uint64_t Sum = 0;
  Table.ForEach([&](const TTcpConnectionKey&, TConnectionStats& S) { Sum += S.BytesIn(); });
  EXPECT_EQ(Sum, 3u);
  // Removing an entry would disturb the iteration in progress, so the table refuses and both
  // entries stay.
  EXPECT_THROW(Table.ForEach([&](const TTcpConnectionKey& K, TConnectionStats&) { Table.Remove(K); }),
               EAssertionFailed);
  EXPECT_THROW(Table.ForEach([&](auto&, auto&) { Table.Purge(0); }), EAssertionFailed);
  EXPECT_THROW(Table.Add(Web, std::make_unique<TConnectionStats>()), EAssertionFailed);  // already there
  EXPECT_EQ(Table.Count(), 2);
  // The exceptions above left ForEach through its callback. The ban on changes has to be lifted on
  // that way out too, or this Remove would throw.
  EXPECT_TRUE(Table.Remove(Web));  // changeable again once the enumeration ended
  EXPECT_FALSE(Table.Remove(Web));
}

// The capture thread adds frames while the GUI thread's passes run: totals must come out exact.
TEST_F(ConnectionTable, ConcurrentFramesAndPassesKeepTotalsExact) {
  constexpr int Frames = 5000;
  std::atomic<bool> Done{false};
  std::thread Capture([&] {
    for (int I = 0; I < Frames; ++I) {
      AddConnectionTraffic(Table, Web, 1, 2);
      // The local port runs through 50 values, which together with Web makes the 51 entries
      // expected below. The fake clock stands still, so no entry grows old and the passes running
      // alongside remove none.
      AddConnectionTraffic(Table, TTcpConnectionKey{V4("10.0.0.1"), Port(uint16_t(I % 50)), V4("10.0.0.2"), 0}, 1, 0);
    }
    Done = true;
  });
  while (!Done) Table.PurgeAndSample();
  Capture.join();
  EXPECT_EQ(Count(), 51);
  EXPECT_EQ(Entry(Web)->BytesIn(), uint64_t(Frames));
  EXPECT_EQ(Entry(Web)->BytesOut(), uint64_t(2 * Frames));
}

TEST(ConnectionTables, FreeingALockedTableIsReportedAndKeepsIt) {
  std::vector<std::string> Reported;
  SetExceptionHandler([&](std::exception_ptr P) {
    try {
      std::rethrow_exception(P);
    } catch (const EAssertionFailed& E) {
      Reported.push_back(E.Message());
    }
  });
  CreateConnectionTables();
  ASSERT_NE(TcpConnections, nullptr);
  ASSERT_NE(UdpConnections, nullptr);
  TcpConnections->Lock();
  // The locked table refuses to be freed. That error goes to the exception handler instead of the
  // caller and does not keep the other table from being freed.
  FreeConnectionTables();
  EXPECT_EQ(Reported.size(), 1u);
  EXPECT_NE(TcpConnections, nullptr);
  EXPECT_EQ(UdpConnections, nullptr);
  TcpConnections->Unlock();
  // With the lock released, a second call frees the table that was left and copes with the one
  // already gone, without another report.
  FreeConnectionTables();
  EXPECT_EQ(TcpConnections, nullptr);
  EXPECT_EQ(Reported.size(), 1u);
  // The handler writes to a local list, so it is taken out before that list is destroyed.
  SetExceptionHandler(nullptr);
}

TEST(ConnectionTables, OnePassSamplesBothTablesAndNeedsNone) {
  SampleConnectionTables();  // before they are made
  CreateConnectionTables();
  const TTcpConnectionKey Tcp{TIPAddr(StrToIPv4("10.0.0.1")), 1, TIPAddr(StrToIPv4("10.0.0.2")), 2};
  const TUdpConnectionKey Udp{TIPAddr(StrToIPv4("10.0.0.1")), 53};
  AddConnectionTraffic(*TcpConnections, Tcp, 100, 0);
  AddConnectionTraffic(*UdpConnections, Udp, 0, 70);
  SampleConnectionTables();
  {
    TTableLock T(*TcpConnections);
    EXPECT_EQ(TcpConnections->Find(Tcp)->PrevBytesIn(), 100u);
  }
  {
    TTableLock U(*UdpConnections);
    EXPECT_EQ(UdpConnections->Find(Udp)->PrevBytesOut(), 70u);
  }
  FreeConnectionTables();
}
