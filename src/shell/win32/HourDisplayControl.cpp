/*
 * Connects the hour grid's model to a real child window. Creation gives the model its paint area
 * and a way to invalidate parts of the window; WndProc then turns mouse, key, focus and size
 * messages into model calls, and painting reads the model's rectangles and statuses back. Both
 * sides work in client coordinates, so the model's paint rectangle has to follow the window's size
 * before cells are drawn or looked up.
 */
#include "shell/win32/HourDisplayControl.h"

#include <commdlg.h>
#include <windowsx.h>

#include "common/win32/ProcBinding.h"
#include "engine/SharedRoutines.h"

namespace {

const TFontSpec GridFont{"Tahoma", 7};

}  // namespace

THourDisplay::THourDisplay() {
  OnPickColor = [this](TColor& Color) { return PickColor(Color); };
}

void THourDisplay::Create(HWND Parent, const TRect& Bounds) {
  CreateWnd(Parent, Bounds);
  SetPaintRect(ClientRect());
  // Set after the window exists, as it needs the handle. Erasing is turned off because PaintTo
  // fills the whole client area itself; an erase first would flicker.
  OnInvalidateRect = [this](const TRect& R) {
    const RECT W = ToRECT(R);
    ::InvalidateRect(Handle(), &W, FALSE);
  };
}

bool THourDisplay::CellAtPoint(int X, int Y, int& Day, int& Hour) const {
  if (X == 0 && Y == 0) {
    POINT P{};
    GetCursorPos(&P);
    // GetCursorPos gives screen coordinates, while the model looks cells up in client coordinates.
    ScreenToClient(Handle(), &P);
    X = P.x;
    Y = P.y;
  }
  return TCustomHourDisplay::CellAtPoint(X, Y, Day, Hour);
}

void THourDisplay::PaintTo(TCanvas& Target) {
  const TRect Client = ClientRect();
  if (Client.Width() <= 0 || Client.Height() <= 0) return;
  SetPaintRect(Client);
  // The current hour is taken afresh at each paint, before CurrentDay and CurrentMark are read
  // below.
  UpdateCurrentCell(GetAdjustedNow());
  FImage.SetSize(Client.Width(), Client.Height());
  TCanvas& C = FImage.Canvas();
  const TColor Face = SystemColor(COLOR_BTNFACE);
  C.FillRect(Client, Face);
  C.SetFont(GridFont);
  C.SetTransparentText();
  C.SetTextColor(SystemColor(COLOR_BTNTEXT));
  for (int D = 0; D < Days; ++D) {
    TRect R = DayNameRect(D);
    C.DrawText(R, DayName(D), DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  for (int D = 0; D < Days; ++D)
    for (int H = 0; H < Hours; ++H) {
      const TRect R = GetCellRect(D, H);
      C.FillRect(R, StatusColor(GetStatus(D, H)));
      C.FrameRect(R, clBlack);
    }
  if (CurrentDay() >= 0) C.FillRect(CurrentMark(), clBlack);
  // The keyboard position shows only while this window has the focus, which is why WndProc
  // repaints on both focus messages.
  if (GetFocus() == Handle() && HoverDay() >= 0) {
    const TRect Cell = GetCellRect(HoverDay(), HoverHour());
    // Inset by 2 to stay clear of the cell's black frame: a cell from 10 to 22 gets a focus
    // rectangle from 12 to 20. DrawFocusRect inverts pixels, so it relies on the image having been
    // refilled above; drawn twice on the same pixels it would vanish.
    const RECT F = ToRECT({Cell.Left + 2, Cell.Top + 2, Cell.Right - 2, Cell.Bottom - 2});
    DrawFocusRect(FImage.DC(), &F);
  }
  RememberLegend();
  for (int I = 0; I < StatusCount; ++I) {
    const TRect S = LegendSwatch(I);
    C.FillRect(S, StatusColor(static_cast<uint8_t>(I)));
    C.FrameRect(S, clBlack);
    TRect T = LegendTextRect(I);
    C.DrawText(T, StatusName(static_cast<uint8_t>(I)), DT_LEFT | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  }
  TRect Info = InfoArea();
  C.FillRect(Info, Face);
  C.DrawText(Info, InfoText(), DT_LEFT | DT_TOP | DT_WORDBREAK | DT_NOPREFIX);
  Target.Draw(Client.Left, Client.Top, FImage);
}

bool THourDisplay::PickColor(TColor& Color) {
  // Static, so the custom colours the user mixes are still there when the dialogue is opened again
  // during this run.
  static COLORREF Custom[16] = {};
  CHOOSECOLORW CC{};
  CC.lStructSize = sizeof CC;
  CC.hwndOwner = Handle();
  CC.rgbResult = ColorToRGB(Color);
  CC.lpCustColors = Custom;
  CC.Flags = CC_FULLOPEN | CC_ANYCOLOR | CC_RGBINIT;
  static const auto Choose = SystemProc<decltype(&ChooseColorW)>(L"comdlg32.dll", "ChooseColorW");
  // False covers cancel as well as a dialogue that failed to open; Color is then left as it was.
  if (!Choose(&CC)) return false;
  Color = CC.rgbResult;
  return true;
}

void THourDisplay::DoubleClick(int X, int Y) {
  const int Status = LegendAt(X, Y);
  // A double click outside the legend ends here; its effect on a cell came from MouseDown.
  if (Status < 0) return;
  TColor Color = StatusColor(static_cast<uint8_t>(Status));
  // Repainted after OK and cancel alike; the settings take the colour at the next OK or Apply.
  if (OnPickColor && OnPickColor(Color)) SetStatusColor(static_cast<uint8_t>(Status), Color);
  Invalidate();
}

LRESULT THourDisplay::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // The signed macros matter during a drag: with the mouse captured, positions left of or above
  // the window are negative.
  const int X = GET_X_LPARAM(LParam), Y = GET_Y_LPARAM(LParam);
  switch (Msg) {
    case WM_SIZE:
      SetPaintRect(ClientRect());
      Invalidate();
      return 0;
    case WM_GETDLGCODE:
      // Inside a dialog the arrow keys would otherwise move the focus to another control and never
      // reach WM_KEYDOWN here.
      return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      Invalidate();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The second press of a double click is a press too: two quick clicks on a cell move it on twice.
      SetFocus(Handle());
      // Capture keeps the moves and the release coming here when a drag leaves the window.
      SetCapture(Handle());
      MouseDown(Msg != WM_RBUTTONDOWN, X, Y);
      if (Msg == WM_LBUTTONDBLCLK) DoubleClick(X, Y);
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(X, Y);
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      MouseUp();
      // ReleaseCapture sends WM_CAPTURECHANGED at once, so MouseUp runs a second time for the same
      // release and must tolerate that.
      if (GetCapture() == Handle()) ReleaseCapture();
      return 0;
    // Also arrives when another window takes the capture; no button release may follow, so the
    // drag ends here.
    case WM_CAPTURECHANGED:
      MouseUp();
      return 0;
    case WM_KEYDOWN: {
      static constexpr std::pair<WPARAM, THourDisplayKey> Keys[] = {
          {VK_LEFT, hkLeft}, {VK_RIGHT, hkRight}, {VK_UP, hkUp},       {VK_DOWN, hkDown},
          {VK_HOME, hkHome}, {VK_END, hkEnd},     {VK_SPACE, hkSpace}};
      for (const auto& [VirtualKey, Key] : Keys)
        if (WParam == VirtualKey) {
          KeyDown(Key);
          return 0;
        }
      break;
    }
  }
  return TWinControl::WndProc(Msg, WParam, LParam);
}
