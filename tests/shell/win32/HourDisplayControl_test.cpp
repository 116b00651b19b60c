/*
 * Tests a weekly grid of hours by sending it mouse and keyboard messages, then checking cell
 * states, change counts and painted pixels. The fixture fixes the clock and the locale, creates
 * the grid in a host window and gives the three statuses plain colours. Paint draws the control
 * into Shot; CellFill and InkIn read that picture, so they show the state at the last Paint and
 * not the present one. Send works on the live control, with CentreOf turning a day and an hour
 * into mouse coordinates.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../ui/win32/ControlTestHost.h"
#include "platform/FakeClock.h"
#include "platform/Locale.h"
#include "shell/win32/HourDisplayControl.h"

namespace {

constexpr TColor OnPeak = 0x0000FF, OffPeak = 0x00FF00, Ignored = 0xFF0000;

// A real grid in a top-level window, on a Wednesday at 14:30, in plain colours.
class HourDisplayControlTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetLocale(&FLocale);
    ASSERT_NE(Host.Handle(), nullptr);
    G.Create(Host.Handle(), {8, 10, 528, 179});
    G.SetStatusColor(0, OnPeak);
    G.SetStatusColor(1, OffPeak);
    G.SetStatusColor(2, Ignored);
    G.OnChange = [this] { ++Changes; };
  }
  // Takes the locale away before FLocale, a member of the fixture, is destroyed.
  void TearDown() override { SetLocale(nullptr); }
  void Paint() {
    const TRect R = G.ClientRect();
    Shot.SetSize(R.Width(), R.Height());
    G.PaintTo(Shot.Canvas());
  }
  TColor At(int X, int Y) const { return Shot.PixelColor(X, Y); }
  // A pixel of the cell's fill, clear of its frame and of the present hour's mark.
  TColor CellFill(int Day, int Hour) const {
    const TRect R = G.GetCellRect(Day, Hour);
    return At(R.Left + 2, R.Top + 2);
  }
  int InkIn(const TRect& R, TColor Background) const {
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) N += At(X, Y) != Background;
    return N;
  }
  // Packed as a mouse message carries it: client x in the low word, y in the high word.
  LPARAM CentreOf(int Day, int Hour) const {
    const TRect R = G.GetCellRect(Day, Hour);
    return MAKELPARAM((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  void Send(UINT Msg, WPARAM W, LPARAM L) { SendMessageW(G.Handle(), Msg, W, L); }

  // The order of these members matters: the grid is made with the fixed time already in force, and
  // is gone before UseClock ends.
  TFakeClock Clock{TLocalTime{2026, 12, 23, 14, 30, 0, 0}};
  TScopedClock UseClock{Clock};
  TControlTestHost Host{L"Hours", 560, 240};
  THourDisplay G;
  TDIBBitmap Shot;
  int Changes = 0;

private:
  TFixedLocale FLocale;
};

}  // namespace

TEST_F(HourDisplayControlTest, CellsShowTheirStatusColourAndThePresentHourABlackSquare) {
  Paint();
  Host.Keep(Shot, "hour-grid");
  // A fresh grid starts Monday with statuses 0, 1 and 2 in hours 0 to 2. Days count from Monday as
  // 0.
  EXPECT_EQ(CellFill(0, 0), OnPeak);
  EXPECT_EQ(CellFill(0, 1), OffPeak);
  EXPECT_EQ(CellFill(0, 2), Ignored);
  const TRect First = G.GetCellRect(0, 0);
  EXPECT_EQ(At(First.Left, First.Top + 5), clBlack);  // the frame
  // Wednesday 14:00: the mark in the middle, the status colour around it.
  const TRect Now = G.GetCellRect(2, 14);
  EXPECT_EQ(At((Now.Left + Now.Right) / 2, (Now.Top + Now.Bottom) / 2), clBlack);
  EXPECT_EQ(CellFill(2, 14), G.StatusColor(G.GetStatus(2, 14)));
  EXPECT_NE(At((G.GetCellRect(2, 13).Left + G.GetCellRect(2, 13).Right) / 2, (Now.Top + Now.Bottom) / 2), clBlack);
  // The legend swatches and the day names.
  for (int I = 0; I < 3; ++I) {
    const TRect S = G.LegendSwatch(I);
    EXPECT_EQ(At(S.Left + 5, S.Top + 5), G.StatusColor(static_cast<uint8_t>(I))) << I;
    EXPECT_EQ(At(S.Left, S.Top + 5), clBlack);
  }
  const TColor Face = At(2, 2);
  EXPECT_GT(InkIn(G.DayNameRect(6), Face), 10);
  EXPECT_GT(InkIn(G.LegendTextRect(2), Face), 10);
  EXPECT_EQ(InkIn(G.InfoArea(), Face), 0);  // nothing hovered yet
}

TEST_F(HourDisplayControlTest, AMouseDragPaintsTheRowAndTheInfoAreaDescribesTheCell) {
  for (int H = 0; H < 24; ++H) G.SetStatus(1, H, 0);
  // The press moves hour 3 on from status 1 to 2, and the drag copies that 2 over hours 4 to 9; a
  // step per cell would have given 1 there.
  G.SetStatus(1, 3, 1);
  Send(WM_MOUSEMOVE, 0, CentreOf(1, 3));
  Send(WM_LBUTTONDOWN, MK_LBUTTON, CentreOf(1, 3));
  for (int H = 4; H <= 9; ++H) Send(WM_MOUSEMOVE, MK_LBUTTON, CentreOf(1, H));
  Send(WM_LBUTTONUP, 0, CentreOf(1, 9));
  Send(WM_MOUSEMOVE, 0, CentreOf(1, 10));
  for (int H = 3; H <= 9; ++H) EXPECT_EQ(G.GetStatus(1, H), 2) << H;
  EXPECT_EQ(G.GetStatus(1, 10), 0);
  // Seven cells changed, yet the drag reports once, and SetStatus above reports nothing.
  EXPECT_EQ(Changes, 1);
  Paint();
  for (int H = 3; H <= 9; ++H) EXPECT_EQ(CellFill(1, H), Ignored) << H;
  EXPECT_EQ(CellFill(1, 10), OnPeak);
  EXPECT_EQ(G.InfoText(), "Tue 10:00 - 10:59\r\nOn-peak");
  EXPECT_GT(InkIn(G.InfoArea(), At(2, 2)), 20);
  Host.Keep(Shot, "hour-grid-dragged");  // last: the real pointer may hover other cells meanwhile
}

TEST_F(HourDisplayControlTest, ArrowKeysAndSpaceMarkCellsWithoutTheMouse) {
  Send(WM_LBUTTONDOWN, MK_LBUTTON, CentreOf(4, 4));  // focus, and one click
  Send(WM_LBUTTONUP, 0, CentreOf(4, 4));
  Send(WM_MOUSEMOVE, 0, CentreOf(4, 4));
  EXPECT_EQ(GetFocus(), G.Handle());
  const uint8_t Before = G.GetStatus(4, 5);
  Send(WM_KEYDOWN, VK_RIGHT, 0);
  Send(WM_KEYDOWN, VK_SPACE, 0);
  // The status steps round 0, 1, 2 and back: (2 + 1) % 3 = 0.
  EXPECT_EQ(G.GetStatus(4, 5), (Before + 1) % 3);
  EXPECT_EQ(Changes, 2);
  // Without DLGC_WANTARROWS a dialog would use the arrow keys to move the focus between controls.
  EXPECT_EQ(SendMessageW(G.Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

TEST_F(HourDisplayControlTest, DoubleClickingASwatchRecoloursEveryCellOfThatStatus) {
  Paint();  // the swatches are where the last paint drew them
  TColor Offered = 0;
  G.OnPickColor = [&](TColor& C) {
    Offered = C;
    C = 0x123456;
    return true;
  };
  const TRect S = G.LegendSwatch(1);
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(S.Left + 5, S.Top + 5));
  EXPECT_EQ(Offered, OffPeak);
  EXPECT_EQ(G.StatusColor(1), 0x123456u);
  EXPECT_EQ(Changes, 0);
  Paint();
  EXPECT_EQ(CellFill(0, 1), 0x123456u);
  EXPECT_EQ(CellFill(0, 4), 0x123456u);
  EXPECT_EQ(CellFill(0, 0), OnPeak);
  // Cancel keeps the colour; a double click beside the swatches asks nothing.
  G.OnPickColor = [&](TColor& C) {
    // The colour is altered before the refusal, to show that it is dropped when the callback
    // returns false.
    C = 0;
    return false;
  };
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(S.Left + 5, S.Top + 5));
  EXPECT_EQ(G.StatusColor(1), 0x123456u);
  Offered = 1;
  // The comma expression records the call as 2 and answers false, so an Offered still at 1 proves
  // that the picker was not asked.
  G.OnPickColor = [&](TColor&) { return Offered = 2, false; };
  Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(S.Right + 10, S.Top + 5));
  EXPECT_EQ(Offered, 1u);
  // On a cell the double click is the second of two presses.
  G.SetStatus(3, 3, 0);
  // Windows reports a double click as down, up, double click, up; both presses count, taking the
  // cell from 0 through 1 to 2.
  for (UINT Msg : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) Send(Msg, 0, CentreOf(3, 3));
  EXPECT_EQ(G.GetStatus(3, 3), 2);
  EXPECT_EQ(Offered, 1u);
}

TEST_F(HourDisplayControlTest, ThePointZeroStandsForTheMousePosition) {
  POINT P{};
  const TRect R = G.GetCellRect(5, 20);
  P.x = (R.Left + R.Right) / 2;
  P.y = (R.Top + R.Bottom) / 2;
  ClientToScreen(G.Handle(), &P);
  if (!SetCursorPos(P.x, P.y)) GTEST_SKIP() << "no pointer to move";
  // No cell has these values, so the 5 and 20 below must come from the call.
  int D = -1, H = -1;
  ASSERT_TRUE(G.CellAtPoint(0, 0, D, H));
  EXPECT_EQ(D, 5);
  EXPECT_EQ(H, 20);
}
