/*
 * Drives the week grid of TCustomHourDisplay without a window, by giving it a paint rectangle and
 * calling its mouse and key methods directly. A cell is a day from 0 (Monday) to 6 and an hour
 * from 0 to 23, with a status from 0 to 2. Presses and the space key cycle the status, set the
 * modified flag and fire OnChange, which the fixture counts; SetStatus changes a cell without
 * marking the grid modified. Hover position, current hour and remembered legend are further state
 * that later calls read.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "platform/Locale.h"
#include "shell/HourDisplay.h"

namespace {

// A grid of 24 cells of about 15 pixels and 7 rows of 24.
class HourDisplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Day names and times in the expected texts need a fixed locale. The global keeps pointing at
    // a member, so TearDown clears it before the fixture is destroyed.
    SetLocale(&FLocale);
    // Rows start 24 pixels apart and are 25 high because neighbours share a border line: 7 * 24 +
    // 1 = 169.
    G.SetPaintRect({0, 0, 520, 169});
    G.OnChange = [this] { ++Changes; };
  }
  void TearDown() override { SetLocale(nullptr); }
  // The centre of a cell.
  void Centre(int Day, int Hour, int& X, int& Y) const {
    // The centre stays clear of the shared borders, where two cells overlap. Cell (0, 0) spans 40
    // to 56 and 0 to 25, which gives the point (48, 12).
    const TRect R = G.GetCellRect(Day, Hour);
    X = (R.Left + R.Right) / 2;
    Y = (R.Top + R.Bottom) / 2;
  }
  // Leaves the button down, so following moves paint until MouseUp is called.
  void Press(int Day, int Hour) {
    int X, Y;
    Centre(Day, Hour, X, Y);
    G.MouseDown(true, X, Y);
  }
  void MoveTo(int Day, int Hour) {
    int X, Y;
    Centre(Day, Hour, X, Y);
    G.MouseMove(X, Y);
  }

  TCustomHourDisplay G;
  int Changes = 0;

private:
  TFixedLocale FLocale;
};

}  // namespace

TEST_F(HourDisplayTest, CellsFillTheGridBetweenTheMarginsAndShareTheirBorders) {
  EXPECT_EQ(G.GetCellRect(0, 0), (TRect{40, 0, 56, 25}));
  EXPECT_EQ(G.GetCellRect(0, 1), (TRect{55, 0, 71, 25}));
  EXPECT_EQ(G.GetCellRect(6, 23), (TRect{384, 144, 400, 169}));
  EXPECT_EQ(G.GetCellRect(1, 0).Top, G.GetCellRect(0, 0).Bottom - 1);
  struct Case {
    int X, Y;
    bool Inside;
    int Day = -1, Hour = -1;
  };
  // Right and bottom edges are exclusive: 399,168 is the last point inside. Column 55 lies in the
  // rectangles of both hour 0 and hour 1 and goes to hour 0, so hour 1 answers from 56 on.
  for (const Case& K : {Case{40, 0, true, 0, 0}, Case{55, 10, true, 0, 0}, Case{56, 10, true, 0, 1},
                        Case{399, 168, true, 6, 23}, Case{39, 5, false}, Case{400, 5, false}, Case{450, 100, false},
                        Case{100, 169, false}}) {
    int D = -1, H = -1;
    EXPECT_EQ(G.CellAtPoint(K.X, K.Y, D, H), K.Inside) << K.X << "," << K.Y;
    if (K.Inside) {
      EXPECT_EQ((std::pair{D, H}), (std::pair{K.Day, K.Hour})) << K.X << "," << K.Y;
    }
  }
  EXPECT_EQ(G.DayNameRect(3), (TRect{5, G.GetCellRect(3, 0).Top, 35, G.GetCellRect(3, 0).Bottom}));
}

TEST_F(HourDisplayTest, ANewGridRepeatsTheThreeStatusesUntilLoaded) {
  // The initial status is the cell's running number, day * 24 + hour, modulo 3.
  EXPECT_EQ(G.GetStatus(0, 0), 0);
  EXPECT_EQ(G.GetStatus(0, 1), 1);
  EXPECT_EQ(G.GetStatus(0, 23), 2);
  EXPECT_EQ(G.GetStatus(1, 0), 0);  // 24 mod 3
  EXPECT_EQ(G.GetStatus(6, 23), 2);  // 167 mod 3
  EXPECT_FALSE(G.Modified());
  G.SetStatus(2, 5, 2);
  EXPECT_EQ(G.GetStatus(2, 5), 2);
  EXPECT_FALSE(G.Modified());
}

TEST_F(HourDisplayTest, ClickingACellCyclesItsStatusAndReportsTheChange) {
  G.SetStatus(2, 9, 0);
  for (uint8_t Expected : {1, 2, 0}) {
    Press(2, 9);
    // The release ends the drag, so the next press on the same cell counts as a new click and
    // cycles again.
    G.MouseUp();
    EXPECT_EQ(G.GetStatus(2, 9), Expected);
  }
  EXPECT_EQ(Changes, 3);
  EXPECT_TRUE(G.Modified());
  // Only the left button marks, and only on a cell.
  G.MouseDown(false, 100, 50);
  G.MouseDown(true, 450, 50);
  EXPECT_EQ(Changes, 3);
}

TEST_F(HourDisplayTest, DraggingPaintsEveryCrossedCellWithTheStatusOfThePress) {
  for (int H = 0; H < 24; ++H) G.SetStatus(4, H, H % 3);
  // The press turns 1 into 2, and that 2 is what the drag then spreads, whatever the crossed cells
  // held.
  G.SetStatus(4, 3, 1);  // off-peak
  // Moving without the button only hovers; it must not paint.
  MoveTo(4, 3);
  Press(4, 3);
  for (int H = 4; H <= 10; ++H) MoveTo(4, H);
  // The drag may leave its row. Cell (5, 10) starts as 130 mod 3 = 1, so a 2 there shows that it
  // was painted.
  MoveTo(5, 10);
  G.MouseUp();
  MoveTo(4, 11);
  for (int H = 3; H <= 10; ++H) EXPECT_EQ(G.GetStatus(4, H), 2) << H;
  EXPECT_EQ(G.GetStatus(5, 10), 2);
  EXPECT_EQ(G.GetStatus(4, 11), 11 % 3);  // after the release
  EXPECT_EQ(G.GetStatus(4, 2), 2 % 3);
  // One press with its drag reports a single change, though nine cells were set.
  EXPECT_EQ(Changes, 1);
}

TEST_F(HourDisplayTest, TheHoveredCellIsDescribedWithItsDayHourAndStatus) {
  G.SetStatus(2, 14, 0);
  MoveTo(2, 14);
  EXPECT_EQ(G.InfoText(), "Wed 14:00 - 14:59\r\nOn-peak");
  G.SetStatus(6, 0, 2);
  MoveTo(6, 0);
  EXPECT_EQ(G.InfoText(), "Sun 0:00 - 0:59\r\nUnmetered");
  EXPECT_EQ(G.DayName(0), "Mon");
  EXPECT_EQ(G.DayName(6), "Sun");
}

TEST_F(HourDisplayTest, ThePresentHourIsMarkedAndTheMarkMovesPastMidnight) {
  G.UpdateCurrentCell(EncodeDateTime(2026, 12, 27, 23, 59, 0));  // a Sunday
  EXPECT_EQ(G.CurrentDay(), 6);
  EXPECT_EQ(G.CurrentHour(), 23);
  const TRect Cell = G.GetCellRect(6, 23);
  // The mark is the cell shrunk by 5 pixels on each side, here 389 to 395 across and 149 to 164
  // down.
  EXPECT_EQ(G.CurrentMark(), (TRect{Cell.Left + 5, Cell.Top + 5, Cell.Right - 5, Cell.Bottom - 5}));
  G.UpdateCurrentCell(EncodeDateTime(2026, 12, 28, 0, 1, 0));
  EXPECT_EQ(G.CurrentDay(), 0);
  EXPECT_EQ(G.CurrentHour(), 0);
}

TEST_F(HourDisplayTest, TheLegendSwatchesAnswerDoubleClicksWhereTheyWereDrawn) {
  EXPECT_EQ(G.LegendAt(415, 25), -1);  // nothing drawn yet
  // Hit testing uses the remembered rectangles, so LegendAt answers -1 until this call.
  G.RememberLegend();
  EXPECT_EQ(G.LegendSwatch(1), (TRect{410, 20, 430, 35}));
  EXPECT_EQ(G.LegendAt(415, 25), 1);
  // Swatches are 15 high and 20 apart, so y = 37 falls in the gap between the second, ending at
  // 35, and the third, starting at 40.
  EXPECT_EQ(G.LegendAt(415, 37), -1);
  EXPECT_EQ(G.LegendAt(440, 25), -1);  // the name, not the swatch
  EXPECT_EQ(G.LegendTextRect(2), (TRect{435, 40, 520, 55}));
  EXPECT_EQ(G.InfoArea(), (TRect{410, 60, 520, 169}));
}

TEST_F(HourDisplayTest, KeysMoveTheHoveredCellAndSpaceCyclesIt) {
  EXPECT_TRUE(G.KeyDown(hkDown));  // the first key places the cell at Monday 0:00
  EXPECT_EQ((std::pair{G.HoverDay(), G.HoverHour()}), (std::pair{0, 0}));
  // Arrow keys wrap within their own axis: left from hour 0 gives 23 on the same day, and up from
  // Monday gives Sunday.
  G.KeyDown(hkLeft);
  EXPECT_EQ(G.HoverHour(), 23);
  G.KeyDown(hkUp);
  EXPECT_EQ(G.HoverDay(), 6);
  // Home goes to hour 0 of the hovered day and does not change the day, so right then gives (6,
  // 1).
  G.KeyDown(hkHome);
  G.KeyDown(hkRight);
  EXPECT_EQ((std::pair{G.HoverDay(), G.HoverHour()}), (std::pair{6, 1}));
  G.SetStatus(6, 1, 1);
  G.KeyDown(hkSpace);
  EXPECT_EQ(G.GetStatus(6, 1), 2);
  EXPECT_EQ(G.InfoText(), "Sun 1:00 - 1:59\r\nUnmetered");
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(G.Modified());
  G.KeyDown(hkEnd);
  EXPECT_EQ(G.HoverHour(), 23);
}

TEST_F(HourDisplayTest, CellsAndStatusesOutsideTheGridAreConsistencyFailures) {
  EXPECT_THROW(G.GetStatus(7, 0), EAssertionFailed);
  EXPECT_THROW(G.GetStatus(0, -1), EAssertionFailed);
  EXPECT_THROW(G.SetStatus(0, 24, 0), EAssertionFailed);
  EXPECT_THROW(G.SetStatus(0, 0, 3), EAssertionFailed);
  EXPECT_THROW(G.GetCellRect(-1, 0), EAssertionFailed);
  EXPECT_THROW(G.NextStatus(3), EAssertionFailed);
}
