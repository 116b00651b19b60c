// The page control, the hot-key edit and the colour list as the settings window uses them.
#include <windows.h>

#include <gtest/gtest.h>

#include "ui/ColorBoxColors.h"
#include "ui/HighDPI.h"
#include "ui/ShortCut.h"
#include "ui/win32/Application.h"
#include "ui/win32/ColorBox.h"
#include "ui/win32/HotKeyEdit.h"
#include "ui/win32/PageControl.h"
#include "ControlTestHost.h"

namespace {

// Host is a member and so is constructed before SetUp runs; the tests create their controls after
// both.
class SettingsControlsWin32 : public ::testing::Test {
protected:
  void SetUp() override { Application().Initialize(); }
  TControlTestHost Host{L"controls", 500, 400};
};

// A window class of our own, whose procedure hands notifications to the controls.
LRESULT CALLBACK ReflectingProc(HWND W, UINT M, WPARAM P, LPARAM L) {
  // Common controls report to their parent, so the parent has to pass the message back for a
  // control's own handlers to run. R is the answer only when ReflectToControl returns true; other
  // messages get the default handling.
  LRESULT R = 0;
  if (ReflectToControl(W, M, P, L, R)) return R;
  return DefWindowProcW(W, M, P, L);
}

HWND MakeReflectingParent() {
  // A class name can be registered only once in a process, while each call makes a new window,
  // which the caller destroys.
  static bool Registered = false;
  if (!Registered) {
    WNDCLASSW C{};
    C.lpfnWndProc = ReflectingProc;
    C.hInstance = GetModuleHandleW(nullptr);
    C.lpszClassName = L"TReflectingParent";
    RegisterClassW(&C);
    Registered = true;
  }
  return CreateWindowExW(0, L"TReflectingParent", L"", WS_OVERLAPPEDWINDOW, 0, 0, 500, 400, nullptr, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

TEST_F(SettingsControlsWin32, OnlyTheActivePageShowsAndAUserChoiceIsReported) {
  const HWND Parent = MakeReflectingParent();
  ShowWindow(Parent, SW_SHOW);
  TPageControl Pages;
  Pages.Create(Parent, 8, 8, 400, 300);
  TPanel& A = Pages.AddPage("A");
  TPanel& B = Pages.AddPage("B");
  int Changes = 0;
  Pages.OnChange = [&] { ++Changes; };
  EXPECT_EQ(Pages.ActivePageIndex(), 0);
  EXPECT_TRUE(A.Visible());
  EXPECT_FALSE(B.Visible());
  // The page fills the tab control's display area, below the tabs however tall their font makes them.
  RECT Display, Page;
  GetClientRect(Pages.Handle(), &Display);
  SendMessageW(Pages.Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&Display));
  MapWindowPoints(Pages.Handle(), nullptr, reinterpret_cast<POINT*>(&Display), 2);
  GetWindowRect(B.Handle(), &Page);
  EXPECT_EQ(Page.left, Display.left);
  EXPECT_EQ(Page.top, Display.top);
  EXPECT_EQ(Page.right, Display.right);
  EXPECT_EQ(Page.bottom, Display.bottom);
  EXPECT_NEAR(ScaleByDPI(Pages.PageHeight()), Page.bottom - Page.top, 1);

  Pages.SetActivePageIndex(1);
  EXPECT_EQ(Changes, 0);
  EXPECT_FALSE(A.Visible());
  EXPECT_TRUE(B.Visible());

  // The user's click on the first tab.
  SendMessageW(Pages.Handle(), TCM_SETCURSEL, 0, 0);
  NMHDR N{Pages.Handle(), static_cast<UINT_PTR>(GetDlgCtrlID(Pages.Handle())), static_cast<UINT>(TCN_SELCHANGE)};
  SendMessageW(Parent, WM_NOTIFY, N.idFrom, reinterpret_cast<LPARAM>(&N));
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(A.Visible());
  EXPECT_FALSE(B.Visible());
  DestroyWindow(Parent);
}

// The tab control's own paint of everything into a bitmap, against what its window shows after a
// full repaint, which paints only around the page: the tabs and the edges must be the same.
TEST_F(SettingsControlsWin32, AFullRepaintAroundThePageDrawsTheTabsAndEdgesAsTheControlDoes) {
  const HWND Parent = MakeReflectingParent();
  ShowWindow(Parent, SW_SHOW);
  TPageControl Pages;
  Pages.Create(Parent, 8, 8, 400, 300);
  Pages.AddPage("Main");
  TPanel& Second = Pages.AddPage("Second page");
  Pages.SetActivePageIndex(1);
  RECT Client, Page;
  GetClientRect(Pages.Handle(), &Client);
  GetWindowRect(Second.Handle(), &Page);
  MapWindowPoints(nullptr, Pages.Handle(), reinterpret_cast<POINT*>(&Page), 2);
  InvalidateRect(Pages.Handle(), nullptr, TRUE);
  UpdateWindow(Pages.Handle());

  TDIBBitmap Shown, Whole;
  for (TDIBBitmap* B : {&Shown, &Whole}) B->SetSize(Client.right, Client.bottom);
  const HDC DC = GetDC(Pages.Handle());
  BitBlt(Shown.DC(), 0, 0, Client.right, Client.bottom, DC, 0, 0, SRCCOPY);
  ReleaseDC(Pages.Handle(), DC);
  SendMessageW(Pages.Handle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(Whole.DC()), 0);
  SendMessageW(Pages.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(Whole.DC()), PRF_CLIENT);
  int Differ = 0, Outside = 0;
  for (int Y = 0; Y < Client.bottom; ++Y)
    for (int X = 0; X < Client.right; ++X)
      if (!PtInRect(&Page, POINT{X, Y})) ++Outside, Differ += Shown.PixelColor(X, Y) != Whole.PixelColor(X, Y);
  EXPECT_GT(Outside, 0);
  EXPECT_EQ(Differ, 0);
  DestroyWindow(Parent);
}

TEST_F(SettingsControlsWin32, HotKeyEditKeepsTheShortCutItIsGiven) {
  THotKeyEdit E;
  E.Create(Host.Handle(), 8, 8, 120);
  // Zero takes the same round trip as the real combinations, so an edit with no shortcut must read
  // back as 0.
  for (uint16_t S : {uint16_t(0), uint16_t(scCtrl | scAlt | 'G'), uint16_t(scShift | 0x7B)}) {
    E.SetShortCut(S);
    EXPECT_EQ(E.ShortCut(), S);
  }
}

TEST_F(SettingsControlsWin32, AHintIsSetChangedAndTakenAway) {
  THotKeyEdit A, B;
  A.Create(Host.Handle(), 8, 8, 120);
  B.Create(Host.Handle(), 8, 40, 120);
  EXPECT_EQ(A.Hint(), "");
  A.SetHint("Ctrl+Alt+G");
  B.SetHint("Shift+F12");
  EXPECT_EQ(A.Hint(), "Ctrl+Alt+G");
  // A second hint replaces the first one, and the checks on B show that each control keeps its
  // own.
  A.SetHint("Alt+U");
  EXPECT_EQ(A.Hint(), "Alt+U");
  EXPECT_EQ(B.Hint(), "Shift+F12");
  A.SetHint("");
  EXPECT_EQ(A.Hint(), "");
  EXPECT_EQ(B.Hint(), "Shift+F12");
}

// The colour box's swatch drawn into a bitmap: the frame pixel and the fill.
struct TDrawn {
  TColor Frame, Fill;
};
// Calls DrawItem directly with a hand-made DRAWITEMSTRUCT, so the box needs neither to be open nor
// on screen. Pixel (1, 1) lies on the swatch's frame and (20, 8) in the middle of its fill.
TDrawn DrawEntry(TColorBox& Box, int Index, bool Selected) {
  TDIBBitmap Image;
  Image.SetSize(40, 16);
  DRAWITEMSTRUCT D{};
  D.CtlType = ODT_COMBOBOX;
  D.itemID = static_cast<UINT>(Index);
  D.itemState = Selected ? ODS_SELECTED : 0;
  D.hwndItem = Box.Handle();
  D.hDC = Image.DC();
  D.rcItem = {0, 0, 40, 16};
  Box.DrawItem(D);
  return {GetPixel(Image.DC(), 1, 1), GetPixel(Image.DC(), 20, 8)};
}

// Gives the first entry of that colour, or -1 if there is none.
int IndexOf(const TColorBox& Box, TColor C) {
  for (int I = 0; I < Box.Count(); ++I)
    if (Box.Colors(I) == C) return I;
  return -1;
}

TEST_F(SettingsControlsWin32, ColourBoxDrawsSwatchesFramedOnlyWhenLight) {
  TColorBox Box;
  Box.Create(Host.Handle(), 8, 8, 120);
  // The entries are the two lists together, with nothing left out, so a colour found in both would
  // appear twice.
  ASSERT_EQ(Box.Count(), static_cast<int>(ColorBoxPalette().size() + StandardAndExtendedColors().size()));
  const int White = IndexOf(Box, clWhite), DarkRed = IndexOf(Box, 0x00008B);
  ASSERT_GE(White, 0);
  ASSERT_GE(DarkRed, 0);
  EXPECT_EQ(DrawEntry(Box, White, false).Frame, clBlack);
  const TDrawn Dark = DrawEntry(Box, DarkRed, false);
  EXPECT_EQ(Dark.Frame, 0x00008Bu);  // no visible frame
  EXPECT_EQ(Dark.Fill, 0x00008Bu);
  // On a selected entry even a dark swatch gets a frame, in the window colour.
  EXPECT_EQ(DrawEntry(Box, DarkRed, true).Frame, SystemColor(COLOR_WINDOW));

  // Selecting by colour finds the first entry; a colour of its own is added once and reused.
  Box.SetSelected(0x00008B);
  EXPECT_EQ(Box.ItemIndex(), DarkRed);
  const int Count = Box.Count();
  Box.SetSelected(0x010203);
  Box.SetSelected(0x040506);
  // The first unknown colour adds an entry and the second overwrites that same entry, so the count
  // grows by one, not two.
  EXPECT_EQ(Box.Count(), Count + 1);
  EXPECT_EQ(Box.Selected(), 0x040506u);
}

}  // namespace
