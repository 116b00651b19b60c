/*
 * Drives the single speed meter window: a TSpeedTest engine does the measuring, a TSpeedMeterView
 * keeps the state and texts, and the form copies that view into its controls. FormCreate builds
 * the controls, hooks up the engine's callbacks and starts the engine; the first button later
 * calls Run or Abort on it. A callback updates FView first and then has the label, rows or button
 * read it again, so the controls hold no results of their own. OpenForm tracks the instance from
 * ShowSpeedMeter until the destructor.
 */
#include "tools/win32/SpeedMeterForm.h"

#include <algorithm>

#include "common/Language.h"
#include "common/TextRules.h"
#include "engine/Settings.h"
#include "engine/UnitFormat.h"
#include "ui/HighDPI.h"
#include "ui/win32/Application.h"
#include "ui/win32/Clipboard.h"
#include "ui/win32/FileDialogs.h"

namespace {

// Null while no window is open. It does not own the form, which frees itself.
TSpeedMeterForm* OpenForm = nullptr;

// Layout in 96-dpi units.
constexpr int Border = 4;
constexpr int InfoHeight = 60;  // the introduction, and why "Start" is disabled
constexpr int ButtonWidth = 80, ButtonHeight = 24;
constexpr int BarHeight = 14;

}  // namespace

TSpeedMeterForm::TSpeedMeterForm() : FView(CurrentUnitFormat(), Unit) {}

TSpeedMeterForm::~TSpeedMeterForm() {
  // The check keeps the destruction of some other instance from losing track of the open window.
  if (OpenForm == this) OpenForm = nullptr;
}

void TSpeedMeterForm::CreateParams(TCreateParams& Params) {
  // The base fills in the other fields; Style and ExStyle are then assigned, not or-ed, so none of
  // its bits in those two remain.
  TForm::CreateParams(Params);
  // No owner window: a task-bar button of its own.
  Params.Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  Params.ExStyle = WS_EX_APPWINDOW;
  Params.WndParent = nullptr;
}

void TSpeedMeterForm::FormCreate() {
  SetCaption(Translate("Speed Meter"));
  const HWND H = Handle();
  // The label, bar and list get provisional sizes that LayoutControls replaces. The buttons keep
  // the bounds given here, so InfoHeight and ButtonHeight must agree with the sums there.
  lblSpeedMeterInfo.Create(H, "", Border, Border, 358, InfoHeight);
  tbStart.Create(H, "", Border, Border + InfoHeight + 2, ButtonWidth, ButtonHeight);
  tbCopy.Create(H, "", Border + ButtonWidth + 4, Border + InfoHeight + 2, ButtonWidth, ButtonHeight);
  tbSave.Create(H, "", Border + 2 * (ButtonWidth + 4), Border + InfoHeight + 2, ButtonWidth, ButtonHeight);
  pbMain.Create(H, Border, 0, 10, BarHeight);
  ListView.Create(H, Border, 0, 10, 10, false);
  tbStart.OnClick = [this] { acStartExecute(); };
  tbCopy.OnClick = [this] { acCopyExecute(); };
  tbSave.OnClick = [this] { acSaveExecute(); };
  ListView.AddColumn("", 150);
  ListView.AddColumn("", 150);
  ListView.EnableGroups();
  // Groups 0 and 1 must exist before AddRows puts items into them and TranslateUI writes their
  // headers.
  ListView.AddGroup(0, "");
  ListView.AddGroup(1, "");
  AddRows();
  TranslateUI();
  SetClientSize(366, 320);
  CenterOn(nullptr);
  LayoutControls();
  // The handler captures this, so its id is kept for FormDestroy to remove it.
  FIdleHandler = Application().AddIdleHandler([this] { acStartUpdate(); });
  acStartUpdate();

  FView.SetService(std::string(TrimBlanksAndControls(SpeedTestServiceHost)));
  // TranslateUI has already shown a status, but before the service name was set.
  ShowStatus();
  FSpeedTest = std::make_unique<TSpeedTest>(SpeedTestConfigUrl(SpeedTestServiceHost));
  // The callbacks are all assigned before Start, so no event can find its handler empty.
  FSpeedTest->OnGetServers = [this](TSpeedTest& S) { ServersReady(S); };
  FSpeedTest->OnConfigFailed = [this](TSpeedTest&) {
    FView.ConfigFailed();
    ShowStatus();
  };
  FSpeedTest->OnPingComplete = [this](TSpeedTest& S, int64_t A, int64_t M) { PingComplete(S, A, M); };
  FSpeedTest->OnUploadComplete = [this](TSpeedTest& S, int64_t A, int64_t M) { UploadComplete(S, A, M); };
  FSpeedTest->OnDownloadComplete = [this](TSpeedTest& S, int64_t A, int64_t M) { DownloadComplete(S, A, M); };
  FSpeedTest->OnFinish = [this](TSpeedTest& S) { TestFinished(S); };
  FSpeedTest->Start();
}

void TSpeedMeterForm::FormClose(TCloseAction& Action) {
  // The window goes at once: the engine stops its test and frees itself once its thread ended.
  TSpeedTest::Retire(std::move(FSpeedTest));
  Action = caFree;
}

void TSpeedMeterForm::FormDestroy() {
  // Covers a window that is destroyed without passing through FormClose.
  TSpeedTest::Retire(std::move(FSpeedTest));
  // Zero counts as a valid id and -1 as none; the reset below keeps a second pass from removing
  // the handler twice.
  if (FIdleHandler >= 0) Application().RemoveIdleHandler(FIdleHandler);
  FIdleHandler = -1;
}

void TSpeedMeterForm::WndProc(TMessage& M) {
  TForm::WndProc(M);
  switch (M.Msg) {
    case WM_SIZE: LayoutControls(); break;
    case WM_GETMINMAXINFO: {
      auto* Info = reinterpret_cast<MINMAXINFO*>(M.LParam);
      // The limit applies to the whole window, frame included, and grows with the DPI: 381 x 354
      // at 96 dpi, 762 x 708 at 192.
      Info->ptMinTrackSize = {ScaleByDPI(381), ScaleByDPI(354)};
      M.Result = 0;
      break;
    }
    default: break;
  }
}

void TSpeedMeterForm::LayoutControls() {
  // WM_SIZE can arrive while FormCreate is still at work. The list is created last, so once it has
  // a handle the label and bar have theirs too.
  if (!ListView.Handle()) return;
  RECT R;
  GetClientRect(Handle(), &R);
  const int B = ScaleByDPI(Border), W = std::max<int>(R.right - 2 * B, 1);
  MoveWindow(lblSpeedMeterInfo.Handle(), B, B, W, ScaleByDPI(InfoHeight), TRUE);
  // At 96 dpi the bar starts at 4 + 90 = 94 and the list at 94 + 18 = 112; a client height of 320
  // leaves the list 320 - 4 - 112 = 204. The lower bound of 1 keeps sizes positive in a tiny
  // window.
  const int BarTop = B + ScaleByDPI(InfoHeight + 2 + ButtonHeight + 4);
  MoveWindow(pbMain.Handle(), B, BarTop, W, ScaleByDPI(BarHeight), TRUE);
  const int ListTop = BarTop + ScaleByDPI(BarHeight + 4);
  MoveWindow(ListView.Handle(), B, ListTop, W, std::max<int>(R.bottom - B - ListTop, 1), TRUE);
  ListView.AutoSizeColumns();
}

void TSpeedMeterForm::AddRows() {
  // Items are added in row order, so an item's index equals its row number; ShowValues relies on
  // that.
  for (int Row = 0; Row < smrCount; ++Row) {
    const TSpeedMeterRowInfo& Info = SpeedMeterRowInfo(Row);
    ListView.AddItem({Translate(Info.Caption), {}}, Info.ImageIndex, Info.Group);
    ListView.SetItemText(Row, 1, "");
  }
}

void TSpeedMeterForm::ShowStatus() {
  const std::string Status = FView.StartStatus();
  lblSpeedMeterInfo.SetText(Translate("Speed Meter measures the throughput of your network or network device") +
                            (Status.empty() ? "" : "\r\n" + Status));
}

void TSpeedMeterForm::TranslateUI() {
  ShowStatus();
  tbStart.SetText(FView.StartHint());
  tbCopy.SetText(Translate("Copy"));
  tbSave.SetText(Translate("Save"));
  for (int G = 0; G < 2; ++G) ListView.SetGroupHeader(G, SpeedMeterGroupCaption(G));
}

void TSpeedMeterForm::ShowValues() {
  for (int Row = 0; Row < smrCount; ++Row) ListView.SetItemText(Row, 1, FView.Value(Row));
  ListView.AutoSizeColumns();
}

void TSpeedMeterForm::acStartUpdate() { tbStart.SetEnabled(FView.StartEnabled()); }

void TSpeedMeterForm::acStartExecute() {
  // There is nothing to control once the engine has been retired, and the view may not allow a
  // start yet.
  if (!FSpeedTest || !FView.StartEnabled()) return;
  if (FView.Running()) {
    // The caption and the marquee stay as they are here; TestFinished resets both.
    FSpeedTest->Abort();
    return;
  }
  // Must precede the StartHint call below, because it tells the view that a test has started and
  // the caption follows from that state.
  ClearResults();
  pbMain.SetMarquee(true);
  tbStart.SetText(FView.StartHint());
  FSpeedTest->Run();
}

// The speed rows empty; the address and server rows stay.
void TSpeedMeterForm::ClearResults() {
  FView.TestStarted();
  ShowValues();
}

std::string TSpeedMeterForm::ResultsText() const { return FView.ResultsText(); }

void TSpeedMeterForm::acCopyExecute() { SetClipboardText(Handle(), ResultsText()); }

void TSpeedMeterForm::acSaveExecute() {
  std::string FileName;
  // Nothing is written unless the prompt returns true.
  if (PromptForSaveFile(Handle(), Translate("Plain text") + "|*.txt", ".txt", FileName))
    FView.SaveResultsText(FileName);
}

void TSpeedMeterForm::ServersReady(TSpeedTest& Sender) {
  FView.ServersReady(Sender.IPAddr(), Sender.ISPName(), Sender.City());
  ShowStatus();
  ShowValues();
  // Updates the button at once instead of waiting for the next idle pass.
  acStartUpdate();
}

void TSpeedMeterForm::PingComplete(TSpeedTest&, int64_t AverageValue, int64_t MaximumValue) {
  FView.PingComplete(AverageValue, MaximumValue);
  ShowValues();
}

void TSpeedMeterForm::UploadComplete(TSpeedTest&, int64_t AverageValue, int64_t MaximumValue) {
  FView.UploadComplete(AverageValue, MaximumValue);
  ShowValues();
}

void TSpeedMeterForm::DownloadComplete(TSpeedTest&, int64_t AverageValue, int64_t MaximumValue) {
  FView.DownloadComplete(AverageValue, MaximumValue);
  ShowValues();
}

void TSpeedMeterForm::TestFinished(TSpeedTest&) {
  pbMain.SetMarquee(false);
  // The view has to leave its running state before the caption is read from it.
  FView.TestFinished();
  tbStart.SetText(FView.StartHint());
}

TSpeedMeterForm* ShowSpeedMeter() {
  if (OpenForm) {
    OpenForm->Show();
    OpenForm->BringToFrontAndFlash();
    return OpenForm;
  }
  // The destructor resets this pointer, so a call after closing creates a new window.
  OpenForm = ShowSelfFreeingForm<TSpeedMeterForm>();
  return OpenForm;
}

TSpeedMeterForm* SpeedMeterForm() { return OpenForm; }
