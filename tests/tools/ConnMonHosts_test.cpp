/*
 * Checks the shared host list and the two static passes over it, ResolveAll and PingAll, against
 * the scripted network and hand-set clock. The passes run on the test's own thread, so each result
 * can be read as soon as the call returns. Two tests change the list from a second thread in
 * mid-pass: a pass must not hold the list's lock while it waits for the network, and must still
 * give each answer to the right host afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "common/IcmpEcho.h"
#include "tools/ConnMonThread.h"
#include "ConnMonFixture.h"

using ConnMonHosts_ = TConnMonWorld;

namespace {
// The window deletes the second host and adds "d" from its own thread, while the caller is in the
// middle of a network wait; the list must be free for it within the deadline.
void WindowEditsTheList(std::future<void>& Window) {
  // The future belongs to the caller because one from std::async blocks in its destructor. A local
  // one would hang here for good if the pass held the lock.
  Window = std::async(std::launch::async, [] {
    TConnMonLock L(ConnMonHosts);
    ConnMonHosts.Delete(1);
    ConnMonHosts.AddHost("d");
  });
  // A missed deadline is only recorded, so the pass can go on and release the lock that the edit
  // is waiting for.
  EXPECT_EQ(Window.wait_for(std::chrono::seconds(10)), std::future_status::ready);
}
}  // namespace

TEST_F(ConnMonHosts_, EvaluateTakesTheReplyAndMovesLastChangeOnlyOnAChange) {
  TConnMonHostItem Item("host");
  EXPECT_EQ(Item.State, hstUnknown);
  EXPECT_EQ(Item.LastChange, Now());  // stamped at creation
  Pass(5);
  EXPECT_EQ(Item.SecondsSinceChange(), 5u);

  // Status 0 stores the round-trip time, here 17; any other status is stored itself, as 11003
  // below.
  Item.Evaluate({0, 17});
  EXPECT_EQ(Item.State, hstReachable);
  EXPECT_EQ(Item.LastResult, 17u);
  EXPECT_EQ(Item.LastChange, Now());
  EXPECT_EQ(Item.SecondsSinceChange(), 0u);

  Pass(10);
  Item.Evaluate({0, 3});  // still reachable: the time since the change keeps growing
  EXPECT_EQ(Item.LastResult, 3u);
  EXPECT_EQ(Item.SecondsSinceChange(), 10u);

  const TDateTime Before = Item.LastChange;
  Pass(1);
  Item.Evaluate({11003, 0});
  EXPECT_EQ(Item.State, hstUnreachable);
  EXPECT_EQ(Item.LastResult, 11003u);
  EXPECT_GT(Item.LastChange, Before);
  EXPECT_EQ(Item.SecondsSinceChange(), 0u);
}

TEST_F(ConnMonHosts_, SecondsSinceChangeFollowsTheMonotonicClockNotTheWallClock) {
  TConnMonHostItem Item("host");
  Clock.Set(TLocalTime{2024, 6, 15, 11, 0, 0, 0});  // the wall clock goes back an hour
  // 2500 ms count as 2 whole seconds.
  Clock.Advance(2500);
  EXPECT_EQ(Item.SecondsSinceChange(), 2u);
}

TEST_F(ConnMonHosts_, OneRoundEchoesEveryResolvedHostTogetherAndEvaluatesAllInOrder) {
  Net.Host("a", "10.0.0.1", 7);
  Net.Host("c", "10.0.0.3");
  // Must follow Host, which sets a good reply for the same address; the name still resolves.
  Net.Answer("10.0.0.3", {11003, 0});
  AddHost("a");
  AddHost("never-resolves");
  AddHost("c");
  TConnMonThread::ResolveAll();
  TConnMonThread::PingAll();

  ASSERT_EQ(Net.Batches.size(), 1u);
  EXPECT_EQ(Net.Batches[0], (std::vector<uint32_t>{StrToIPv4("10.0.0.1"), StrToIPv4("10.0.0.3")}));
  EXPECT_EQ(Net.LastTimeOut, 1000u);
  // Two replies serve three hosts: the second reply belongs to the third host, since the
  // unresolved one was not in the batch.
  const std::vector<std::pair<uint8_t, uint32_t>> Expected{
      {hstReachable, 7}, {hstUnreachable, IcmpStatusNotSent}, {hstUnreachable, 11003}};
  for (size_t I = 0; I < Expected.size(); ++I) {
    EXPECT_EQ(Item(I).State, Expected[I].first) << I;
    EXPECT_EQ(Item(I).LastResult, Expected[I].second) << I;
  }
  EXPECT_EQ(ConnMonHosts.LockDepth(), 0);
}

TEST_F(ConnMonHosts_, AFailedResolutionKeepsTheOldAddressAndAnEmptyNameIsNeverAsked) {
  Net.Host("a", "10.0.0.1");
  AddHost("a");
  AddHost("");
  TConnMonThread::ResolveAll();
  EXPECT_EQ(Item(0).Addr.V4Addr, StrToIPv4("10.0.0.1"));
  Net.Names.clear();
  TConnMonThread::ResolveAll();
  EXPECT_EQ(Item(0).Addr.V4Addr, StrToIPv4("10.0.0.1"));
  // The second "a" proves that the failing lookup was really made.
  EXPECT_EQ(Net.Asked, (std::vector<std::string>{"a", "a"}));
  EXPECT_TRUE(Item(1).Addr.IsEmpty());
}

TEST_F(ConnMonHosts_, LookupsLeaveTheListToTheWindowMeanwhile) {
  Net.Host("a", "10.0.0.1");
  Net.Host("b", "10.0.0.2");
  Net.Host("c", "10.0.0.3");
  AddHost("a");
  AddHost("b");
  AddHost("c");
  std::future<void> Window;
  // The hook runs at every lookup, so without the test for "a" the list would be edited three
  // times.
  Net.DuringResolve = [&](const std::string& Host) {
    if (Host == "a") WindowEditsTheList(Window);  // while the first lookup is still out
  };
  TConnMonThread::ResolveAll();
  Window.wait();
  ASSERT_EQ(ConnMonHosts.Count(), 3u);
  EXPECT_EQ(Item(0).Addr.V4Addr, StrToIPv4("10.0.0.1"));
  EXPECT_EQ(Item(1).HostName(), "c");
  EXPECT_EQ(Item(1).Addr.V4Addr, StrToIPv4("10.0.0.3"));
  EXPECT_TRUE(Item(2).Addr.IsEmpty());  // asked at the next pass
  // "b" is asked although already deleted, and its address must not land on "c", which has moved
  // into its position.
  EXPECT_EQ(Net.Asked, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ConnMonHosts.LockDepth(), 0);
}

TEST_F(ConnMonHosts_, EchoesLeaveTheListToTheWindowMeanwhile) {
  Net.Host("a", "10.0.0.1", 4);
  Net.Host("b", "10.0.0.2");
  Net.Host("c", "10.0.0.3", 6);
  AddHost("a");
  AddHost("b");
  AddHost("c");
  TConnMonThread::ResolveAll();
  std::future<void> Window;
  Net.DuringEcho = [&] { WindowEditsTheList(Window); };  // while the echoes wait for their replies
  TConnMonThread::PingAll();
  Window.wait();
  ASSERT_EQ(ConnMonHosts.Count(), 3u);
  EXPECT_EQ(Item(0).LastResult, 4u);
  EXPECT_EQ(Item(1).HostName(), "c");
  // The reply was third in the batch but "c" is now second; 6 tells it from the 5 of "b".
  EXPECT_EQ(Item(1).LastResult, 6u);
  // Never resolved: an echo that could not be sent, as in any round.
  EXPECT_EQ(Item(2).LastResult, IcmpStatusNotSent);
  EXPECT_EQ(ConnMonHosts.LockDepth(), 0);
}

TEST_F(ConnMonHosts_, HostsKeepTheirOrderAndAreDeletedByPosition) {
  EXPECT_EQ(AddHost("a"), 0u);
  EXPECT_EQ(AddHost("b"), 1u);
  EXPECT_EQ(AddHost("c"), 2u);
  TConnMonLock L(ConnMonHosts);
  ConnMonHosts.Delete(1);
  ASSERT_EQ(ConnMonHosts.Count(), 2u);
  EXPECT_EQ(ConnMonHosts[0].HostName(), "a");
  EXPECT_EQ(ConnMonHosts[1].HostName(), "c");
  // With two hosts left, position 2 is the first one out of range.
  EXPECT_THROW(ConnMonHosts.Delete(2), EAssertionFailed);
  EXPECT_EQ(ConnMonHosts.LockDepth(), 1);
}
