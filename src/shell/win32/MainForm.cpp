#include "shell/win32/MainForm.h"

#include "common/Barrier.h"
#include "common/Exceptions.h"
#include "common/Language.h"
#include "common/win32/Wide.h"
#include "engine/PrivateMessages.h"
#include "engine/Settings.h"
#include "engine/Shared.h"
#include "shell/ProgramEntry.h"
#include "shell/TickSeams.h"
#include "ui/win32/Application.h"
#include "ui/win32/MessageBox.h"

namespace {
constexpr UINT_PTR CmdExit = 1;

HICON SystemIcon(LPCWSTR Id) { return CopyIcon(LoadIconW(nullptr, Id)); }
}  // namespace

TMainTrafnixForm::TMainTrafnixForm(std::unique_ptr<ITickAdapters> Adapters, std::unique_ptr<IPendingTotals> Totals)
    : FAdapters(Adapters ? std::move(Adapters) : std::make_unique<TNoAdapters>()),
      FTotals(Totals ? std::move(Totals) : std::make_unique<TNoPendingTotals>()),
      FTick(TTickParts{*FAdapters, *FTotals, *this, *this, *this}) {
  Timer.SetEnabled(false);
  Timer.SetInterval(1000);
}

TMainTrafnixForm::~TMainTrafnixForm() { Timer.SetEnabled(false); }

void TMainTrafnixForm::CreateParams(TCreateParams& P) {
  TForm::CreateParams(P);
  P.ExStyle |= WS_EX_APPWINDOW;
  P.ClassName = ToWide(GetMainWindowClassName());
  P.Caption = L"Trafnix";
}

void TMainTrafnixForm::FormCreate() {
  try {
    FAdapters->Open();
  } catch (const Exception& E) {
    ShowErrorMessage(Translate("Unable to enumerate network connections:") + " " + E.Message());
  }
  FTick.RefreshHourStatus();
  // The three state icons: monitoring, no interface, network excluded.
  TrayIcon.SetIcons({SystemIcon(reinterpret_cast<LPCWSTR>(IDI_APPLICATION)),
                     SystemIcon(reinterpret_cast<LPCWSTR>(IDI_WARNING)),
                     SystemIcon(reinterpret_cast<LPCWSTR>(IDI_INFORMATION))});
  TrayIcon.OnPopup = [this] { ShowTrayMenu(); };
  if (!HideNotificationAreaIcon) {
    // A refused icon is retried by the tick.
    try {
      TrayIcon.SetVisible(true);
    } catch (const Exception&) {
    }
  }
  SetSamplingEnabled(true);
  Timer.SetEnabled(true);
  ::PostMessageW(Handle(), TM_TICKNOW, 0, 0);
}

void TMainTrafnixForm::WndProc(TMessage& M) {
  TForm::WndProc(M);
  switch (M.Msg) {
    case TM_TICKNOW: FTick.TimerTimer(); break;
    case TM_SHOWTRAYMENU: ShowTrayMenu(); break;
    default: break;
  }
}

void TMainTrafnixForm::FormClose(TCloseAction& Action) {
  // Closing the settings window only hides it; the program ends through Exit.
  if (!ExitRequested) Action = caNone, Hide();
}

void TMainTrafnixForm::SetSamplingEnabled(bool Enabled) {
  if (Enabled) Timer.OnTimer = [this] { FTick.TimerTimer(); };
  else Timer.OnTimer = nullptr;
}

void TMainTrafnixForm::ApplySettings() {
  TrayIcon.SetHint("Trafnix " + VersionText);
  FTick.ForceHintUpdate = true;
  FTick.ForceInfoUpdate = true;
}

void TMainTrafnixForm::Shutdown() {
  if (FShutDown) return;
  FShutDown = true;
  Timer.SetEnabled(false);
  RunGuarded([this] { TrayIcon.SetVisible(false); });
  RunGuarded([this] { FTick.FlushUsage(); });
}

void TMainTrafnixForm::ShutdownAndExit() {
  Shutdown();
  ExitRequested = true;
  Close();
}

void TMainTrafnixForm::ShowTrayMenu() {
  // The menu closes properly only when its owner is the foreground window.
  SetForegroundWindow(Handle());
  HMENU Menu = CreatePopupMenu();
  AppendMenuW(Menu, MF_STRING, CmdExit, ToWide(Translate("&Exit")).c_str());
  POINT At;
  GetCursorPos(&At);
  const UINT_PTR Cmd = TrackPopupMenu(Menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, At.x, At.y, 0, Handle(), nullptr);
  DestroyMenu(Menu);
  ::PostMessageW(Handle(), WM_NULL, 0, 0);
  if (Cmd == CmdExit) ShutdownAndExit();
}

void TMainTrafnixForm::SetTrayStateIcon(int Index) {
  // Through -1, so the shell redraws even when the index stays.
  TrayIcon.SetIconIndex(-1);
  TrayIcon.SetIconIndex(Index);
}

void TMainTrafnixForm::ShowErrorMessage(const std::string& Text) { ShowMessageBox(Handle(), Text, mtError); }

bool TMainTrafnixForm::GetVisible() { return TrayIcon.Visible(); }
void TMainTrafnixForm::SetVisible(bool Value) { TrayIcon.SetVisible(Value); }
void TMainTrafnixForm::SetStateIcon(int Index) { SetTrayStateIcon(Index); }
void TMainTrafnixForm::SetHint(const std::string& Hint) { TrayIcon.SetHint(Hint); }

void TMainTrafnixForm::ShowBalloon(const std::string& Title, const std::string& Text) {
  TrayIcon.BalloonTitle = Title;
  TrayIcon.BalloonHint = Text;
  TrayIcon.ShowBalloonHint();
}

// The graph window, the tray mini graph, the notifications and the scheduled reports plug in here.
void TMainTrafnixForm::GraphAddSample(uint64_t, uint64_t) {}
void TMainTrafnixForm::UpdateTrayGraphIcon() {}
void TMainTrafnixForm::NotifySample(uint32_t, uint32_t) {}
bool TMainTrafnixForm::IsGraphShown() { return false; }
void TMainTrafnixForm::SetInfoPanelText(const std::string&) {}
void TMainTrafnixForm::RunScheduledReports() {}

void TMainTrafnixForm::PostToMainWindow(uint32_t Msg) { ::PostMessageW(Handle(), Msg, 0, 0); }

void TMainTrafnixForm::TrayIconFailedExit() {
  ShowErrorMessage(Translate("The Trafnix application has failed to install a system tray icon and will terminate."));
  ShutdownAndExit();
}

// Dial-up connections come with the dial-up logger.
bool TMainTrafnixForm::IsDialupConnected() { return false; }

// The information texts replace this with the chosen kind's title and text.
void TMainTrafnixForm::GetInfoText(int, std::string& Title, std::string& Text) {
  Title = "Trafnix " + VersionText;
  Text.clear();
}
