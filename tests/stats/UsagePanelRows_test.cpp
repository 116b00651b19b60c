/*
 * Checks the logic behind the usage panel without a window: the order of rows for a sort tag, the
 * cells that exceed a threshold, and the totals gathered during a fill. A sort tag carries the
 * column in its size (1 for the period up to 5 for dial-up) and the direction in its sign. A fill
 * runs from BeginFill through AddRow to EndFill, which returns the total row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/Exceptions.h"
#include "stats/UsagePanelRows.h"

namespace {

// Takes the rows by value, so each call sorts from the same starting order. The keys alone
// identify the result.
std::vector<int32_t> SortedKeys(std::vector<TDataHolder> Rows, int Tag) {
  std::stable_sort(Rows.begin(), Rows.end(),
                   [&](const TDataHolder& A, const TDataHolder& B) { return CompareUsageRows(A, B, Tag) < 0; });
  std::vector<int32_t> Keys;
  for (const TDataHolder& R : Rows) Keys.push_back(R.Key);
  return Keys;
}

}  // namespace

// Clicking "Received" twice sorts ascending, then descending; the total row goes from last to first,
// in every column.
TEST(UsagePanelRows, SortingByColumnsKeepsTheTotalAtTheEnd) {
  // Key, received, sent and dial-up seconds. Received is 300, 100, 200, hence the ascending order
  // 11, 12, 10.
  const std::vector<TDataHolder> Rows = {
      {10, 300, 5, 60}, {11, 100, 50, 0}, {12, 200, 1, 3600}, TDataHolder::TotalRow()};
  int Tag = 0;
  Tag = NextUsageSortTag(Tag, ucReceived);
  EXPECT_EQ(Tag, 2);
  EXPECT_EQ(SortedKeys(Rows, Tag), (std::vector<int32_t>{11, 12, 10, TotalRowKey}));
  Tag = NextUsageSortTag(Tag, ucReceived);
  EXPECT_EQ(Tag, -2);
  EXPECT_EQ(SortedKeys(Rows, Tag), (std::vector<int32_t>{TotalRowKey, 10, 12, 11}));
  // Another column starts ascending; 0 sorts like +1 (the first column).
  EXPECT_EQ(NextUsageSortTag(-2, ucSent), 3);
  // The same column again only flips the sign.
  EXPECT_EQ(NextUsageSortTag(1, ucPeriod), -1);
  EXPECT_EQ(SortedKeys(Rows, 0), (std::vector<int32_t>{10, 11, 12, TotalRowKey}));
  const struct {
    int Tag;
    std::vector<int32_t> Keys;
  } Cases[] = {
      {3, {12, 10, 11, TotalRowKey}},
      {4, {11, 12, 10, TotalRowKey}},   // totals 150, 201, 305
      {5, {11, 10, 12, TotalRowKey}},   // the total's -1 seconds sort as the largest
      {-5, {TotalRowKey, 12, 10, 11}},
  };
  for (const auto& C : Cases) EXPECT_EQ(SortedKeys(Rows, C.Tag), C.Keys) << C.Tag;
}

// A threshold marks only its own column, only above the value, and never the total row.
TEST(UsagePanelRows, ThresholdMarksOnlyTheCellAboveIt) {
  // The limits are total, received, sent and dial-up, in that order; 0 means no limit.
  const TUsageThresholds Received{0, 1000000, 0, 0};
  // Exact sits on the limit, which does not count as above it. Its large sent value shows that the
  // received limit leaves the other columns alone.
  const TDataHolder Exact{1, 1000000, 5000000, 0}, Above{2, 1000001, 0, 0};
  for (int S = ucReceived; S <= ucDialup; ++S) EXPECT_FALSE(UsageCellExceeds(Exact, S, Received)) << S;
  EXPECT_TRUE(UsageCellExceeds(Above, ucReceived, Received));
  EXPECT_FALSE(UsageCellExceeds(Above, ucTotal, Received));
  EXPECT_FALSE(UsageCellExceeds(TDataHolder::TotalRow(), ucReceived, Received));
  const TUsageThresholds Others{400, 0, 100, 60};
  // The total is 300 + 101 = 401, just over 400; received has no limit here.
  const TDataHolder Row{3, 300, 101, 61};
  EXPECT_TRUE(UsageCellExceeds(Row, ucTotal, Others));
  EXPECT_TRUE(UsageCellExceeds(Row, ucSent, Others));
  EXPECT_TRUE(UsageCellExceeds(Row, ucDialup, Others));
  EXPECT_FALSE(UsageCellExceeds(Row, ucReceived, Others));
}

TEST(UsagePanelRows, FillSumsItsRowsIntoTheTotalRow) {
  TUsagePanelRows Rows;
  Rows.Units.VolumeUnit = 4;  // bytes
  // Rows can only be added between BeginFill and EndFill.
  EXPECT_THROW(Rows.AddRow("x", 1, 1, 1, {}), EAssertionFailed);
  Rows.BeginFill();
  const TUsagePanelRow R = Rows.AddRow("15/03/2024", 1000, 24, 90, {45366, 1000, 24, 90});
  EXPECT_EQ(R.Caption, "15/03/2024");
  EXPECT_EQ(R.Image, 0);
  // Values holds received, sent, total and duration, so index 2 is 1000 + 24.
  EXPECT_EQ(R.Values[2], FormatVolume(Rows.Units, 1024));
  Rows.AddRow("16/03/2024", 5, 6, 10, {45367, 5, 6, 10});
  const TUsagePanelRow Total = Rows.EndFill();
  EXPECT_FALSE(Rows.Updating());
  EXPECT_EQ(Total.Caption, "Total");
  EXPECT_EQ(Total.Image, 1);
  EXPECT_TRUE(Total.Data.IsTotal());
  EXPECT_EQ(Total.Values[0], FormatVolume(Rows.Units, 1005));
  EXPECT_EQ(Total.Values[3], FormatDuration(Rows.Units, 100));
  // An empty fill gives a total row of zeros.
  Rows.BeginFill();
  // BeginFill has to clear the sums; otherwise the 1035 bytes of the previous fill would show up
  // here.
  const TUsagePanelRow Zero = Rows.EndFill();
  EXPECT_EQ(Zero.Values[2], FormatVolume(Rows.Units, 0));
  EXPECT_EQ(Zero.Values[3], FormatDuration(Rows.Units, 0));
}
