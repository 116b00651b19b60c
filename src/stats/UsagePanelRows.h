#pragma once
// The rows of a usage panel without the list view: each row's sort values, its texts, the sums of a
// fill with the total row they make, the sort order of a column click and the cells that exceed a
// quota threshold.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Conversion.h"

constexpr int32_t TotalRowKey = 2147483647;

// What a row sorts by. The total row has the largest value in every column.
struct TDataHolder {
  int32_t Key = 0;  // day number of a day, first day of a week or month
  uint64_t Received = 0;
  uint64_t Sent = 0;
  int32_t DialupSeconds = 0;
  bool IsTotal() const { return Key == TotalRowKey; }
  uint64_t Total() const { return Received + Sent; }
  static TDataHolder TotalRow() { return {TotalRowKey, UINT64_MAX, UINT64_MAX, -1}; }
};

// Columns of a usage list: the period, then the four values.
enum TUsageColumn : int { ucPeriod = 0, ucReceived = 1, ucSent = 2, ucTotal = 3, ucDialup = 4 };
// Threshold indexes: total, received, sent, dial-up seconds.
using TUsageThresholds = std::array<uint64_t, 4>;

// The sort state after a click on Column (0-based): the same column turns the direction round,
// another sorts ascending by it. A state is +-(column + 1); 0 counts as +1.
int NextUsageSortTag(int Tag, int Column);
// Three-way comparison of two rows in the order of the sort state.
int CompareUsageRows(const TDataHolder& A, const TDataHolder& B, int Tag);
// Whether the cell of SubItem (1 "Received" ... 4 "Dial-up") exceeds its threshold; 0 is none, and
// the total row is never marked.
bool UsageCellExceeds(const TDataHolder& Row, int SubItem, const TUsageThresholds& Thresholds);

struct TUsagePanelRow {
  int Image = 0;  // 0 a period, 1 the total
  std::string Caption;
  std::array<std::string, 4> Values;  // received, sent, total, dial-up
  TDataHolder Data;
};

// One fill of a panel: rows in the order added, and the total row at its end.
class TUsagePanelRows {
public:
  // Starts a fill; the rows of the last one go.
  void BeginFill();
  // Adds a row and its values to the sums; outside a fill an assertion fails.
  TUsagePanelRow AddRow(const std::string& Caption, uint64_t Received, uint64_t Sent, int32_t DialupSeconds,
                        const TDataHolder& Data);
  // The total row of the fill's sums; the fill ends.
  TUsagePanelRow EndFill();
  bool Updating() const { return FUpdating; }
  uint64_t SumReceived = 0, SumSent = 0;
  int32_t SumDialup = 0;
  // The texts of a row; numbers in the given units.
  static TUsagePanelRow MakeRow(const TUnitFormat& Units, const std::string& Caption, uint64_t Received,
                                uint64_t Sent, int32_t DialupSeconds);
  TUnitFormat Units;  // set before a fill

private:
  bool FUpdating = false;
};
