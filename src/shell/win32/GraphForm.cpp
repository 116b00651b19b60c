#include "shell/win32/GraphForm.h"

#include <windowsx.h>

#include "common/Barrier.h"
#include "engine/Settings.h"
#include "engine/SettingsLists.h"
#include "platform/Screen.h"
#include "shell/GraphWindowRules.h"

namespace {
constexpr int InfoPanelWidth = 100, BarPanelWidth = 30;
constexpr int SnapDistance = 10;
// Must hold every style bit StylesOf can return: SetFrame clears these before it sets the new
// ones, and a bit missing here would survive a change of frame.
constexpr DWORD FrameStyles = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_DLGFRAME | WS_BORDER;

DWORD StylesOf(TGraphFrame Frame) {
  switch (Frame) {
    case gfFrameless: return 0;
    case gfCaption: return WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together; leaving out WS_BORDER gives a frame
    // without a title bar.
    case gfThinFrame: return WS_DLGFRAME | WS_THICKFRAME;
  }
  return 0;
}
}  // namespace

TGraphForm::TGraphForm() : FBarPanel(std::make_unique<TBarPanel>()) {
  Timer.SetInterval(500);
  // It only fades a shown, translucent window: a hidden graph costs no wake-ups.
  Timer.SetEnabled(false);
  Timer.OnTimer = [this] { TimerTimer(); };
  FFadeTimer.SetInterval(100);
  FFadeTimer.SetEnabled(false);
  FFadeTimer.OnTimer = [this] { FadeStep(); };
  IsMouseOver = [this] {
    POINT P;
    RECT R;
    return Handle() && GetCursorPos(&P) && GetWindowRect(Handle(), &R) && PtInRect(&R, P);
  };
}

TGraphForm::~TGraphForm() {
  // These callbacks capture this; they are cleared first so that none can reach the form while its
  // members are being destroyed.
  Timer.OnTimer = nullptr;
  FFadeTimer.OnTimer = nullptr;
  FHistogram.OnInvalidate = nullptr;
  FInfoPanel.OnInvalidate = nullptr;
  FBarPanel->OnInvalidate = nullptr;
}

void TGraphForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  Params.ClassName = L"TGraphForm";
  Params.Caption = L"Trafnix";
  Params.Style = WS_POPUP | StylesOf(gfCaption);
  // A tool window has no button on the taskbar and does not appear in the Alt+Tab list.
  Params.ExStyle = WS_EX_TOOLWINDOW;
  // A top-level window of its own, never owned by the main window.
  Params.WndParent = nullptr;
  RECT R{0, 0, 280, 88};
  // Grows the wanted client area of 280 x 88 by the frame. With 8 pixels at each side, left
  // becomes -8 and right 288, so the width is 296.
  AdjustWindowRectEx(&R, Params.Style, FALSE, Params.ExStyle);
  Params.Width = R.right - R.left;
  Params.Height = R.bottom - R.top;
}

void TGraphForm::FormCreate() {
  FHistogram.OnInvalidate = [this] { InvalidateAll(); };
  FInfoPanel.OnInvalidate = [this] { InvalidateAll(); };
  FBarPanel->OnInvalidate = [this] {
    if (!Handle() || !FBarPanel->Visible()) return;
    // The bars repaint just the place the last PaintClient gave them, sparing the graph a redraw.
    const RECT R = ToRECT(FBarsRect);
    InvalidateRect(Handle(), &R, FALSE);
  };
  SetHistogramUnits(FHistogram);
  ApplyHistogramSettings(FHistogram);
  FInfoPanel.SetWidth(InfoPanelWidth);
  FBarPanel->CreateBars(BarPanelWidth, 88);
  // Everything else the settings say, so the window is whole before its first showing.
  ApplySettings();
  RestoreBounds();
}

void TGraphForm::ApplySettings() {
  SetHistogramUnits(FHistogram);
  ApplyHistogramSettings(FHistogram);
  const TColor Back = static_cast<TColor>(ColorBack), Grad = static_cast<TColor>(GradientColor);
  FInfoPanel.SetColors(Back, static_cast<TColor>(ColorDataText), static_cast<TColor>(ColorDataFrame), Grad,
                       EnableGradient);
  FBarPanel->SetBackColor(Back);
  FBarPanel->SetGradColor(Grad);
  FBarPanel->SetGradient(EnableGradient);
  FBarPanel->SetInColor(static_cast<TColor>(ColorDataIn));
  FBarPanel->SetOutColor(static_cast<TColor>(ColorDataOut));
  ApplyAppearance(GraphAppearance());
}

void TGraphForm::ApplyAppearance(const TGraphAppearance& A) {
  SetStayOnTop(A.StayOnTop);
  SetFrame(A.Frame);
  if (A.Opacity) SetOpacity(*A.Opacity);
  else DisableOpacity();
  SetClickThrough(A.ClickThrough);
  SetSticky(A.Sticky);
  ShowInfoPanel(A.InfoPanel);
  FBarPanel->SetVisible(A.Bars);
  SetMonochromeLabels(A.MonochromeLabels);
  InvalidateAll();
}

void TGraphForm::SetStayOnTop(bool Value) {
  if (Handle())
    SetWindowPos(Handle(), Value ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TGraphForm::SetFrame(TGraphFrame Frame) {
  if (!Handle()) return;
  const DWORD Old = static_cast<DWORD>(GetWindowLongPtrW(Handle(), GWL_STYLE));
  // Bits outside FrameStyles, such as WS_VISIBLE, pass through untouched.
  const DWORD New = (Old & ~FrameStyles) | WS_POPUP | StylesOf(Frame);
  if (New == Old) return;
  // Windows keeps the old frame measurements after a style change until a SetWindowPos with
  // SWP_FRAMECHANGED follows.
  SetWindowLongPtrW(Handle(), GWL_STYLE, static_cast<LONG_PTR>(New));
  // The outer size stays; the client area grows or shrinks with the frame and is laid out again.
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  InvalidateAll();
}

void TGraphForm::SetExStyleBit(DWORD Bit, bool On) {
  if (!Handle()) return;
  const LONG_PTR Old = GetWindowLongPtrW(Handle(), GWL_EXSTYLE);
  // The cast comes before the complement: on 64-bit Windows a complemented DWORD would be widened
  // with zeros and clear the upper half of the value too.
  const LONG_PTR New = On ? Old | Bit : Old & ~static_cast<LONG_PTR>(Bit);
  if (New != Old) SetWindowLongPtrW(Handle(), GWL_EXSTYLE, New);
}

void TGraphForm::SetClickThrough(bool Value) {
  if (Value == FClickThrough) return;
  SetExStyleBit(WS_EX_TRANSPARENT, Value);
  FClickThrough = Value;
}

void TGraphForm::SetOpacity(uint8_t Alpha) {
  FStoredAlpha = Alpha;
  FAlphaBlend = true;
  UpdateTimer();
  SetExStyleBit(WS_EX_LAYERED, true);
  FFade.clear();
  FFadeTarget = -1;
  SetAlphaBlendValue(Alpha);
}

void TGraphForm::DisableOpacity() {
  FAlphaBlend = false;
  UpdateTimer();
  FFade.clear();
  FFadeTarget = -1;
  FFadeTimer.SetEnabled(false);
  SetExStyleBit(WS_EX_LAYERED, false);
  if (Handle()) RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
}

// The value is noted even when it cannot be shown, as the next fade starts from it.
void TGraphForm::SetAlphaBlendValue(uint8_t Alpha) {
  FAlphaBlendValue = Alpha;
  if (FAlphaBlend && Handle()) SetLayeredWindowAttributes(Handle(), 0, Alpha, LWA_ALPHA);
}

void TGraphForm::SetMonochromeLabels(bool Value) {
  FMonochromeLabels = Value;
  FHistogram.SetMonochromeLabels(Value);
}

void TGraphForm::ShowInfoPanel(bool Value) {
  FInfoPanelShown = Value;
  InvalidateAll();
}

void TGraphForm::SetMinTrackSize(int Width, int Height) {
  FMinWidth = Width;
  FMinHeight = Height;
}

void TGraphForm::AddSample(uint64_t In, uint64_t Out) {
  FHistogram.AddSample(In, Out);
  // Without a callback a bar keeps the maximum it already has.
  if (GetMaxInRate) FBarPanel->SetInMax(GetMaxInRate());
  if (GetMaxOutRate) FBarPanel->SetOutMax(GetMaxOutRate());
  FBarPanel->SetInTarget(In);
  FBarPanel->SetOutTarget(Out);
}

void TGraphForm::ShowFromNotification() {
  // A window already on screen is left alone and not marked, so HideFromNotification will not take
  // away one the user opened.
  if (!Handle() || Visible()) return;
  FormShow();
  ShowWindow(Handle(), SW_SHOWNOACTIVATE);
  FShownByNotification = true;
}

void TGraphForm::HideFromNotification() {
  if (!FShownByNotification || !Visible()) return;
  FShownByNotification = false;
  SetShown(false);
  Hide();
}

void TGraphForm::SaveBounds() {
  RECT R;
  if (!Handle() || !GetWindowRect(Handle(), &R)) return;
  // Outer bounds in screen coordinates, the same kind RestoreBounds passes to SetWindowPos.
  GraphBounds = {R.left, R.top, R.right - R.left, R.bottom - R.top};
}

void TGraphForm::RestoreBounds() {
  // Corrects GraphBounds itself, so the setting also holds the position moved back onto a screen.
  CheckGraphPosition(GraphBounds, ScreenInfo());
  if (Handle())
    SetWindowPos(Handle(), nullptr, GraphBounds.Left, GraphBounds.Top, GraphBounds.Width, GraphBounds.Height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TGraphForm::FormShow() { SetShown(true); }

void TGraphForm::SetShown(bool Value) {
  FShown = Value;
  UpdateTimer();
}

void TGraphForm::UpdateTimer() { Timer.SetEnabled(FShown && FAlphaBlend); }

void TGraphForm::FormClose(TCloseAction& Action) {
  Action = caHide;
  SaveBounds();
  SetShown(false);
  FShownByNotification = false;
  if (OnClosed) OnClosed();
}

void TGraphForm::FormKeyDown(uint16_t Key) {
  auto Scroll = [this](TGraphKey K) {
    // The sign carries the direction, which depends on which way the graph runs. A result of -60
    // becomes DecHistoryOffset(60).
    const int Seconds = GraphKeyScroll(K, FHistogram.LeftToRight());
    if (Seconds > 0) FHistogram.IncHistoryOffset(Seconds);
    else FHistogram.DecHistoryOffset(-Seconds);
  };
  switch (Key) {
    case VK_PRIOR: Scroll(gkPageUp); break;
    case VK_NEXT: Scroll(gkPageDown); break;
    case VK_LEFT: Scroll(gkLeft); break;
    case VK_RIGHT: Scroll(gkRight); break;
    default: break;
  }
  // The keypad's plus and minus change the opacity of a translucent window only. The percentage
  // setting is changed first and the alpha derived from it, so the two stay in step.
  if (!FAlphaBlend || (Key != VK_ADD && Key != VK_SUBTRACT)) return;
  TransparentValue = StepOpacityPercent(TransparentValue, Key == VK_ADD ? 1 : -1);
  FStoredAlpha = OpacityToAlpha(TransparentValue);
  SetAlphaBlendValue(FStoredAlpha);
}

void TGraphForm::TimerTimer() {
  const TFadeDecision D =
      DecideFade(FShown, FAlphaBlend, FClickThrough, FadeClickThroughGraph, IsMouseOver && IsMouseOver(), FStoredAlpha);
  switch (D.Kind) {
    case TFadeDecision::fkNothing: return;
    case TFadeDecision::fkSetStored:
      FFade.clear();
      // No alpha value is -1, so the next fade cannot be mistaken for one already under way.
      FFadeTarget = -1;
      FFadeTimer.SetEnabled(false);
      SetAlphaBlendValue(FStoredAlpha);
      return;
    case TFadeDecision::fkFadeTo:
      // A fade toward the same place goes on; a new target starts from where the fade is.
      if (D.Target == FFadeTarget && FFadeNext < FFade.size()) return;
      FFade = FadeSteps(FAlphaBlendValue, D.Target);
      FFadeNext = 0;
      FFadeTarget = D.Target;
      // The first step at once, the others 100 ms apart, without holding up the window's thread.
      FadeStep();
      // With three steps FadeStep has shown one and 1 < 3 starts the timer for the rest; with a
      // single step 1 < 1 keeps it off.
      FFadeTimer.SetEnabled(FFadeNext < FFade.size());
      return;
  }
}

// Called by the timer and directly by TimerTimer. The bounds check also covers an empty FFade,
// where it does no more than stop the timer.
void TGraphForm::FadeStep() {
  if (FFadeNext < FFade.size()) SetAlphaBlendValue(FFade[FFadeNext++]);
  if (FFadeNext >= FFade.size()) FFadeTimer.SetEnabled(false);
}

void TGraphForm::InvalidateAll() const {
  FWholeStale = true;
  if (Handle()) InvalidateRect(Handle(), nullptr, FALSE);
}

void TGraphForm::PaintClient(TDIBBitmap& Target) {
  RECT Client{};
  if (Handle()) GetClientRect(Handle(), &Client);
  const int W = Client.right, H = Client.bottom;
  // The bars glide five times a second; the graph beside them is kept from the last paint.
  const bool Whole = FWholeStale || &Target != FPainted || Target.Width() != W || Target.Height() != H;
  Target.SetSize(W, H);
  FPainted = nullptr;
  if (W <= 0 || H <= 0) return;
  const TGraphLayout L =
      GraphFormLayout(W, H, FInfoPanelShown, FInfoPanel.Width(), FBarPanel->Visible(), BarPanelWidth);
  FBarsRect = L.Bars;
  TCanvas& C = Target.Canvas();
  if (Whole) {
    if (L.Graph.Width() > 0) FHistogram.Paint(C, L.Graph);
    if (FInfoPanelShown) FInfoPanel.Paint(C, L.Info);
  }
  if (FBarPanel->Visible()) FBarPanel->Paint(C, L.Bars);
  FPainted = &Target;
  FWholeStale = false;
}

void TGraphForm::Paint() {
  PAINTSTRUCT PS;
  HDC DC = BeginPaint(Handle(), &PS);
  // A paint that raises still ends: else the region stays invalid and the error repeats.
  RunGuarded([&] {
    PaintClient(FBuffer);
    if (!FBuffer.Empty()) BitBlt(DC, 0, 0, FBuffer.Width(), FBuffer.Height(), FBuffer.DC(), 0, 0, SRCCOPY);
  });
  EndPaint(Handle(), &PS);
}

void TGraphForm::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_PAINT: Paint(); M.Result = 0; return;
    // Claims the background is erased; clearing it before the copy would make the window flicker.
    case WM_ERASEBKGND: M.Result = 1; return;
    case WM_SIZE:
      TForm::WndProc(M);
      // The layout depends on the size, so the whole area is redrawn and not just the newly
      // uncovered strip.
      InvalidateAll();
      return;
    case WM_NCHITTEST:
      TForm::WndProc(M);
      // The whole face drags the window, and a right click on it is one on the frame.
      if (M.Result == HTCLIENT) M.Result = HTCAPTION;
      return;
    case WM_NCRBUTTONDOWN:
      // On the face or the caption the system's own handling would wait for the button and open the
      // window menu before ours: the tray menu alone opens there.
      if (M.WParam != HTCAPTION) TForm::WndProc(M);
      else M.Result = 0;
      // Non-client mouse messages carry screen coordinates, so the point needs no conversion.
      if (OnPopupMenu) OnPopupMenu(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam));
      return;
    case WM_CONTEXTMENU:
      // The tray menu was shown on the button's press; the system menu would follow it.
      M.Result = 0;
      return;
    case WM_KEYDOWN: FormKeyDown(static_cast<uint16_t>(M.WParam)); M.Result = 0; return;
    case WM_GETMINMAXINFO: {
      // The base class goes first so that the minimum set here has the last word; 0 leaves its
      // value alone.
      TForm::WndProc(M);
      auto* Info = reinterpret_cast<MINMAXINFO*>(M.LParam);
      if (FMinWidth > 0) Info->ptMinTrackSize.x = FMinWidth;
      if (FMinHeight > 0) Info->ptMinTrackSize.y = FMinHeight;
      return;
    }
    case WM_WINDOWPOSCHANGING: {
      TForm::WndProc(M);
      auto* Pos = reinterpret_cast<WINDOWPOS*>(M.LParam);
      // Changes made to Pos here take effect before the window moves. With SWP_NOSIZE the cx and
      // cy fields carry no size, so the present one is measured. Moves made by code pass through
      // here as well.
      if (FSticky && !(Pos->flags & SWP_NOMOVE)) {
        RECT R;
        GetWindowRect(Handle(), &R);
        const int W = Pos->flags & SWP_NOSIZE ? R.right - R.left : Pos->cx;
        const int H = Pos->flags & SWP_NOSIZE ? R.bottom - R.top : Pos->cy;
        SnapToEdges(Pos->x, Pos->y, W, H, ScreenInfo(), SnapDistance);
      }
      return;
    }
    default: TForm::WndProc(M);
  }
}
