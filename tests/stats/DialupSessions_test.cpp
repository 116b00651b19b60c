/*
 * Checks the list of dial-up sessions: loading it from a test database, turning its rows into
 * texts and sorting it. Three overlapping or separate sessions have different orders by start,
 * end, duration and volume, so a sort by the wrong key shows up in the names. The rows include one
 * total, whose place is chosen when loading and must survive sorting.
 */
#include "stats/DialupSessions.h"

#include "StatsDBFixture.h"

namespace {

class DialupSessionsTest : public StatsDBTest {
protected:
  TUnitFormat Raw() {
    TUnitFormat F;
    F.RawNumbers = true;
    return F;
  }
  // Writes the order as names parted by spaces, with * for the total, so "A B C *" has the total
  // last.
  static std::string Names(const std::vector<TRasItem>& Items) {
    std::string S;
    for (const auto& I : Items) S += (IsDialupTotal(I) ? std::string("*") : I.EntryName) + " ";
    if (!S.empty()) S.pop_back();
    return S;
  }
  void ThreeSessions() {
    // By start: B, A, C; by end: A (ends 10:10), B (ends 11:00), C.
    Session("B", "2024-03-10 09:00:00", 7200, 300, 30);
    Session("A", "2024-03-10 10:00:00", 600, 100, 10);
    Session("C", "2024-03-11 23:30:00", 60, 200, 20);
  }
};

TEST_F(DialupSessionsTest, SessionsComeInTheOrderOfTheirEndsWithATotal) {
  ThreeSessions();
  // The options are the connection name, where empty means all, then reversed order, then the
  // total on top. Reversing leaves the total at its end.
  struct TCase {
    TDialupListOptions Options;
    std::string Names;
  } Cases[] = {
      {{}, "A B C *"},
      {{"", true, false}, "C B A *"},
      {{"", false, true}, "* A B C"},
      {{"B", false, false}, "B *"},
      {{"A' OR ''='", false, false}, "*"},  // a name is a value, never SQL
  };
  for (const TCase& C : Cases) EXPECT_EQ(Names(LoadDialupSessions(*DB, C.Options)), C.Names) << C.Names;

  const auto Items = LoadDialupSessions(*DB, {});
  const TListItemModel T = DialupRowTexts(Items.back(), Raw());
  // The total has no start time. Its duration is 7200 + 600 + 60 = 7860 seconds, and 600 received
  // plus 60 sent make 660.
  EXPECT_EQ(T.SubItems, (std::vector<std::string>{"", "7860", "600", "60", "660"}));
  EXPECT_EQ(DialupRowTexts(Items[0], Raw()).SubItems[0], "10/03/2024 10:00");
}

TEST_F(DialupSessionsTest, AnEmptyLogGivesOneTotalRow) {
  const auto Items = LoadDialupSessions(*DB, {});
  ASSERT_EQ(Items.size(), 1u);
  const TListItemModel T = DialupRowTexts(Items[0], TUnitFormat{});
  EXPECT_EQ(T.Caption, "Total");
  EXPECT_EQ(T.SubItems[0], "");
  EXPECT_EQ(T.SubItems[1], "None");
  EXPECT_EQ(DialupFilterEntries(*DB), std::vector<std::string>{"All Dial-up Connections"});
}

TEST_F(DialupSessionsTest, SortingKeepsTheTotalRowInPlace) {
  ThreeSessions();
  struct TCase {
    int32_t State;
    bool TotalOnTop;
    std::string Names;
  } Cases[] = {
      {4, true, "* A C B"},  {-4, true, "* B C A"},   // received, the total first both ways
      {4, false, "A C B *"}, {-4, false, "B C A *"},
      {1, false, "A B C *"}, {-1, false, "C B A *"},  // names
      {2, false, "B A C *"}, {3, false, "C A B *"},   // start time, duration
      {6, false, "A C B *"}, {0, false, "A B C *"},
  };
  for (const TCase& C : Cases) {
    auto Items = LoadDialupSessions(*DB, {"", false, C.TotalOnTop});
    // Sorting gets the same TotalOnTop as loading, since it has to know which end holds the total.
    SortDialupSessions(Items, C.State, C.TotalOnTop);
    EXPECT_EQ(Names(Items), C.Names) << C.State;
  }
  auto Items = LoadDialupSessions(*DB, {});
  // There are six sortable columns, so state 7 names none and is refused by an assertion.
  EXPECT_THROW(SortDialupSessions(Items, 7, false), EAssertionFailed);
  int32_t State = 0;
  DialupColumnClick(State, 3);
  EXPECT_EQ(State, 4);
  DialupColumnClick(State, 3);
  EXPECT_EQ(State, -4);
  // Another column starts ascending again, whatever the direction before.
  DialupColumnClick(State, 0);
  EXPECT_EQ(State, 1);
}

}  // namespace
