// The tray menu, the icon's clicks, the hot keys and the language of the main window.
#include "common/Format.h"
#include "common/Language.h"
#include "common/win32/Wide.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"
#include "platform/win32/OSError.h"
#include "platform/Process.h"
#include "shell/ProgramEntry.h"
#include "shell/TrayIconGuid.h"
#include "ui/win32/Application.h"
#include "shell/UpdateCheck.h"
#include "shell/win32/MainForm.h"
#include "ui/win32/FileDialogs.h"

namespace {
// The shown items of Items appended to Menu, submenus made on the way (freed with Menu).
void FillMenu(HMENU Menu, const std::vector<TTrayMenuItem>& Items) {
  // A submenu's items are filled into their own popup before that popup is attached to its parent.
  // The order of Items is the order on screen.
  for (const TTrayMenuItem& I : Items) {
    // A hidden item is dropped together with its submenu, as the recursion below is not reached
    // for it.
    if (!I.Visible) continue;
    std::wstring Caption = ToWide(I.Caption);
    MENUITEMINFOW Info{};
    Info.cbSize = sizeof Info;
    Info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    Info.fType = I.Separator ? MFT_SEPARATOR : (I.Radio ? MFT_RADIOCHECK : MFT_STRING);
    Info.fState = (I.Checked ? MFS_CHECKED : 0) | (I.Enabled ? 0 : MFS_GRAYED) | (I.Default ? MFS_DEFAULT : 0);
    // This number is what TrackPopupMenu hands back in ShowTrayMenu, so it must be one that
    // RunTrayCommand understands.
    Info.wID = I.Command;
    // Caption has to live until InsertMenuItemW returns; Windows copies the text there.
    Info.dwTypeData = Caption.data();
    if (I.Submenu) {
      Info.fMask |= MIIM_SUBMENU;
      Info.hSubMenu = CreatePopupMenu();
      FillMenu(Info.hSubMenu, I.Items);
    }
    if (I.Separator) Info.fMask &= ~MIIM_STRING;
    // The present item count, taken as a position, puts the item at the end.
    InsertMenuItemW(Menu, GetMenuItemCount(Menu), TRUE, &Info);
  }
}
}  // namespace

// Copies the settings and window state into one TTrayMenuState for BuildTrayMenu. FDialupMenu is
// used as it stands, so ShowTrayMenu refreshes it first.
std::vector<TTrayMenuItem> TMainTrafnixForm::TrayMenuItems() {
  TTrayMenuState S;
  S.GraphChecked = FGraphChecked;
  S.GraphWindowShown = FGraphForm && FGraphForm->Shown();
  S.ShowInTray = ShowInTray;
  S.EnableTransparent = EnableTransparent;
  S.EnableClickThrough = EnableClickThrough;
  S.ReadOnly = ReadOnlyMode;
  S.Dialup = FDialupMenu;
  S.Languages = FLanguageMenu.Names();
  S.CheckedLanguage = FLanguageMenu.CheckedIndex();
  return BuildTrayMenu(S);
}

// Builds the menu anew, waits until the user chooses or dismisses it, then runs the choice. The
// command runs after DestroyMenu, so a window it opens does not keep the menu's handles alive.
void TMainTrafnixForm::ShowTrayMenu() {
  // The phone book and the connections as they are now; the clicks refer to this list.
  FDialupMenu = BuildDialupMenu(ShowDialupFeatures, *Ras);
  const std::vector<TTrayMenuItem> Items = TrayMenuItems();
  // The menu closes properly only when its owner is the foreground window.
  SetForegroundWindow(Handle());
  HMENU Menu = CreatePopupMenu();
  FillMenu(Menu, Items);
  POINT At;
  GetCursorPos(&At);
  // TPM_RETURNCMD makes the call return the chosen command instead of sending it as a message; 0
  // means that nothing was chosen, so a command numbered 0 could not be run from here.
  const UINT_PTR Cmd =
      TrackPopupMenu(Menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, At.x, At.y, 0, Handle(), nullptr);
  DestroyMenu(Menu);  // and its submenus
  ::PostMessageW(Handle(), WM_NULL, 0, 0);
  if (Cmd) RunTrayCommand(static_cast<TTrayCommand>(Cmd));
}

// Serves both the menu and the hot keys. Two ranges of numbers carry an index: languages from
// tcLanguage to tcLast inclusive, dial-up entries from tcDialupEntry up to but not including
// tcLanguage. For example, tcDialupEntry + 2 calls DialupMenuClick with index 2. A fixed command
// must lie outside both ranges, or the switch would not see it.
void TMainTrafnixForm::RunTrayCommand(TTrayCommand Command) {
  if (Command >= tcLanguage && Command <= tcLast) return LanguageItemClick(Command - tcLanguage);
  if (Command >= tcDialupEntry && Command < tcLanguage)
    return DialupMenuClick(FDialupMenu, Command - tcDialupEntry, *Ras);
  switch (Command) {
    case tcToggleGraph: ActionToggleGraphExecute(); break;
    case tcResetGraph: ActionResetGraphExecute(); break;
    case tcToggleClickThrough: ActionToggleClickThroughExecute(); break;
    case tcSpeedMeter: ActionSpeedMeterExecute(); break;
    case tcUsageStats: ActionUsageStatsExecute(); break;
    case tcQuota: ActionQuotaExecute(); break;
    case tcSettings: ActionSettingsExecute(); break;
    case tcTraceRoute: ActionTraceRouteExecute(); break;
    case tcPing: ActionPingExecute(); break;
    case tcNetStat: ActionNetStatExecute(); break;
    case tcConnectionMonitor: ActionConnectionMonitorExecute(); break;
    case tcHelp: ActionHelpExecute(); break;
    case tcAbout: ActionAboutExecute(); break;
    case tcExit: ActionExitExecute(); break;
    case tcDropDialup: ::HangUpDialup("", *Ras); break;
    case tcOpenLanguageFile: OpenLanguageFile(); break;
    default: break;
  }
}

// The single click waits on TimerClick for the system's double-click time, read at every click.
uint32_t TMainTrafnixForm::DoubleClickTime() { return GetDoubleClickTime(); }
void TMainTrafnixForm::StartClickTimer(uint32_t Milliseconds) {
  // The timer is off while its interval changes, then starts with the new one.
  TimerClick.SetEnabled(false);
  TimerClick.SetInterval(Milliseconds);
  TimerClick.SetEnabled(true);
}
void TMainTrafnixForm::StopClickTimer() { TimerClick.SetEnabled(false); }

void TMainTrafnixForm::ShowClickBalloon(int InfoKind) {
  std::string Title, Text;
  GetInfoText(InfoKind, Title, Text);
  ShowBalloon(Title, Text);
}

// Can be called again after the shortcuts change: the earlier registrations are dropped first, as
// Windows refuses a combination that is still registered.
void TMainTrafnixForm::RegisterHotKeys() {
  UnregisterHotKeys();
  for (const THotKey& K : HotKeysToRegister(ClickThruShortCut, GraphShortCut, UsageShortCut)) {
    if (RegisterHotKey(Handle(), K.Id, K.Modifiers, K.Key)) {
      FHotKeys.push_back(K.Id);
      continue;
    }
    // Taken by another program or not a valid combination: said once, and the others still work.
    const DWORD Error = GetLastError();
    // The error code is read before this line because the calls that build the message could
    // overwrite the thread's last error.
    ShowErrorMessage(Format(Translate("Cannot use %s as a hotkey: %s"), ShortCutToText(K.ShortCut), SysErrorMessage(Error)));
  }
}

void TMainTrafnixForm::UnregisterHotKeys() {
  // Goes through the fixed ids 0 to 2 and not through FHotKeys; for an id that is not registered
  // the call merely fails. An id of 3 or more from HotKeysToRegister would stay registered.
  for (int Id = 0; Id < 3; ++Id) UnregisterHotKey(Handle(), Id);
  FHotKeys.clear();
}

void TMainTrafnixForm::HandleHotKey(int Id) {
  // A command of 0 means that there is nothing to run for this id.
  if (const TTrayCommand C = HotKeyCommand(Id, UsageHotkeyOpensQuota)) RunTrayCommand(C);
}

void TMainTrafnixForm::TranslateUI() {
  // The graph's caption contains the adapter's name and is composed apart from the registered
  // texts, so it is renewed by its own call.
  UITexts.Apply();
  UpdateGraphCaption();
}

void TMainTrafnixForm::TranslateUpdateTexts() {
  if (UpdateChecker) ::TranslateUpdateTexts(*UpdateChecker);
}

void TMainTrafnixForm::BuildLanguageMenu() { FLanguageMenu.Build(); }

void TMainTrafnixForm::LanguageItemClick(size_t Index) { FLanguageMenu.Click(Index); }

void TMainTrafnixForm::LanguageChanged() {
  // A language of the embedded table is the one saved; a file's language is not.
  if (!Language().LoadedFromFile()) UserLanguage = Language().LanguageName();
  TranslateUpdateTexts();
  FTick.ForceInfoUpdate = true;
  FTick.ForceHintUpdate = true;
  TranslateUI();
  // The router's rows carry its name in the language of the moment.
  FTick.FollowCurrentEntry();
}

// ChooseLanguageFile, when set, takes the place of the file dialog. Cancelling either one leaves
// the language as it is.
void TMainTrafnixForm::OpenLanguageFile() {
  std::string FileName;
  const bool Chosen = ChooseLanguageFile ? ChooseLanguageFile(FileName)
                                         : PromptForOpenFile(Handle(), "Language Files (*.ini)|*.ini", FileName);
  // A file that cannot be used raises to the error box; the language stays.
  if (Chosen) FLanguageMenu.OpenFile(FileName);
}

std::array<uint8_t, 16> TMainTrafnixForm::GetTrayIconGuid() { return TrayIconGuidFor(ProgramPath()); }

void TMainTrafnixForm::LoadCustomIcon() {
  std::string File = ProgramPath();
  const size_t Dot = File.find_last_of('.');
  // The dot counts as an extension only if it lies after the first character of the file name. In
  // "C:\v1.2\tool" the dot is at 5 and the last separator at 7; 5 > 8 fails, so the folder name
  // stays whole and ".ico" is appended. Without a separator, npos + 1 wraps to 0 and the test
  // still works.
  if (Dot != std::string::npos && Dot > File.find_last_of("\\/") + 1) File.erase(Dot);
  File += ".ico";
  if (GetFileAttributesW(ToWide(File).c_str()) == INVALID_FILE_ATTRIBUTES) return;
  const auto Load = [&](int Size) {
    const HANDLE H = LoadImageW(nullptr, ToWide(File).c_str(), IMAGE_ICON, Size, Size, LR_LOADFROMFILE);
    if (!H) RaiseLastOSError();
    return static_cast<HICON>(H);
  };
  // Size 0 without LR_DEFAULTSIZE loads the icon at the size stored in the file; the copy loaded
  // below has the small-icon size.
  Application().SetIcon(Load(0));
  if (FCustomIcon) DestroyIcon(FCustomIcon);
  FCustomIcon = Load(GetSystemMetrics(SM_CXSMICON));
}
