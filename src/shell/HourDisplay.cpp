/*
 * Lays out and edits a week of hour statuses as a grid of 7 rows by 24 columns, without drawing
 * anything itself. GetCellRect derives a cell from the client rectangle, and CellAtPoint turns
 * points back into cells through the same rectangles, so layout and hit testing agree. Mouse moves
 * and keys meet in Hover, which stamps a dragged status, renews the info text and asks for
 * repaints through OnInvalidateRect. The client rectangle has to be set before geometry or input,
 * and RememberLegend has to run before LegendAt can find a swatch.
 */
#include "shell/HourDisplay.h"

#include <cmath>

#include "common/Exceptions.h"
#include "common/Format.h"
#include "common/Language.h"
#include "engine/Settings.h"
#include "platform/Locale.h"

namespace {

int RoundEven(double V) { return static_cast<int>(std::nearbyint(V)); }

// The right and bottom edges are outside: a rectangle from 60 to 81 holds x = 80 but not 81.
bool Contains(const TRect& R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

void CheckCell(int Day, int Hour) {
  Assert(Day >= 0 && Day < TCustomHourDisplay::Days && Hour >= 0 && Hour < TCustomHourDisplay::Hours, "Main", __LINE__);
}

}  // namespace

TCustomHourDisplay::TCustomHourDisplay()
    : FColors{static_cast<TColor>(OnPeakColor), static_cast<TColor>(OffPeakColor), static_cast<TColor>(IgnoreColor)},
      FStatusNames{Translate("On-peak"), Translate("Off-peak"), Translate("Unmetered")} {
  // 24 is a multiple of 3, so each row starts again at 0: N = 25 is day 1, hour 1, status 1.
  for (int N = 0; N < Days * Hours; ++N) FStatuses[N / Hours][N % Hours] = static_cast<uint8_t>(N % 3);
}

uint8_t TCustomHourDisplay::GetStatus(int Day, int Hour) const {
  CheckCell(Day, Hour);
  return FStatuses[Day][Hour];
}

void TCustomHourDisplay::SetStatus(int Day, int Hour, uint8_t Status) {
  CheckCell(Day, Hour);
  Assert(Status < StatusCount, "Main", __LINE__);  // it indexes the colours and names
  FStatuses[Day][Hour] = Status;
}

void TCustomHourDisplay::SetStatusColor(uint8_t Status, TColor Color) {
  FColors.at(Status) = Color;
  // Cells of this status may lie anywhere in the grid, so the whole client area is redrawn.
  Repaint(FClient);
}

uint8_t TCustomHourDisplay::NextStatus(uint8_t Status) {
  Assert(Status < StatusCount, "Main", __LINE__);
  FModified = true;
  return static_cast<uint8_t>((Status + 1) % StatusCount);
}

std::string TCustomHourDisplay::DayName(int Day) const {
  return Locale().Formats()->ShortDayNames.at((Day + 1) % Days);  // the locale's list starts on Sunday
}

TRect TCustomHourDisplay::GetCellRect(int Day, int Hour) const {
  CheckCell(Day, Hour);
  const int GridLeft = LeftMargin + FClient.Left, GridRight = FClient.Right - RightMargin;
  // With a client rectangle from 0 to 641, W is (521 - 40 - 1) / 24 = 20: hour 1 spans 60 to 81
  // and hour 2 starts at 80.
  const double W = (GridRight - GridLeft - 1) / static_cast<double>(Hours);
  const int X = RoundEven(Hour * W);
  const double H = (FClient.Bottom - FClient.Top - 1) / static_cast<double>(Days);
  const int Y = RoundEven(Day * H);
  // Neighbours overlap by one pixel, so their borders coincide.
  return {LeftMargin + X, Y, RoundEven(LeftMargin + X + W + 1), RoundEven(Y + H + 1)};
}

// Pixels shared by two cells go to the earlier one in row, then hour order. Day and Hour stay
// untouched when no cell is hit.
bool TCustomHourDisplay::CellAtPoint(int X, int Y, int& Day, int& Hour) const {
  for (int D = 0; D < Days; ++D)
    for (int H = 0; H < Hours; ++H)
      if (Contains(GetCellRect(D, H), X, Y)) {
        Day = D;
        Hour = H;
        return true;
      }
  return false;
}

TRect TCustomHourDisplay::DayNameRect(int Day) const {
  TRect R = GetCellRect(Day, 0);
  R.Left = 5;
  R.Right = LeftMargin - 5;
  return R;
}

TRect TCustomHourDisplay::LegendArea() const { return {FClient.Right - 110, FClient.Top, FClient.Right, FClient.Bottom}; }

TRect TCustomHourDisplay::LegendSwatch(int Status) const {
  const TRect A = LegendArea();
  const int Top = A.Top + 20 * Status;
  return {A.Left, Top, A.Left + 20, Top + 15};
}

TRect TCustomHourDisplay::LegendTextRect(int Status) const {
  const TRect A = LegendArea();
  const int Top = A.Top + 20 * Status;
  return {A.Left + 25, Top, A.Right, Top + 15};
}

TRect TCustomHourDisplay::InfoArea() const {
  TRect A = LegendArea();
  A.Top += 60;
  return A;
}

TRect TCustomHourDisplay::CurrentMark() const {
  if (FCurrentDay < 0) return {};
  const TRect R = GetCellRect(FCurrentDay, FCurrentHour);
  return {R.Left + 5, R.Top + 5, R.Right - 5, R.Bottom - 5};
}

void TCustomHourDisplay::UpdateCurrentCell(TDateTime Now) {
  FCurrentDay = (DayOfWeek(DayNumberOf(Now)) + 5) % Days;  // Monday 0
  FCurrentHour = HourOf(Now);
}

void TCustomHourDisplay::RememberLegend() {
  for (int I = 0; I < StatusCount; ++I) FLegendRects[I] = LegendSwatch(I);
}

int TCustomHourDisplay::LegendAt(int X, int Y) const {
  for (int I = 0; I < StatusCount; ++I)
    if (Contains(FLegendRects[I], X, Y)) return I;
  return -1;
}

void TCustomHourDisplay::Repaint(const TRect& R) {
  if (OnInvalidateRect) OnInvalidateRect(R);
}

void TCustomHourDisplay::InvalidateCell(int Day, int Hour) {
  // The hover position is -1 until a cell is entered, and GetCellRect would fail its check on
  // that.
  if (Day >= 0 && Day < Days && Hour >= 0 && Hour < Hours) Repaint(GetCellRect(Day, Hour));
}

void TCustomHourDisplay::MouseDown(bool LeftButton, int X, int Y) {
  int D, H;
  if (!LeftButton || !CellAtPoint(X, Y, D, H)) return;
  FDragging = true;
  // The status is chosen once per press, so a drag gives one status to the cells it enters instead
  // of cycling each.
  FPaintStatus = NextStatus(FStatuses[D][H]);
  FStatuses[D][H] = FPaintStatus;
  InvalidateCell(D, H);
  if (OnChange) OnChange();
}

void TCustomHourDisplay::Hover(int D, int H) {
  if (D == FHoverDay && H == FHoverHour) return;
  // Stored before the info text is built, which reads the status back.
  if (FDragging) FStatuses[D][H] = FPaintStatus;
  InvalidateCell(FHoverDay, FHoverHour);
  InvalidateCell(D, H);
  FHoverDay = D;
  FHoverHour = H;
  FInfoText = Format("%s %d:00 - %d:59\r\n%s", DayName(D), H, H, FStatusNames[FStatuses[D][H]]);
  Repaint(InfoArea());
}

void TCustomHourDisplay::MouseMove(int X, int Y) {
  int D, H;
  if (CellAtPoint(X, Y, D, H)) Hover(D, H);
}

bool TCustomHourDisplay::KeyDown(THourDisplayKey Key) {
  int D = FHoverDay < 0 ? 0 : FHoverDay, H = FHoverHour < 0 ? 0 : FHoverHour;
  // With no hovered cell an arrow only selects the starting cell, day 0 and hour 0; afterwards
  // arrows wrap, so Left from hour 0 gives (0 + 23) % 24 = 23.
  const bool Placed = FHoverDay >= 0;
  switch (Key) {
    case hkLeft:
      H = Placed ? (H + Hours - 1) % Hours : H;
      break;
    case hkRight:
      H = Placed ? (H + 1) % Hours : H;
      break;
    case hkUp:
      D = Placed ? (D + Days - 1) % Days : D;
      break;
    case hkDown:
      D = Placed ? (D + 1) % Days : D;
      break;
    case hkHome:
      H = 0;
      break;
    case hkEnd:
      H = Hours - 1;
      break;
    case hkSpace: {
      // Ends a drag first, or Hover could stamp the drag's status over the cell about to be
      // cycled.
      FDragging = false;
      Hover(D, H);
      FStatuses[D][H] = NextStatus(FStatuses[D][H]);
      FHoverDay = -1;  // the info text follows the new status
      Hover(D, H);
      if (OnChange) OnChange();
      return true;
    }
    default:
      return false;
  }
  FDragging = false;
  Hover(D, H);
  return true;
}
