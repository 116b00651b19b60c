// The main window's helpers around the graph: the full-screen rule, the graph window's caption,
// limits and reset, the background picture, the display options and the tray icon drawn as the mini
// graph or as two bars. The decisions are in shell/GraphHelpers.
#include <windows.h>

#include <vector>

#include "common/Exceptions.h"
#include "common/Language.h"
#include "common/win32/Wide.h"
#include "common/IniFileStore.h"
#include "engine/AdapterList.h"
#include "engine/Settings.h"
#include "engine/Shared.h"
#include "platform/win32/OSError.h"
#include "shell/GraphSettings.h"
#include "shell/win32/GraphIconStyle.h"
#include "shell/win32/MainForm.h"
#include "ui/win32/MessageBox.h"

namespace {

// An icon from a colour image whose alpha says what is opaque; the mask agrees with it, for systems
// that draw icons through the mask.
HICON IconFromImage(const TDIBBitmap& Image) {
  const int W = Image.Width(), H = Image.Height();
  const uint32_t* Px = Image.Pixels();
  // Monochrome rows are padded to 16 bits; a set bit is transparent.
  const int Stride = (W + 15) / 16 * 2;
  std::vector<uint8_t> Mask(static_cast<size_t>(Stride) * H, 0);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      if ((Px[Y * W + X] >> 24) == 0) Mask[Y * Stride + X / 8] |= static_cast<uint8_t>(0x80 >> (X % 8));
  HBITMAP Colour = CreateBitmap(W, H, 1, 32, Px);
  HBITMAP MaskBitmap = CreateBitmap(W, H, 1, 1, Mask.data());
  ICONINFO Info{TRUE, 0, 0, MaskBitmap, Colour};
  HICON Icon = Colour && MaskBitmap ? CreateIconIndirect(&Info) : nullptr;
  if (Colour) DeleteObject(Colour);
  if (MaskBitmap) DeleteObject(MaskBitmap);
  if (!Icon) RaiseLastOSError();
  return Icon;
}

void ClearPixel(TDIBBitmap& Image, int X, int Y) { Image.Pixels()[Y * Image.Width() + X] = 0; }

}  // namespace

void TMainTrafnixForm::HideGraphInFullScreen() {
  if (!FGraphForm || (!HideGraphOnFullScreen && !FFullScreenRule.GraphHiddenByFullScreen)) return;
  // A hidden graph that the rule did not hide is left alone: no need to look at the front window.
  if (!FGraphForm->Visible() && !FFullScreenRule.GraphHiddenByFullScreen) return;
  const bool FullScreen = HideGraphOnFullScreen && IsFullScreenAppActive();
  switch (FFullScreenRule.Check(HideGraphOnFullScreen, FullScreen, FGraphForm->Visible())) {
    case TFullScreenGraphRule::faHide: FGraphForm->Hide(); break;
    case TFullScreenGraphRule::faShowNoActivate: ShowWindow(FGraphForm->Handle(), SW_SHOWNOACTIVATE); break;
    case TFullScreenGraphRule::faNone: break;
  }
}

bool TMainTrafnixForm::IsFullScreenAppActive() {
  TForegroundWindow W;
  const HWND Front = ForegroundWindow ? ForegroundWindow() : nullptr;
  W.Exists = Front != nullptr;
  if (Front) {
    const HWND Parent = GetParent(Front), Shell = GetShellWindow(), Desktop = GetDesktopWindow();
    W.ShellOrDesktop = Front == Shell || Front == Desktop || (Parent && (Parent == Shell || Parent == Desktop));
    W.Maximized = IsZoomed(Front) != FALSE;
    RECT R;
    W.HasRect = GetWindowRect(Front, &R) != FALSE;
    if (W.HasRect) W.Width = R.right - R.left, W.Height = R.bottom - R.top;
  }
  return IsFullScreenWindow(W, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

void TMainTrafnixForm::UpdateGraphCaption() {
  if (!FGraphForm) return;
  FGraphForm->SetCaption(Format("%s (%s)", "Trafnix", AdapterDisplayName(FAdapters->GetCurrentAdapter())));
}

void TMainTrafnixForm::UpdateGraphConstraints() {
  if (!FGraphForm) return;
  const TMinTrackSize S =
      GraphMinTrackSize(GetSystemMetrics(SM_CYFRAME), GetSystemMetrics(SM_CYCAPTION), EnableCaption, LineType);
  FGraphForm->SetMinTrackSize(S.Width, S.Height);
}

void TMainTrafnixForm::ButtonResetGraphClick() {
  if (!FGraphForm) return;
  const std::string Question = Translate(
      "If you do not see the graph because it is shown off-screen, click OK to restore its original position and size");
  if (ShowMessageBox(Handle(), Question, mtConfirmation, MB_OKCANCEL) != IDOK) return;
  GraphBounds = ResetGraphBounds(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  FGraphForm->RestoreBounds();
  if (!FGraphChecked) ActionToggleGraphExecute();
  else FGraphForm->Show();
}

void TMainTrafnixForm::CreateTrayGraph() {
  FIconWidth = GetSystemMetrics(SM_CXSMICON);
  FIconHeight = GetSystemMetrics(SM_CYSMICON);
  if (FIconWidth <= 1 || FIconHeight <= 1) FIconWidth = FIconHeight = 16;
  auto H = std::make_unique<THistogram>();
  H->SetEnableGrid(false);
  H->SetEnableAverages(false);
  H->SetClientSize(FIconWidth - 1, FIconHeight - 1);
  FTrayHistogram = std::move(H);
}

void TMainTrafnixForm::FreeTrayGraph() { FTrayHistogram.reset(); }

void TMainTrafnixForm::UpdateTrayGraphIcon() {
  if (!FTrayHistogram) return;
  FTrayHistogram->AddSample(LastDelta.Received, LastDelta.Sent);
  TDIBBitmap Image;
  Image.SetSize(FIconWidth, FIconHeight);
  TCanvas& C = Image.Canvas();
  const TRect All{0, 0, FIconWidth, FIconHeight};
  C.FillRect(All, static_cast<TColor>(ColorBack));
  if (GraphIconType == giHistogram) {
    // The graph is one pixel smaller than the icon; the back colour fills the rest.
    C.Draw(0, 0, FTrayHistogram->GetBitmap());
    Image.SetOpaqueAlpha();
  } else {
    const TTrayBars B = TrayBarsLayout(FIconWidth, FIconHeight, GraphIconType, LastDelta.Received, GetMaxInRate(),
                                       LastDelta.Sent, GetMaxOutRate());
    PaintTrayBars(C, All, B);
    Image.SetOpaqueAlpha();
    // The four corners let the taskbar show through.
    for (int Y : {0, FIconHeight - 1})
      for (int X : {0, FIconWidth - 1}) ClearPixel(Image, X, Y);
  }
  TrayIcon.SetIcon(IconFromImage(Image));
}

void TMainTrafnixForm::LoadGraphBackImage(THistogram& Graph, bool Enabled, const std::string& FileName) {
  TDIBBitmap Picture;
  if (Enabled && FileExists(FileName)) {
    const auto Loaded = static_cast<HBITMAP>(
        LoadImageW(nullptr, ToWide(FileName).c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    BITMAP Info{};
    if (Loaded && GetObjectW(Loaded, sizeof Info, &Info) && Info.bmWidth > 0 && Info.bmHeight != 0) {
      Picture.SetSize(Info.bmWidth, Info.bmHeight < 0 ? -Info.bmHeight : Info.bmHeight);
      HDC Source = CreateCompatibleDC(Picture.DC());
      const HGDIOBJ Old = SelectObject(Source, Loaded);
      BitBlt(Picture.DC(), 0, 0, Picture.Width(), Picture.Height(), Source, 0, 0, SRCCOPY);
      SelectObject(Source, Old);
      DeleteDC(Source);
    } else {
      const DWORD Error = Loaded ? ERROR_INVALID_DATA : GetLastError();
      ShowMessageBox(Handle(),
                     TranslateFormat("The image '%s' is invalid: %s", FileName,
                                     SysErrorMessage(Error ? Error : ERROR_INVALID_DATA)),
                     mtError);
    }
    if (Loaded) DeleteObject(Loaded);
  }
  Graph.SetBackImage(Picture);
}

void TMainTrafnixForm::ApplyDisplayOptions() {
  if (FTrayHistogram) FTrayHistogram->SetFramedGraph(!FramelessTrayGraph);
  SetHistogramUnits(FSampleHistogram);
  if (FGraphForm) {
    SetHistogramUnits(FGraphForm->Histogram());
    FGraphForm->SetMonochromeLabels(MonochromeGraphLabels);
    FGraphForm->Histogram().SetEnableGrid(EnableGridAndAxes);
  }
  // Only a change is carried out: showing an icon already shown would add it twice.
  if (TrayIcon.Visible() == HideNotificationAreaIcon) {
    try {
      TrayIcon.SetVisible(!HideNotificationAreaIcon);
    } catch (const EOSError&) {
      // The sampling tick tries again.
    }
  }
  // The settings window's dial-up page and peak-hours group, and its sample graph, follow it.
  if (FSettingsPages) {
    FSettingsPages->ShowFeatures(ShowDialupFeatures, ShowPeakHrFeatures);
    FSettingsPages->ApplySampleGraphSettings();
  }
}
