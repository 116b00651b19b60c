/*
 * Fills a test database with hourly usage, peers and dial-up sessions, builds the at-a-glance rows
 * and compares them as plain text. Today is fixed at Friday 15 March 2024, so each day offset
 * falls in a known week, month and year. The sorting checks at the end need no database: they
 * order hand-made rows and follow the sort tag through column clicks.
 */
#include "stats/AtGlance.h"

#include "StatsDBFixture.h"

namespace {

class AtGlanceTest : public StatsDBTest {
protected:
  // Raw numbers make the expected cells plain digits, so sums can be compared without units or
  // rounding.
  TAtGlanceOptions Options() {
    TAtGlanceOptions O;
    O.Today = Friday;
    O.Format.RawNumbers = true;
    return O;
  }
  // "group caption today week month year" per row.
  static std::vector<std::string> Lines(const std::vector<TAtGlanceRow>& Rows) {
    std::vector<std::string> L;
    for (const auto& R : Rows) {
      std::string S = std::to_string(R.Group) + " " + R.Texts.Caption;
      for (const auto& T : R.Texts.SubItems) S += " " + T;
      L.push_back(S);
    }
    return L;
  }
};

TEST_F(AtGlanceTest, SumsTodayWeekMonthAndYearToDateOfEveryUserAndPeer) {
  Usage("alice", Friday, 10, 60, 40);       // today
  Usage("alice", Friday - 4, 10, 7, 3);     // Monday, this week
  Usage("alice", Friday - 14, 10, 900, 100);  // 1 March
  Usage("alice", Friday - 65, 10, 4000, 1000);  // 10 January
  Usage("alice", Friday - 80, 10, 1, 0);    // last December: no period
  Usage("alice", Friday + 1, 10, 50, 0);    // tomorrow: in the week and month, not in the year so far
  // A user without usage in the current year still gets a row, with four zeros.
  Usage("carol", Friday - 400, 3, 9, 9);    // only in an earlier year
  Peer("PC1", "bob", Friday, 11, 5, 2);
  SetHourStatus(Friday, 12, 'I');
  Usage("alice", Friday, 12, 1000000, 0);   // an ignored hour counts nowhere
  // Alice's week is 100 + 10 + 50 = 160, and the 1000 of 1 March makes the month 1160. Her year
  // stops at today, so it loses tomorrow's 50 and gains January's 5000: 6110.
  EXPECT_EQ(Lines(BuildAtGlance(*DB, Options())),
            (std::vector<std::string>{"0 PC1\\bob 7 7 7 7", "0 alice 100 160 1160 6110", "0 carol 0 0 0 0",
                                      "0 Total 107 167 1167 6117"}));
}

TEST_F(AtGlanceTest, PeakAndDialupGroupsFollowTheAllTrafficGroup) {
  SetHourStatus(Friday, 9, 'N');
  Usage("alice", Friday, 9, 30, 0);
  Usage("alice", Friday, 10, 70, 0);
  // Began on Sunday, the last day of last week, and ended on Monday: last week's.
  Session("ISP", "2024-03-10 23:30:00", 3600, 400, 100);
  Session("ISP", "2024-03-15 08:00:00", 90, 10, 5);
  auto O = Options();
  O.PeakHours = O.Dialup = true;
  // Hour 9, marked N, goes to group 2 and the unmarked hour 10 to group 1. Group 4 holds seconds
  // (3600 + 90 = 3690) and its rows come before the volumes of group 3 (500 + 15 = 515).
  EXPECT_EQ(Lines(BuildAtGlance(*DB, O)),
            (std::vector<std::string>{"0 alice 100 100 100 100", "0 Total 100 100 100 100",
                                      "1 alice 70 70 70 70", "1 Total 70 70 70 70",
                                      "2 alice 30 30 30 30", "2 Total 30 30 30 30",
                                      "4 ISP 90 90 3690 3690", "4 Total 90 90 3690 3690",
                                      "3 ISP 15 15 515 515", "3 Total 15 15 515 515"}));
  std::vector<int> Ids;
  for (const auto& [Id, Header] : AtGlanceGroups(O)) Ids.push_back(Id);
  EXPECT_EQ(Ids, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(AtGlanceTest, OnTheFirstOfJanuaryTheYearIsToday) {
  const int32_t NewYear = EncodeDate(2024, 1, 1);
  Usage("alice", NewYear, 1, 5, 5);
  // 1 January 2024 is a Monday, so the day before lies outside the week as well as the month and
  // year.
  Usage("alice", NewYear - 1, 1, 50, 50);
  auto O = Options();
  O.Today = NewYear;
  EXPECT_EQ(Lines(BuildAtGlance(*DB, O))[0], "0 alice 10 10 10 10");
}

TEST_F(AtGlanceTest, UsageAdjustmentScalesUserSumsButNotDialup) {
  UsageAdjustment = 2.0;
  Usage("alice", Friday, 10, 50, 0);
  Session("ISP", "2024-03-15 08:00:00", 90, 10, 5);
  auto O = Options();
  O.Dialup = true;
  const auto L = Lines(BuildAtGlance(*DB, O));
  EXPECT_EQ(L[0], "0 alice 100 100 100 100");
  // Without peak groups the rows are two of group 0, two of group 4, then group 3, which puts the
  // dial-up volume at index 4.
  EXPECT_EQ(L[4], "3 ISP 15 15 15 15");
}

TEST(AtGlanceSort, SortsWithinGroupsWithTheTotalRowAtTheValueEnd) {
  auto Row = [](int Group, const std::string& Name, uint64_t Today) {
    TAtGlanceRow R;
    R.Group = Group;
    R.Holder.Name = Name;
    R.Holder.Today = Today;
    return R;
  };
  auto Total = [](int Group) {
    TAtGlanceRow R;
    R.Group = Group;
    R.Holder = TAtGlanceHolder::Total();
    return R;
  };
  const std::vector<TAtGlanceRow> Start{Row(0, "bob", 5), Row(0, "Alice", 9), Total(0), Row(1, "zed", 1),
                                        Row(1, "amy", 2), Total(1)};
  // Tag is the column number plus one, negative for descending order. In Order a * stands for a
  // total row and a | for the change of group, which sorting must not mix.
  struct TCase {
    int32_t Tag;
    std::string Order;
  } Cases[] = {
      {1, "* Alice bob | * amy zed"},   // names: the 255 blanks first, capitals before small letters
      {-1, "bob Alice * | zed amy *"},
      {2, "bob Alice * | zed amy *"},   // values: the total after every value
      {-2, "* Alice bob | * amy zed"},
      {0, "* Alice bob | * amy zed"},   // 0 counts as +1
  };
  for (const TCase& C : Cases) {
    auto Rows = Start;
    SortAtGlance(Rows, C.Tag);
    std::string Order;
    for (size_t I = 0; I < Rows.size(); ++I) {
      if (I && Rows[I].Group != Rows[I - 1].Group) Order += "| ";
      Order += (Rows[I].Holder.IsTotal() ? std::string("*") : Rows[I].Holder.Name) + " ";
    }
    Order.pop_back();
    EXPECT_EQ(Order, C.Order) << C.Tag;
  }
  int32_t Tag = 0;
  AtGlanceColumnClick(Tag, 0);
  EXPECT_EQ(Tag, -1);  // the first column was already the sort column
  AtGlanceColumnClick(Tag, 3);
  EXPECT_EQ(Tag, 4);
  AtGlanceColumnClick(Tag, 3);
  EXPECT_EQ(Tag, -4);
}

}  // namespace
