// The main window as the settings window: its pages are made on its own window the first time it is
// shown, and OK and Apply carry the controls into the settings, apply and save them.
#include "common/Language.h"
#include "engine/DiskDB.h"
#include "engine/LanExchange.h"
#include "engine/Settings.h"
#include "shell/UpdateCheck.h"
#include "shell/win32/AutorunRegistry.h"
#include "shell/win32/MainForm.h"
#include "ui/win32/PasswordInput.h"

void TMainTrafnixForm::ShowSettingsWindow() {
  Show();
  BringToFrontAndFlash();
}

void TMainTrafnixForm::SettingsToControls() {
  if (FSettingsPages) FSettingsPages->SettingsToControls();
}

void TMainTrafnixForm::FormShow() {
  if (!FSettingsPages) CreateSettingsPages();
  FSettingsPages->FormShow();
}

void TMainTrafnixForm::CreateSettingsPages() {
  // A fixed dialog frame, centred on the screen.
  const HWND W = Handle();
  SetWindowLongPtrW(W, GWL_STYLE, (GetWindowLongPtrW(W, GWL_STYLE) & ~(WS_THICKFRAME | WS_MAXIMIZEBOX)) | WS_CAPTION |
                                      WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN);
  SetWindowPos(W, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  SetCaption(Translate("Settings"));
  SetClientSize(500, 430);
  CenterOn(nullptr);
  DialogKeys = true;

  auto P = std::make_unique<TSettingsPages>(W, FSampleHistogram);
  P->IsAutorunEnabled = [] { return IsSystemAutorunEnabled(); };
  P->SetAutorun = [this](bool Enable) {
    SetSystemAutorun(Enable, [this](const std::string& Text) { ShowErrorMessage(Text); });
  };
  P->GetAutoCheck = [] { return UpdateChecker && UpdateChecker->FAutoCheck; };
  P->SetAutoCheck = [](bool Enable) {
    if (UpdateChecker) UpdateChecker->FAutoCheck = Enable;
  };
  P->OnResetGraph = [this] { ButtonResetGraphClick(); };
  P->OnPassword = [this] { SetPassword(Handle(), UserPass); };
  P->LoadGraphBackImage = [this](THistogram& G, bool Enabled, const std::string& File) {
    LoadGraphBackImage(G, Enabled, File);
  };
  P->StartSync = [] {
    ::StartSync();
    return SyncRunning.load();
  };
  if (SyncRunning) P->SyncStartedAtStartup();
  P->ShowError = [this](const std::string& Text) { ShowErrorMessage(Text); };
  P->HideWindow = [this] { Hide(); };
  P->HourMapDB = DiskDB.get();
  P->Applied = [this] {
    ApplySettings();
    SaveSettings();
    // The grid may have changed the present hour's status.
    FTick.RefreshHourStatus();
    FTick.ResetCounters();
  };
  // Key preview: Ctrl+O opens the hidden options from any control.
  OnKeyDown = [this](WPARAM Key) {
    if (Key != 'O' || GetKeyState(VK_CONTROL) >= 0 || !FSettingsPages || !FSettingsPages->OnHiddenOptions) return false;
    FSettingsPages->OnHiddenOptions();
    return true;
  };
  P->Create();
  FSettingsPages = std::move(P);
  // The exchange that start-up could not start: the box says why.
  if (SyncInstances && !SyncRunning && !SyncErrorText.empty()) FSettingsPages->cbSyncInstances.SetEnabled(false);
  FSettingsPages->SettingsToControls();
  FSettingsPages->pcPages.SetActivePageIndex(0);
}
