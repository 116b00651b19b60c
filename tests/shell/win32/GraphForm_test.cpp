// The graph window made for real in this process, fed with samples.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "platform/Locale.h"
#include "platform/Screen.h"
#include "shell/win32/GraphForm.h"
#include "ui/win32/Application.h"

#include "../../ui/win32/TextInk.h"

namespace {

// Builds a real graph window over a simulated screen and checks its styles, bounds, fading,
// scrolling and painting. SetUp installs default settings, a fixed locale and one 1024 by 768
// monitor; a test then adjusts the global settings and calls Make, which creates the window from
// them. Settings changed after Make reach the window through ApplySettings or a setter.
// Time-dependent behaviour is either stepped directly through TimerTimer or left to run in Pump,
// which returns as soon as its condition holds.
class GraphFormWin32 : public ::testing::Test {
protected:
  void SetUp() override {
    Application().Initialize();
    SetLocale(&Locale);
    SetScreenInfo(&Monitor);
    ResetSettingsToDefaults();
    GraphBounds = {100, 120, 290, 114};
  }
  void TearDown() override {
    // The window goes first, while the locale and screen information it was created with are still
    // installed. Those two are members of this fixture, so the global pointers to them are cleared
    // before it is destroyed.
    Form.reset();
    ResetSettingsToDefaults();
    SetScreenInfo(nullptr);
    SetLocale(nullptr);
  }
  TGraphForm& Make() {
    Form = std::make_unique<TGraphForm>();
    Form->Create();
    return *Form;
  }
  // Runs the message loop for a while, or until Done holds.
  bool Pump(DWORD Ms, const std::function<bool()>& Done = [] { return false; }) {
    const ULONGLONG End = GetTickCount64() + Ms;
    // The empty handler is enough: the timer's messages keep arriving, so a HandleMessage that
    // waits for one soon returns and lets the loop check Done and the deadline again.
    TTimer Wake;
    Wake.SetInterval(10);
    Wake.OnTimer = [] {};
    while (GetTickCount64() < End)
      if (Done()) return true;
      else Application().HandleMessage();
    // Asked once more after the deadline, so a condition met by the last message handled still
    // counts. With the default Done the result is false and Pump is just a delay.
    return Done();
  }
  LONG_PTR ExStyle() const { return GetWindowLongPtrW(Form->Handle(), GWL_EXSTYLE); }
  RECT Bounds() const {
    RECT R;
    GetWindowRect(Form->Handle(), &R);
    return R;
  }

  TFixedLocale Locale;
  TScreenInfo Monitor{1024, 768, {{0, 0, 1024, 768}}};
  std::unique_ptr<TGraphForm> Form;
};

}  // namespace

TEST_F(GraphFormWin32, AHiddenToolWindowOfItsOwnAtTheSavedBoundsBroughtBackOnScreen) {
  GraphBounds = {5000, 200, 300, 120};
  TGraphForm& F = Make();
  EXPECT_FALSE(F.Visible());
  EXPECT_EQ(GetWindow(F.Handle(), GW_OWNER), nullptr);
  EXPECT_TRUE(ExStyle() & WS_EX_TOOLWINDOW);
  const RECT R = Bounds();
  EXPECT_EQ(R.left, 512 - 150);  // off every monitor: centred, the top kept
  EXPECT_EQ(R.top, 200);
  EXPECT_EQ(R.right - R.left, 300);
  EXPECT_EQ(R.bottom - R.top, 120);
  // The corrected position is written back to the setting: 1024 / 2 - 300 / 2 = 362 replaces 5000.
  EXPECT_EQ(GraphBounds.Left, 362);
}

TEST_F(GraphFormWin32, TheFaceDragsTheWindowAndARightClickOpensTheTrayMenuAlone) {
  TGraphForm& F = Make();
  POINT Asked{-1, -1};
  F.OnPopupMenu = [&](int X, int Y) { Asked = {X, Y}; };
  F.Show();
  const RECT R = Bounds();
  const POINT Middle{(R.left + R.right) / 2, (R.top + R.bottom) / 2};
  // HTCAPTION makes Windows drag the window by its face. It also turns a right press there into a
  // non-client message with screen coordinates, which is why the next message is WM_NCRBUTTONDOWN.
  EXPECT_EQ(SendMessageW(F.Handle(), WM_NCHITTEST, 0, MAKELPARAM(Middle.x, Middle.y)), HTCAPTION);
  // Were the system's handling run, it would wait here for the button's release.
  SendMessageW(F.Handle(), WM_NCRBUTTONDOWN, HTCAPTION, MAKELPARAM(Middle.x, Middle.y));
  EXPECT_EQ(Asked.x, Middle.x);
  EXPECT_EQ(Asked.y, Middle.y);
}

TEST_F(GraphFormWin32, OpacityAndClickThroughAreWindowStylesAndTheKeypadStepsTheOpacity) {
  TGraphForm& F = Make();
  F.SetOpacity(127);
  EXPECT_TRUE(ExStyle() & WS_EX_LAYERED);
  BYTE Alpha = 0;
  DWORD Flags = 0;
  // This call fails until the layered attributes have been set, and Alpha would then stay 0, so
  // the test stops here on failure.
  ASSERT_TRUE(GetLayeredWindowAttributes(F.Handle(), nullptr, &Alpha, &Flags));
  EXPECT_EQ(Alpha, 127);
  F.SetClickThrough(true);
  EXPECT_TRUE(ExStyle() & WS_EX_TRANSPARENT);
  F.SetClickThrough(false);
  EXPECT_FALSE(ExStyle() & WS_EX_TRANSPARENT);

  // The keys step the percentage in the setting, not the alpha of 127 set above. From 95 a step of
  // 10 is capped at 100, giving 255; the next step down gives 90, and 255 * 90 / 100 = 229.5 is
  // cut to 229.
  TransparentValue = 95;
  F.FormKeyDown(VK_ADD);
  EXPECT_EQ(TransparentValue, 100);
  EXPECT_EQ(F.StoredAlpha(), 255);
  EXPECT_EQ(F.AlphaBlendValue(), 255);
  F.FormKeyDown(VK_SUBTRACT);
  EXPECT_EQ(TransparentValue, 90);
  EXPECT_EQ(F.StoredAlpha(), 229);

  F.DisableOpacity();
  EXPECT_FALSE(ExStyle() & WS_EX_LAYERED);
  F.FormKeyDown(VK_SUBTRACT);  // nothing while the window is opaque
  EXPECT_EQ(TransparentValue, 90);
}

TEST_F(GraphFormWin32, SettingsChooseTheFrame) {
  TGraphForm& F = Make();
  auto Style = [&] { return GetWindowLongPtrW(F.Handle(), GWL_STYLE); };
  // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a plain
  // truth test would also pass with only one of them set.
  EXPECT_EQ(Style() & WS_CAPTION, WS_CAPTION);
  FramelessWindowGraph = true;
  F.ApplySettings();
  EXPECT_EQ(Style() & (WS_CAPTION | WS_THICKFRAME), 0);
  FramelessWindowGraph = false;
  EnableCaption = false;
  F.ApplySettings();
  // Only the dialog-frame half of WS_CAPTION remains, so there is no title bar, while
  // WS_THICKFRAME keeps the window resizable.
  EXPECT_EQ(Style() & WS_CAPTION, WS_DLGFRAME);
  EXPECT_TRUE(Style() & WS_THICKFRAME);
  // Click-through only with translucency.
  EnableClickThrough = true;
  F.ApplySettings();
  EXPECT_FALSE(F.ClickThrough());
  EnableTransparent = true;
  StayOnTop = true;
  F.ApplySettings();
  EXPECT_TRUE(F.ClickThrough());
  EXPECT_TRUE(F.AlphaBlend());
  EXPECT_EQ(F.StoredAlpha(), 127);
  EXPECT_TRUE(ExStyle() & WS_EX_TOPMOST);
}

TEST_F(GraphFormWin32, KeysScrollTowardTheOlderSide) {
  TGraphForm& F = Make();
  // Enough samples that a page of 60 has older history to scroll into.
  for (int I = 0; I < 300; ++I) F.AddSample(I, I);
  F.FormKeyDown(VK_PRIOR);
  EXPECT_EQ(F.Histogram().HistoryOffset(), 60);
  F.FormKeyDown(VK_RIGHT);
  EXPECT_EQ(F.Histogram().HistoryOffset(), 50);
  F.Histogram().SetLeftToRight(true);
  // A page of 60 from offset 50 stops at 0 instead of reaching -10.
  F.FormKeyDown(VK_PRIOR);  // now toward the newest
  EXPECT_EQ(F.Histogram().HistoryOffset(), 0);
  F.FormKeyDown(VK_RIGHT);
  EXPECT_EQ(F.Histogram().HistoryOffset(), 10);
}

TEST_F(GraphFormWin32, AClickThroughWindowFadesUnderTheMouseWithoutHoldingUpItsThread) {
  TGraphForm& F = Make();
  bool Over = true;
  // Replaces the check of the real pointer, so the result does not depend on where the mouse
  // happens to be.
  F.IsMouseOver = [&] { return Over; };
  F.Show();
  F.SetOpacity(127);
  F.SetClickThrough(true);
  F.TimerTimer();
  // The first step is 127 - 104 = 23, a fifth of the 115 between the stored opacity and the lowest
  // value, 12. The remaining steps need the message loop, hence the Pump that follows.
  EXPECT_EQ(F.AlphaBlendValue(), 104);  // the first step at once
  EXPECT_TRUE(Pump(2000, [&] { return F.AlphaBlendValue() == 12; }));
  F.TimerTimer();
  EXPECT_EQ(F.AlphaBlendValue(), 13);
  Over = false;
  F.TimerTimer();
  EXPECT_TRUE(Pump(2000, [&] { return F.AlphaBlendValue() >= 127; }));
  Over = true;
  F.TimerTimer();
  F.SetClickThrough(false);  // fading ends and the stored opacity comes back
  F.TimerTimer();
  EXPECT_EQ(F.AlphaBlendValue(), 127);
  // Time for a leftover fade step to show itself: the opacity must still be 127 afterwards.
  Pump(300);
  EXPECT_EQ(F.AlphaBlendValue(), 127);
}

TEST_F(GraphFormWin32, TheFadeCheckRunsOnlyWhileAShownWindowIsTranslucent) {
  TGraphForm& F = Make();
  F.SetOpacity(127);
  // Translucency alone does not start the timer; the window must be shown too. The rest of the
  // test takes away and restores one condition at a time.
  EXPECT_FALSE(F.Timer.Enabled());  // created hidden
  F.Show();
  EXPECT_TRUE(F.Timer.Enabled());
  F.DisableOpacity();
  EXPECT_FALSE(F.Timer.Enabled());
  F.SetOpacity(200);
  EXPECT_TRUE(F.Timer.Enabled());
  F.Close();
  EXPECT_FALSE(F.Timer.Enabled());
  F.ShowFromNotification();
  EXPECT_TRUE(F.Timer.Enabled());
  F.HideFromNotification();
  EXPECT_FALSE(F.Timer.Enabled());
}

TEST_F(GraphFormWin32, CloseOnlyHidesSavesTheBoundsAndTellsTheMainWindow) {
  TGraphForm& F = Make();
  int Closed = 0;
  F.OnClosed = [&] { ++Closed; };
  F.Show();
  EXPECT_TRUE(F.Shown());
  // Moved behind the form's back, so Close has to read the bounds from the window itself to save
  // them.
  SetWindowPos(F.Handle(), nullptr, 40, 50, 310, 130, SWP_NOZORDER | SWP_NOACTIVATE);
  F.Close();
  EXPECT_FALSE(F.Visible());
  EXPECT_FALSE(F.Shown());
  EXPECT_EQ(Closed, 1);
  EXPECT_EQ(GraphBounds.Left, 40);
  EXPECT_EQ(GraphBounds.Top, 50);
  EXPECT_EQ(GraphBounds.Width, 310);
  EXPECT_EQ(GraphBounds.Height, 130);
  // The window still exists after closing and can be shown again without being created anew.
  EXPECT_NE(F.Handle(), nullptr);
}

TEST_F(GraphFormWin32, ANotificationHidesOnlyTheWindowItBroughtUp) {
  TGraphForm& F = Make();
  F.ShowFromNotification();
  EXPECT_TRUE(F.Visible());
  EXPECT_TRUE(F.Shown());
  EXPECT_TRUE(F.ShownByNotification());
  F.HideFromNotification();
  EXPECT_FALSE(F.Visible());
  // An ordinary Show makes the window the user's own, so the following HideFromNotification leaves
  // it up.
  F.Show();
  F.HideFromNotification();
  EXPECT_TRUE(F.Visible());
  F.ShowFromNotification();  // already up: not the notification's
  EXPECT_FALSE(F.ShownByNotification());
}

TEST_F(GraphFormWin32, SamplesReachTheGraphAndTheBarsBesideTheSummary) {
  ColorBack = 0xFFFFFF;
  ColorDataIn = 0x0000FF;
  ColorDataOut = 0x00A000;
  // Flat fills let single pixels be compared with the exact colours set above.
  EnableGradient = false;
  GraphSummaryEnabled = true;
  AnimatedBars = true;
  TGraphForm& F = Make();
  // Both bars have a full scale of 100000, so the last sample, 100000 in and 50000 out, fills one
  // bar and half of the other.
  F.GetMaxInRate = [] { return uint64_t(100000); };
  F.GetMaxOutRate = [] { return uint64_t(100000); };
  F.SetInfoText("Today\r\nD: 12.5 MB\r\nU: 1.2 MB");
  F.Show();
  for (int I = 0; I < 120; ++I) F.AddSample(40000 + (I % 7) * 5000, 10000 + (I % 5) * 3000);
  F.AddSample(100000, 50000);
  // Each bar glides on its own pace.
  EXPECT_TRUE(Pump(3000, [&] {
    return F.BarPanel().InBar().Position() == 100000 && F.BarPanel().OutBar().Position() == 50000;
  }));

  TDIBBitmap Image;
  F.PaintClient(Image);
  ASSERT_FALSE(Image.Empty());
  const int W = Image.Width(), H = Image.Height();
  // Received bar full height, sent bar half; their places at the right edge.
  EXPECT_EQ(Image.PixelColor(W - 30 + 5, 2), 0x0000FFu);
  EXPECT_EQ(Image.PixelColor(W - 5, H - 3), 0x00A000u);
  // The same column as the check before, but near the top: above the half-height bar only the back
  // colour shows.
  EXPECT_EQ(Image.PixelColor(W - 5, 3), 0xFFFFFFu);
  // The summary at the left: its frame, then text somewhere inside.
  EXPECT_EQ(Image.PixelColor(0, H / 2), static_cast<TColor>(ColorDataFrame));
  // Which pixels the letters cover depends on the font, so a small area is searched for ink
  // instead of testing one fixed point.
  bool Text = false;
  for (int Y = 3; Y < 14 && !Text; ++Y)
    for (int X = 3; X < 40 && !Text; ++X)
      Text = IsTextInk(Image.PixelColor(X, Y), static_cast<TColor>(ColorDataText), static_cast<TColor>(ColorBack));
  EXPECT_TRUE(Text);
  Image.SaveToFile("graph-window.bmp");

  // A glide step of the bars draws the bars alone; a new sample draws everything. Hidden, the
  // window paints nothing of its own meanwhile.
  F.Hide();
  // Brings the image up to date first, so that only the bars' change is left for the next paint.
  F.PaintClient(Image);
  // A point in the graph, left of the bars, which take the right edge from about W - 30. The mark
  // put there survives a paint that redraws the bars alone and vanishes in a full one.
  const int GraphX = W - 40, GraphY = H / 2;
  const TColor Mark = 0x123456;
  Image.Canvas().FillRect({GraphX, GraphY, GraphX + 1, GraphY + 1}, Mark);
  F.BarPanel().SetInTarget(0);
  EXPECT_TRUE(Pump(3000, [&] { return F.BarPanel().InBar().Position() == 0; }));
  F.PaintClient(Image);
  EXPECT_EQ(Image.PixelColor(W - 30 + 5, 2), 0xFFFFFFu);
  EXPECT_EQ(Image.PixelColor(GraphX, GraphY), Mark);
  F.AddSample(100000, 50000);
  F.PaintClient(Image);
  EXPECT_NE(Image.PixelColor(GraphX, GraphY), Mark);
  // TRAFNIX_GRAPH_LOOK_MS keeps the window up for a screenshot.
  if (const char* Look = std::getenv("TRAFNIX_GRAPH_LOOK_MS")) Pump(static_cast<DWORD>(std::atoi(Look)));
}

TEST_F(GraphFormWin32, AStickyWindowSnapsToAScreenEdgeNearby) {
  // Turned off before the window is made, so the first move shows that 6 pixels from the edge is
  // kept without snapping.
  Sticky = false;
  TGraphForm& F = Make();
  SetWindowPos(F.Handle(), nullptr, 6, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Bounds().left, 6);
  F.SetSticky(true);
  // The same move as before, so the different result comes from SetSticky alone.
  SetWindowPos(F.Handle(), nullptr, 6, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Bounds().left, 0);
  // Tries both directions at once: the right edge is 8 pixels short of the screen's, the bottom
  // edge 4 pixels beyond it. Left goes from 726 to 734 and top from 658 back to 654.
  SetWindowPos(F.Handle(), nullptr, 1024 - 290 - 8, 768 - 114 + 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(Bounds().left, 1024 - 290);
  EXPECT_EQ(Bounds().top, 768 - 114);
}
