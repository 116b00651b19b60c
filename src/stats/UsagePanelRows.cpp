/*
 * Makes the display rows of a usage panel and decides their order and highlighting. A fill runs
 * BeginFill, AddRow for each period, then EndFill, which turns the running sums into the total
 * row. The comparison and threshold functions work on the rows' TDataHolder values, not on the
 * formatted texts.
 */
#include "stats/UsagePanelRows.h"

#include <algorithm>
#include <cstdlib>

#include "common/Exceptions.h"
#include "common/Language.h"

namespace {

template <class T> int ThreeWay(T A, T B) { return A < B ? -1 : (B < A ? 1 : 0); }

}  // namespace

// With state 2, a click on column 1 gives -2 and the next one 2 again; a click on column 3 gives
// 4.
int NextUsageSortTag(int Tag, int Column) { return std::abs(Tag) == Column + 1 ? -Tag : Column + 1; }

int CompareUsageRows(const TDataHolder& A, const TDataHolder& B, int Tag) {
  const int Direction = Tag < 0 ? -1 : 1;
  int R = 0;
  switch (std::abs(Tag) <= 1 ? 1 : std::abs(Tag)) {
    case 1: R = ThreeWay(A.Key, B.Key); break;
    case 2: R = ThreeWay(A.Received, B.Received); break;
    case 3: R = ThreeWay(A.Sent, B.Sent); break;
    // The total row's sum wraps round: it compares by its own marker instead.
    case 4:
      R = A.IsTotal() || B.IsTotal() ? ThreeWay(A.IsTotal(), B.IsTotal()) : ThreeWay(A.Total(), B.Total());
      break;
    // The total row's -1 becomes 4294967295 as unsigned, above any real duration.
    case 5: R = ThreeWay(static_cast<uint32_t>(A.DialupSeconds), static_cast<uint32_t>(B.DialupSeconds)); break;
    default: break;
  }
  return Direction * R;
}

// A value equal to its threshold does not exceed it. Thresholds start with the total, so their
// indexes differ from the column numbers.
bool UsageCellExceeds(const TDataHolder& Row, int SubItem, const TUsageThresholds& T) {
  if (Row.IsTotal()) return false;
  switch (SubItem) {
    case ucReceived: return T[1] != 0 && Row.Received > T[1];
    case ucSent: return T[2] != 0 && Row.Sent > T[2];
    case ucTotal: return T[0] != 0 && Row.Total() > T[0];
    // The sign is tested first, since a negative duration would turn into a huge unsigned number.
    case ucDialup: return T[3] != 0 && Row.DialupSeconds > 0 && static_cast<uint64_t>(Row.DialupSeconds) > T[3];
    default: return false;
  }
}

void TUsagePanelRows::BeginFill() {
  SumReceived = SumSent = 0;
  SumDialup = 0;
  FUpdating = true;
}

TUsagePanelRow TUsagePanelRows::MakeRow(const TUnitFormat& U, const std::string& Caption, uint64_t Received,
                                        uint64_t Sent, int32_t DialupSeconds) {
  TUsagePanelRow Row;
  Row.Caption = Caption;
  Row.Values = {FormatVolume(U, Received), FormatVolume(U, Sent), FormatVolume(U, Received + Sent),
                FormatDuration(U, static_cast<uint32_t>(std::max(DialupSeconds, 0)))};
  return Row;
}

TUsagePanelRow TUsagePanelRows::AddRow(const std::string& Caption, uint64_t Received, uint64_t Sent,
                                              int32_t DialupSeconds, const TDataHolder& Data) {
  TFX_ASSERT(FUpdating);
  SumReceived += Received;
  SumSent += Sent;
  SumDialup += DialupSeconds;
  TUsagePanelRow Row = MakeRow(Units, Caption, Received, Sent, DialupSeconds);
  Row.Data = Data;
  return Row;
}

TUsagePanelRow TUsagePanelRows::EndFill() {
  TUsagePanelRow Row = MakeRow(Units, Translate("Total"), SumReceived, SumSent, SumDialup);
  Row.Image = 1;
  // The texts show the sums, but the sort values are the markers that keep this row last in
  // ascending order.
  Row.Data = TDataHolder::TotalRow();
  FUpdating = false;
  return Row;
}
