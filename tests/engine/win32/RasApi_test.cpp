// The real Remote Access Service calls. Nothing here dials, hangs up or opens a dialog: the machine
// under test has no dial-up connection, so the calls answer with empty lists and refusals.
#include <gtest/gtest.h>

#include "common/Exceptions.h"
#include "engine/RasApi.h"
#include "engine/RasLogger.h"
#include "engine/SharedRoutines.h"

TEST(SystemRasApi, BindsTheServiceAndListsNoConnection) {
  const IRasApi& R = SystemRasApi();
  const TRasBindings B = R.Bindings();
  EXPECT_TRUE(B.EnumConnections && B.HangUp && B.ConnectionNotification && B.GetConnectionStatistics &&
              B.GetProjectionInfo);
  EXPECT_TRUE(B.Phonebook());
  // The count is ours to start at zero: a service that leaves it alone must not give phantom rows.
  std::vector<TRasConnectionRow> Rows{{1, "stale"}};
  uint32_t Needed = 0;
  EXPECT_EQ(R.EnumConnections(RasConnectionRoom, Rows, Needed), 0u);
  EXPECT_TRUE(Rows.empty());
  EXPECT_FALSE(IsDialupConnected());
  std::vector<std::string> Names{"stale"};
  EXPECT_FALSE(GetPhonebookEntries(Names));
  EXPECT_TRUE(Names.empty());
}

TEST(SystemRasApi, AHandleThatIsNoConnectionHasNoCountersOrAddress) {
  const IRasApi& R = SystemRasApi();
  TRasStatistics S;
  EXPECT_FALSE(R.GetStatistics(0x1234, S));
  std::string Address;
  EXPECT_FALSE(R.GetServerAddress(0x1234, Address));
  TRasItem Item;
  Item.Handle = 0x1234;
  Item.InitFromStatistics(R);
  EXPECT_EQ(Item.BytesIn, 0u);
  EXPECT_EQ(Item.Duration, 0);
}

TEST(SystemRasApi, TheConnectionNoticeIsAWatchOrAnOSError) {
  try {
    auto W = SystemRasApi().WatchConnections();
    ASSERT_NE(W, nullptr);
    EXPECT_EQ(W->WaitFor(10), rwTimeout);
    W->Signal();
    EXPECT_EQ(W->WaitFor(10), rwSignaled);
    EXPECT_EQ(W->WaitFor(0), rwTimeout);  // auto-reset
  } catch (const EOSError& E) {
    EXPECT_NE(E.ErrorCode(), 0u);
    EXPECT_FALSE(std::string(E.what()).empty());
  }
}
