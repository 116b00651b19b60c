/*
 * Checks a wizard button bar that steps through a three-page notebook: its events, captions,
 * button positions and painted line. The fixture creates a new form for each test, with both
 * controls built in FormCreate but left unconnected until a test calls SetNoteBook. The stepping
 * test carries the current page and the event list from one check to the next, so its calls cannot
 * be reordered.
 */
#include "ui/win32/WizardBar.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/HighDPI.h"
#include "ui/win32/Application.h"
#include "ui/win32/Forms.h"

namespace {

class TBarForm : public TForm {
public:
  TNotebook Book;
  TWizardBar Bar;

protected:
  void FormCreate() override {
    SetClientSize(464, 320);
    // The notebook takes 270 of the 320 height, leaving 50 for the bar, which is 44 high before
    // scaling.
    Book.Create(Handle(), 0, 0, 464, 270);
    for (const char* Name : {"ONE", "TWO", "THREE"}) Book.AddPage(Name);
    Bar.Create(Handle());
  }
};

RECT BoundsIn(HWND Wnd, HWND Parent) {
  RECT R;
  GetWindowRect(Wnd, &R);
  // A RECT is passed as two points, which converts both corners from screen to Parent coordinates
  // in one call.
  MapWindowPoints(nullptr, Parent, reinterpret_cast<POINT*>(&R), 2);
  return R;
}

class WizardBarTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application().Initialize();
    F.Create();
  }
  TBarForm F;
};

TEST_F(WizardBarTest, StepsThroughTheNotebookAndReportsEachStep) {
  TWizardBar& B = F.Bar;
  // Without a notebook nothing steps and the bar is ready.
  EXPECT_FALSE(B.BackButton.Enabled());
  EXPECT_FALSE(B.NextButton.Enabled());
  EXPECT_EQ(B.EndButton.Text(), "&Finish");

  std::vector<std::string> Events;
  B.OnPageChanging = [&](TWizDirection D, int& Page) { Events.push_back((D == WzdNext ? "next to " : "back to ") + std::to_string(Page)); };
  B.OnNextClick = [&] { Events.push_back("next click"); };
  B.OnBackClick = [&] { Events.push_back("back click"); };
  B.OnPageChange = [&] { Events.push_back("changed " + B.PageName()); };
  // The handlers are already attached, yet the expected list starts with "back to 0": connecting
  // the notebook reports no step.
  B.SetNoteBook(&F.Book);
  EXPECT_EQ(B.PageName(), "ONE");
  EXPECT_FALSE(B.BackButton.Enabled());
  EXPECT_TRUE(B.NextButton.Enabled());
  EXPECT_EQ(B.EndButton.Text(), "&Cancel");

  // The step is clamped to page 0 but still reports its three events, in the order changing,
  // click, changed.
  B.BackClick();  // never below the first page
  EXPECT_EQ(F.Book.PageIndex(), 0);
  B.NextClick();
  B.NextClick();
  EXPECT_EQ(F.Book.PageIndex(), 2);
  EXPECT_TRUE(B.Ready());
  EXPECT_FALSE(B.NextButton.Enabled());
  EXPECT_EQ(B.EndButton.Text(), "&Finish");
  // Child windows of a hidden form do not count as visible, hence the alternative.
  EXPECT_TRUE(F.Book.Page(2).Visible() || !IsWindowVisible(F.Handle()));
  EXPECT_FALSE(IsWindowVisible(F.Book.Page(0).Handle()) && IsWindowVisible(F.Book.Page(2).Handle()));
  B.NextClick();  // nor beyond the last
  EXPECT_EQ(F.Book.PageIndex(), 2);
  EXPECT_EQ(Events, (std::vector<std::string>{"back to 0", "back click", "changed ONE", "next to 1", "next click",
                                               "changed TWO", "next to 2", "next click", "changed THREE", "next to 2",
                                               "next click", "changed THREE"}));

  // The handler may send the step elsewhere.
  B.OnPageChanging = [](TWizDirection, int& Page) { Page = 0; };
  // From page 2 the proposed target would be 1; the handler overrides it with 0.
  B.BackClick();
  EXPECT_EQ(B.PageName(), "ONE");
  EXPECT_FALSE(B.Ready());

  // Captions: the end button shows the one that fits the page; the ready one waits for the last page.
  B.SetReadyCaption("Done");
  B.SetAbortCaption("Stop");
  EXPECT_EQ(B.EndButton.Text(), "Stop");
  B.SetNextCaption("Forward");
  EXPECT_EQ(B.NextButton.Text(), "Forward");
}

TEST_F(WizardBarTest, LayoutAndEtchedLine) {
  TWizardBar& B = F.Bar;
  const TRect C = B.ClientRect();
  EXPECT_EQ(C.Height(), ScaleByDPI(44));
  // Distances from the bar's right edge to each button's left edge. With a width of 75, Back ends
  // at 243 - 75 = 168, exactly where Next begins, and End stops 8 short of the edge.
  const std::pair<TButton*, int> Lefts[] = {{&B.HelpButton, 327}, {&B.BackButton, 243}, {&B.NextButton, 168}, {&B.EndButton, 83}};
  for (const auto& [Button, Offset] : Lefts) {
    const RECT R = BoundsIn(Button->Handle(), B.Handle());
    EXPECT_EQ(R.left, C.Width() - ScaleByDPI(Offset));
    EXPECT_EQ(R.top, C.Height() - ScaleByDPI(31));
    EXPECT_EQ(R.right - R.left, ScaleByDPI(75));
  }
  B.SetEnableHelp(false);
  F.Show();
  EXPECT_FALSE(B.HelpButton.Visible());
  EXPECT_TRUE(B.EndButton.Visible());

  TDIBBitmap Shot;
  Shot.SetSize(C.Width(), C.Height());
  // Painting into a bitmap makes the pixels readable whatever covers the window on screen.
  B.PaintTo(Shot.Canvas());
  // Unscaled, the height of 44 puts the shadow in row 1 and the highlight directly below it in row
  // 2.
  const int Shadow = C.Height() - ScaleByDPI(43), Light = C.Height() - ScaleByDPI(42);
  EXPECT_EQ(Shot.PixelColor(ScaleByDPI(9), Shadow), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Shot.PixelColor(C.Width() / 2, Light), GetSysColor(COLOR_BTNHIGHLIGHT));
  // The line covers x from 9 up to, but not including, width - 9, both scaled; the pixels just
  // outside keep the face colour.
  EXPECT_EQ(Shot.PixelColor(ScaleByDPI(9) - 1, Shadow), GetSysColor(COLOR_BTNFACE));  // the line's ends
  EXPECT_EQ(Shot.PixelColor(C.Width() - ScaleByDPI(9), Shadow), GetSysColor(COLOR_BTNFACE));
}

}  // namespace
