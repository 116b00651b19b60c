/*
 * Checks the decisions behind a totals window without opening one: its caption, whether a session
 * can be reset, the users menu and the volume shown for each period. The first tests pass
 * everything as arguments and go through tables of cases. The later ones write rows and unsaved
 * traffic into a test database and look at what the functions make of them, including that no lock
 * is left behind.
 */
#include <gtest/gtest.h>

#include "UsageDBTest.h"
#include "common/Exceptions.h"
#include "engine/DiskDB.h"
#include "engine/SettingsKeys.h"
#include "stats/Quota.h"
#include "stats/TotalsView.h"

TEST(TotalsView, CaptionNamesTheUserAndTheHoursOfReportPages) {
  // Hours 1 is on-peak, 2 is off-peak and 0 adds nothing. The General and Hourly pages leave the
  // suffix out even when a filter is set.
  const struct {
    bool FilterOn;
    int Page;
    uint8_t Hours;
    const char* Caption;
  } Cases[] = {
      {false, tpGeneral, 1, "Usage Report for All Users Combined"},
      {false, tpDaily, 1, "Usage Report for All Users Combined: On-peak"},
      {true, tpCustom, 2, "Usage Report for alice: Off-peak"},
      {true, tpMonthly, 0, "Usage Report for alice"},
      {false, tpHourly, 2, "Usage Report for All Users Combined"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(TotalsCaption(C.FilterOn, "alice", "All Users Combined", C.Page, C.Hours), C.Caption) << C.Page;
}

TEST(TotalsView, ResetSessionFollowsThePanesAndTheGraphSummary) {
  // The right pane's session counts on every page, the left pane's on the General page only.
  for (int Page = tpGeneral; Page < tpPageCount; ++Page) {
    EXPECT_TRUE(ResetSessionAvailable(Page, pmToday, pmSession, false, 0)) << Page;
    EXPECT_EQ(ResetSessionAvailable(Page, pmSession, pmSince, false, 0), Page == tpGeneral) << Page;
  }
  // No pane shows the session here, so the graph summary decides: its flag must be on and its
  // value must be 3.
  EXPECT_TRUE(ResetSessionAvailable(tpDaily, pmToday, pmSince, true, 3));
  EXPECT_FALSE(ResetSessionAvailable(tpDaily, pmToday, pmSince, true, 2));
  EXPECT_FALSE(ResetSessionAvailable(tpDaily, pmToday, pmSince, false, 3));
}

TEST(TotalsView, PaneTitlesAndUnknownModes) {
  TQuotaSetup Q;
  EXPECT_EQ(PaneLabelText(pmToday, Q), "Today \u25BE");
  EXPECT_EQ(PaneModeTitle(pmSlidingWindow, Q), Q.GetSlidingWindowText());
  // The number of modes lies one past the last mode, so it has no title and the assertion throws.
  EXPECT_THROW(PaneModeTitle(pmModeCount, Q), EAssertionFailed);
}

namespace {

class TotalsViewDBTest : public UsageDBTest {
protected:
  // Hides the base's Row: the menu and the period sums need only a user, a day and a received
  // volume, so the hour is fixed at 9.
  void Row(const std::string& User, int32_t Day, uint64_t In) { UsageDBTest::Row(User, Day, 9, In); }
};

}  // namespace

TEST_F(TotalsViewDBTest, UsersMenuWithAndWithoutTheLoggedUserOnly) {
  // No rows yet: the Windows user is added and checked.
  TUsersMenu Empty = BuildUsersMenu(*DB, false, "All Users Combined", "carol", true, "carol");
  // Item 0 stands for all users, so the added name is item 1.
  ASSERT_EQ(Empty.Items.size(), 2u);
  EXPECT_EQ(Empty.Items[1].Caption, "carol");
  EXPECT_TRUE(Empty.Items[1].Default);
  EXPECT_EQ(Empty.Checked, 1);
  EXPECT_TRUE(Empty.FilterOn);
  EXPECT_EQ(Empty.FilterName, "carol");

  Row("alice", 45366, 1);
  Row("carol", 45366, 1);
  Exec("INSERT INTO peer_usage (COMP_NAME, USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) "
              "VALUES ('PC2', 'bob', 45366, 9, 1, 1, 0)");
  // The peer's bob is left out while syncing is off: the entry for all users, alice and carol make
  // three items.
  const TUsersMenu Local = BuildUsersMenu(*DB, false, "All Users Combined", "alice", false, "carol");
  ASSERT_EQ(Local.Items.size(), 3u);
  EXPECT_EQ(Local.Items[0].Caption, "All Users Combined");
  EXPECT_TRUE(Local.Items[1].Default);  // alice, the local rows' name
  EXPECT_FALSE(Local.Items[2].Default);
  EXPECT_EQ(Local.Checked, 0);
  EXPECT_FALSE(Local.FilterOn);
  const TUsersMenu Synced = BuildUsersMenu(*DB, true, "All Users Combined", "alice", true, "carol");
  ASSERT_EQ(Synced.Items.size(), 4u);
  EXPECT_EQ(Synced.Items[3].Caption, "PC2\\bob");
  // Checked is an index into Items, so the name is looked up through it. Carol is checked although
  // alice is the name of the local rows.
  EXPECT_EQ(Synced.Items[Synced.Checked].Caption, "carol");
}

TEST_F(TotalsViewDBTest, PaneModesReadTheirPeriods) {
  Row("alice", 45366, 100);  // today
  Row("alice", 45365, 20);   // yesterday, Thursday
  Row("bob", 45366, 3);
  TQuotaSetup Q;
  // An empty name means all users: 100 + 3. Alice alone has 100.
  EXPECT_EQ(PaneModeUsage(*DB, pmToday, "", Q).In, 103u);
  EXPECT_EQ(PaneModeUsage(*DB, pmToday, "alice", Q).In, 100u);
  // Thursday lies in the same month and year, so its 20 bytes join: 123 for everyone, 120 for
  // alice.
  EXPECT_EQ(PaneModeUsage(*DB, pmThisMonth, "", Q).In, 123u);
  EXPECT_EQ(PaneModeUsage(*DB, pmThisYear, "alice", Q).In, 120u);
  const TUsageSum Since = PaneModeUsage(*DB, pmSince, "", Q);
  EXPECT_EQ(Since.In, 123u);
  // The period starts at the oldest stored day, which is Thursday's.
  EXPECT_EQ(Since.StartDay, 45365);
  AddTraffic(5, 6, 0, false);
  // The session counts the traffic just added, not the stored rows.
  EXPECT_EQ(PaneModeUsage(*DB, pmSession, "alice", Q).In, 5u);  // no user in a session
  EXPECT_EQ(DB->LockCount(), 0);
  EXPECT_THROW(PaneModeUsage(*DB, 7, "", Q), EAssertionFailed);
}
