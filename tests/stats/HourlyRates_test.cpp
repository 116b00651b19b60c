#include "stats/HourlyRates.h"

#include "StatsDBFixture.h"

namespace {

class HourlyRatesTest : public StatsDBTest {
protected:
  // Now is Friday at 14:30, so 14:00 is an hour still running; the 24-hour limit further down is
  // counted from it.
  THourlyOptions Options() {
    THourlyOptions O;
    O.Now = EncodeDateTime(2024, 3, 15, 14, 30, 0, 0);
    return O;
  }
  // Flattens the records into one line, days counted from Friday: yesterday 15:00 reads -1:15 and
  // the total is a star. The check before pop_back is needed because popping an empty string is
  // undefined.
  static std::string Hours(const THourlyData& D) {
    std::string S;
    for (const auto& R : D.Records) S += R.IsTotal ? "* " : std::to_string(R.Day - Friday) + ":" + std::to_string(R.Hour) + " ";
    if (!S.empty()) S.pop_back();
    return S;
  }
};

TEST_F(HourlyRatesTest, EachDayWithUsageGivesTwentyFourPoints) {
  Usage("alice", Friday - 2, 9, 36000, 7200);
  Usage("alice", Friday - 2, 17, 3600, 0);
  Usage("alice", Friday, 0, 7199, 0);  // the average is an integer division
  const THourlyData D = LoadHourlyRates(*DB, Options());
  EXPECT_EQ(Hours(D), "-2:9 -2:17 0:0 *");
  ASSERT_EQ(D.InRates.size(), 48u);  // the day without usage between them gives none
  EXPECT_EQ(D.InRates[9], 10u);
  EXPECT_EQ(D.OutRates[9], 2u);
  EXPECT_EQ(D.InRates[17], 1u);
  EXPECT_EQ(D.InRates[24], 1u);
  int NonZero = 0;
  for (int I = 0; I < 24; ++I) NonZero += D.InRates[I] != 0;
  EXPECT_EQ(NonZero, 2);
  EXPECT_EQ(D.AxisDays, (std::vector<int32_t>{Friday, Friday - 2}));  // from the graph's newest edge, oldest-first list
  EXPECT_EQ(D.Records.back().In, 36000u + 3600 + 7199);
}

TEST_F(HourlyRatesTest, AnEmptyResultGivesTheTotalAndOneDayOfZeros) {
  const THourlyData D = LoadHourlyRates(*DB, Options());
  EXPECT_EQ(Hours(D), "*");
  EXPECT_EQ(D.InRates, std::vector<uint64_t>(24, 0));
}

TEST_F(HourlyRatesTest, FiltersOrderAndSwap) {
  Usage("alice", Friday - 1, 14, 100, 1);  // yesterday 14:00: just outside the last 24 hours
  Usage("alice", Friday - 1, 15, 200, 2);
  Usage("alice", Friday, 14, 300, 3);
  Usage("bob", Friday, 10, 400, 4);
  Peer("PC1", "carol", Friday, 11, 500, 5);
  // The 999 stored for this hour appears in no expected list below, so a row with this status is
  // left out in each case.
  SetHourStatus(Friday, 13, 'I');
  Usage("alice", Friday, 13, 999, 9);
  // Each case changes one thing from the defaults. The peer row at 11:00 shows only with
  // SyncInstances, and the name containing a quote matches nobody, so it is compared as plain text
  // and leaves just the total.
  struct TCase {
    std::function<void(THourlyOptions&)> Set;
    std::string Hours;
  } Cases[] = {
      {[](THourlyOptions&) {}, "-1:14 -1:15 0:10 0:14 *"},
      {[](THourlyOptions& O) { O.SyncInstances = true; }, "-1:14 -1:15 0:10 0:11 0:14 *"},
      {[](THourlyOptions& O) { O.OutputLimit = 24; }, "-1:15 0:10 0:14 *"},
      {[](THourlyOptions& O) { O.UserFilterOn = true, O.UserFilterName = "bob"; }, "0:10 *"},
      {[](THourlyOptions& O) { O.UserFilterOn = true, O.UserFilterName = "x' OR 1=1 --"; }, "*"},
      {[](THourlyOptions& O) { O.Descending = O.TotalOnTop = true; }, "* 0:14 0:10 -1:15 -1:14"},
  };
  for (const TCase& C : Cases) {
    // Fresh options for each case, or a filter set by one would carry over into the next.
    auto O = Options();
    C.Set(O);
    EXPECT_EQ(Hours(LoadHourlyRates(*DB, O)), C.Hours) << C.Hours;
  }
  SwapInOut = true;
  // Index 3 is Friday 14:00 in the default order, stored as 300 in and 3 out.
  const THourlyRecord R = LoadHourlyRates(*DB, Options()).Records[3];
  EXPECT_EQ(R.In, 3u);
  EXPECT_EQ(R.Out, 300u);
}

TEST_F(HourlyRatesTest, RowTexts) {
  THourlyRecord R;
  R.Day = Friday;
  R.Hour = 14;
  R.AvgIn = 10;
  R.In = 36000;
  R.Out = 5;
  TUnitFormat F;
  F.RawNumbers = true;
  EXPECT_EQ(HourlyRowTexts(R, F, 0).Caption, "15/03/2024");
  EXPECT_EQ(HourlyRowTexts(R, F, 0).SubItems, (std::vector<std::string>{"14:00 - 14:59", "10", "0", "36000", "5", "36005"}));
  // AvgIn still holds 10, yet the total row leaves the hour and both averages blank.
  R.IsTotal = true;
  EXPECT_EQ(HourlyRowTexts(R, F, 0).SubItems, (std::vector<std::string>{"", "", "", "36000", "5", "36005"}));
}

TEST(HourlySort, SortsByColumnWithTheTotalAtItsEnd) {
  auto Rec = [](int32_t Day, uint8_t Hour, uint64_t In) {
    THourlyRecord R;
    R.Day = Day, R.Hour = Hour, R.In = In;
    return R;
  };
  THourlyRecord Total;
  Total.IsTotal = true;
  // The input order matters: rows that compare equal must come out in this order, as the cases for
  // columns 1 and 9 show.
  const std::vector<THourlyRecord> Start{Rec(2, 14, 5), Rec(1, 9, 7), Total, Rec(2, 3, 6)};
  // The size of State picks the column and its sign the direction, so -2 sorts the hours
  // downwards. The place of the total depends on TotalOnTop alone.
  struct TCase {
    int32_t State;
    bool TotalOnTop;
    std::string Order;
  } Cases[] = {
      {2, false, "2:3 1:9 2:14 *"},  // the hour of the day alone, mixing days
      {-2, true, "* 2:14 1:9 2:3"},
      {5, false, "2:14 2:3 1:9 *"},
      {1, false, "1:9 2:14 2:3 *"},
      {9, false, "2:14 1:9 2:3 *"},  // unknown columns compare equal
  };
  for (const TCase& C : Cases) {
    auto R = Start;
    SortHourlyRecords(R, C.State, C.TotalOnTop);
    std::string S;
    for (const auto& X : R) S += X.IsTotal ? "* " : std::to_string(X.Day) + ":" + std::to_string(X.Hour) + " ";
    S.pop_back();
    EXPECT_EQ(S, C.Order) << C.State;
  }
}

TEST(HourlySelection, TheSelectedDayIsCountedFromTheNewestListedDay) {
  auto Rec = [](int32_t Day, bool IsTotal = false) {
    THourlyRecord R;
    R.Day = Day, R.IsTotal = IsTotal;
    return R;
  };
  // Newest first with the total on top: days 10, 10, 9, 7, 7, 6.
  const std::vector<THourlyRecord> L{Rec(0, true), Rec(10), Rec(10), Rec(9), Rec(7), Rec(7), Rec(6)};
  int Index = -1;
  ASSERT_TRUE(HourlySelectionDayIndex(L, -1, 4, Index));
  EXPECT_EQ(Index, 2);  // the third distinct day: the graph goes back 48 points
  ASSERT_TRUE(HourlySelectionDayIndex(L, 0, 1, Index));
  EXPECT_EQ(Index, 0);
  EXPECT_FALSE(HourlySelectionDayIndex(L, 1, 0, Index));   // the total row
  EXPECT_FALSE(HourlySelectionDayIndex(L, 3, 4, Index));   // not in date order
  EXPECT_FALSE(HourlySelectionDayIndex({Rec(0, true)}, 1, 0, Index));
  // Oldest first with the total at the end: the newest day is still index 0.
  const std::vector<THourlyRecord> Oldest{Rec(6), Rec(7), Rec(7), Rec(9), Rec(10), Rec(10), Rec(0, true)};
  ASSERT_TRUE(HourlySelectionDayIndex(Oldest, 0, 1, Index));
  EXPECT_EQ(Index, 2);
  ASSERT_TRUE(HourlySelectionDayIndex(Oldest, 1, 5, Index));
  EXPECT_EQ(Index, 0);
}

TEST(DayAxis, DaysTakeTwentyFourPixelsFromTheNewestEdge) {
  const std::vector<int32_t> Days{30, 29, 28, 27};
  auto Lefts = [](const std::vector<TDayAxisCell>& C) {
    std::vector<int> L;
    for (const auto& X : C) L.push_back(X.Left);
    return L;
  };
  // 0..120: right to left from 120, stopping before the last 48 pixels.
  const auto R = DayAxisCells(Days, 0, false, 0, 120);
  // The first cell starts at 120 - 24 = 96. Day 27 would start at 24, inside the last 48 pixels,
  // and gets no cell.
  EXPECT_EQ(Lefts(R), (std::vector<int>{96, 72, 48}));
  EXPECT_EQ(R[0].Day, 30);
  const auto L = DayAxisCells(Days, 2, true, 0, 120);
  // Starting at index 2 leaves days 28 and 27, laid out from the left edge.
  EXPECT_EQ(Lefts(L), (std::vector<int>{0, 24}));
  EXPECT_EQ(L[0].Day, 28);
}

}  // namespace
