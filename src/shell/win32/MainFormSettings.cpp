// The main window as the settings window: its pages are made on its own window, part by part, the
// first time it is opened, and OK and Apply carry the controls into the settings, apply and save them.
#include "common/CallQueue.h"
#include "common/Format.h"
#include "common/Language.h"
#include "common/win32/Wide.h"
#include "engine/AdapterList.h"
#include "engine/DiskDB.h"
#include "engine/LanExchange.h"
#include "engine/MonitoredConnections.h"
#include "engine/RouterComm.h"
#include "engine/Settings.h"
#include "shell/GraphSettings.h"
#include "shell/TranslateUI.h"
#include "shell/TrayMenu.h"
#include "shell/UpdateCheck.h"
#include "shell/win32/AutorunRegistry.h"
#include "shell/win32/DialupPage.h"
#include "shell/win32/MainForm.h"
#include "shell/win32/ManageIPForm.h"
#include "shell/win32/NetworkSelectionForm.h"
#include "shell/win32/NotificationsPage.h"
#include "shell/win32/RouterSelectForm.h"
#include "ui/win32/ModalJob.h"
#include "stats/win32/ReportsPage.h"
#include "stats/win32/TotalsForm.h"
#include "ui/win32/PasswordInput.h"
#include "ui/win32/UtilWindow.h"

namespace {
// Null when the adapters are of another kind or the pointer itself is null, so each caller tests
// the result before using the list.
TAdapterList* AdapterListOf(ITickAdapters* Adapters) {
  auto* Monitored = dynamic_cast<TMonitoredConnections*>(Adapters);
  return Monitored ? &Monitored->List() : nullptr;
}
}  // namespace

// The window being made by the first opening, until it is whole.
struct TSettingsBuild {
  std::unique_ptr<TSettingsPages> Pages;
  int HostedMade = 0;
};

// The first opening makes the window one part per message, so the tray, the graph and the tick are
// served meanwhile (the parts together take a few hundred milliseconds under Wine); it shows whole.
// A request while it is being made changes nothing: it shows when done.
void TMainTrafnixForm::ShowSettingsWindow() {
  if (!FSettingsPages) {
    if (!FSettingsBuild) ContinueSettingsWindow();
    return;
  }
  Show();
  BringToFrontAndFlash();
}

void TMainTrafnixForm::ContinueSettingsWindow() {
  if (CreateSettingsPart()) {
    UtilWindow();  // the queue's wake
    Queue([this, Build = std::weak_ptr<TSettingsBuild>(FSettingsBuild)] {
      // Gone: the window was made meanwhile, its making failed, or the program ends.
      if (Build.lock()) ContinueSettingsWindow();
    });
    return;
  }
  ShowSettingsWindow();
}

void TMainTrafnixForm::SettingsToControls() {
  // Before the first showing there are no controls to fill; CreateSettingsPages makes this same
  // call on the pages once they exist.
  if (FSettingsPages) FSettingsPages->SettingsToControls();
}

void TMainTrafnixForm::FormShow() {
  if (!FSettingsPages) CreateSettingsPages();
  FSettingsPages->FormShow();
}

void TMainTrafnixForm::CreateSettingsPages() {
  while (CreateSettingsPart()) {
  }
}

bool TMainTrafnixForm::CreateSettingsPart() {
  if (!FSettingsBuild) FSettingsBuild = std::make_shared<TSettingsBuild>();
  TSettingsBuild& Build = *FSettingsBuild;
  try {
    if (!Build.Pages) Build.Pages = NewSettingsPages();
    TSettingsPages& P = *Build.Pages;
    if (P.CreateNextPart()) return true;
    switch (Build.HostedMade++) {
      case 0: P.HostPage<TNotificationsPage>(hpNotifications); return true;
      case 1:
        P.HostPage<TDialupPage>(hpDialUp).OnDialNow = [this](const std::string& Entry) { DialAndLaunch(Entry); };
        return true;
      case 2: P.HostPage<TReportsPage>(hpReports); return true;
      default: break;
    }
    FSettingsPages = std::move(Build.Pages);
  } catch (...) {
    // The next opening starts again.
    FSettingsBuild.reset();
    throw;
  }
  FSettingsBuild.reset();
  FinishSettingsPages();
  return false;
}

std::unique_ptr<TSettingsPages> TMainTrafnixForm::NewSettingsPages() {
  // A fixed dialog frame, centred on the screen.
  const HWND W = Handle();
  SetWindowLongPtrW(W, GWL_STYLE, (GetWindowLongPtrW(W, GWL_STYLE) & ~(WS_THICKFRAME | WS_MAXIMIZEBOX)) | WS_CAPTION |
                                      WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN);
  SetWindowPos(W, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  SetCaption(Translate("Settings"));
  SetClientSize(SettingsClientWidth, SettingsClientHeight);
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
    RefreshTotalsForm();
  };
  P->SelectCurrentInterface = [this] { SelectCurrentInterface(); };
  P->StoreSelectedInterface = [this] { StoreSelectedInterface(); };
  P->IsCaptureEntrySelected = [this] {
    const TAdapterEntry* E = SelectedInterfaceEntry();
    return E && E->Kind == akCaptureDevice;
  };
  P->UpdateInterfaceComboState = [this] {
    TSettingsPages& Pages = *FSettingsPages;
    if (Pages.cbIgnoreLAN.Checked()) Pages.cmbInterfaces.SetItemIndex(0);
    Pages.cmbInterfaces.SetEnabled(!Pages.cbIgnoreLAN.Checked());
    UpdateInterfaceInfo();
  };
  P->OnMonitorRouter = [this] {
    if (!TRouterSelectForm::Execute(Handle(), RouterInfo)) return;
    RefreshAdapters();
    InterfaceGuid = RouterGuid;
    SelectCurrentInterface();
    StoreSelectedInterface();
    FSettingsPages->OptionChanged();
  };
  P->OnNetworks = [this] {
    TAdapterList* L = AdapterListOf(FAdapters.get());
    if (RunNetworkSelection(Handle(), [L] {
          if (!L) return;
          // ARP waits out a silent gateway: asked on a worker while the program goes on.
          auto Answer = std::make_shared<TAddressLookups>();
          if (RunModalJob([&Helper = L->Helper(), Answer] { *Answer = LookUpAddresses(Helper, 0); }, nullptr, nullptr))
            L->CompleteLookups(*Answer);
        }))
      FSettingsPages->OptionChanged();
  };
  P->OnSetupLAN = [this] {
    if (ShowIPRangeManager(Handle())) FSettingsPages->OptionChanged();
  };
  P->OnHiddenOptions = [this] { ActionHiddenOptionsExecute(); };
  P->UpdateHotKeyHints = [this] {
    for (THotKeyEdit* E : {&FSettingsPages->UsageHotkey, &FSettingsPages->GraphHotKey, &FSettingsPages->ClickThruHotKey})
      E->SetHint(ShortCutToText(E->ShortCut()));
  };
  P->OnHelp = [this] { ActionHelpExecute(); };
  // Key preview: Ctrl+O opens the hidden options from any control.
  OnKeyDown = [this](WPARAM Key) {
    if (Key != 'O' || GetKeyState(VK_CONTROL) >= 0 || !FSettingsPages || !FSettingsPages->OnHiddenOptions) return false;
    FSettingsPages->OnHiddenOptions();
    return true;
  };
  return P;
}

void TMainTrafnixForm::FinishSettingsPages() {
  TSettingsPages& Pages = *FSettingsPages;
  // The interface box also shows the chosen entry's address.
  Pages.cmbInterfaces.OnChange = [this, Changed = std::move(Pages.cmbInterfaces.OnChange)] {
    UpdateInterfaceInfo();
    if (Changed) Changed();
  };
  OnClickThroughChanged = [this](bool On) { FSettingsPages->cbEnableClickThrough.SetChecked(On); };
  RegisterSettingsTexts(static_cast<TSettingsPageOf<TDialupPage>&>(*Pages.HostedPage(hpDialUp)).Page);
  FSettingsPages->ShowFeatures(ShowDialupFeatures, ShowPeakHrFeatures);
  FillInterfaceCombo();
  if (SyncInstances && !SyncRunning && !SyncErrorText.empty()) FSettingsPages->cbSyncInstances.SetEnabled(false);
  FSettingsPages->SettingsToControls();
  FSettingsPages->pcPages.SetActivePageIndex(0);
}

namespace {
// Edits, hot-key edits, choosers and pages hold values or other controls: their text is never a caption.
bool IsCaption(TControl* C) {
  return dynamic_cast<TLabel*>(C) || dynamic_cast<TButton*>(C) || dynamic_cast<TCheckable*>(C) ||
         dynamic_cast<TGroupBox*>(C);
}
}  // namespace

// The window's captions and lists follow the interface language.
void TMainTrafnixForm::RegisterSettingsTexts(TDialupPage& Dialup) {
  TSettingsPages& Pages = *FSettingsPages;
  for (const auto& [Name, Control] : Pages.NamedControls()) {
    // These texts are composed by the window itself; they are registered whole below.
    if (Name == "cmbVolumeMult" || Name == "ButtonNetworks" || Name == "GroupBoxSync") continue;
    const std::vector<std::string> Texts = SettingsWindowTextsOf(Name);
    if (Texts.empty()) continue;
    if (auto* Combo = dynamic_cast<TComboBox*>(Control)) {
      UITexts.AddList("Settings." + Name, Texts,
                      {[Combo] { return Combo->ItemIndex(); }, [Combo](int I) { Combo->SetItemIndex(I); },
                       [Combo](const std::vector<std::string>& Items) { Combo->SetItems(Items); }});
    } else if (Texts.size() == 1 && IsCaption(Control)) {
      UITexts.AddCaption("Settings." + Name, Texts[0], [Control](const std::string& T) { Control->SetText(T); });
    }
  }
  for (auto [Name, Group] : {std::pair{"rgUnit", &Pages.rgUnit}, std::pair{"GraphTypeRadioGroup", &Pages.GraphTypeRadioGroup}})
    UITexts.AddList(std::string("Settings.") + Name + ".Items", SettingsWindowTextsOf(std::string(Name) + ".Items"),
                    {[Group] { return Group->ItemIndex(); }, [Group](int I) { Group->SetItemIndex(I); },
                     [Group](const std::vector<std::string>& Items) { Group->SetItems(Items); }});
  UITexts.AddCaption("Settings.PanelGradColour", "Double-click to set colour",
                     [&Pages](const std::string& T) { Pages.PanelGradColour.SetCaption(T); });
  UITexts.AddStep("Settings.BackImageChooser",
                  [&Pages] { Pages.BackImageChooser.SetFilter(Translate("Images") + " (*.bmp)", "*.bmp"); });
  UITexts.AddStep("Settings.ComboBoxMonthStarts", [&Pages] { Pages.FillMonthDays(); });
  // The rate units and the "D" and "U" of the sample graph and of the graph window.
  UITexts.AddStep("Settings.HistogramUnits", [this] {
    SetHistogramUnits(FSampleHistogram);
    if (FGraphForm) SetHistogramUnits(FGraphForm->Histogram());
    FSettingsPages->SampleGraphView.Invalidate();
  });
  UITexts.AddStep("Settings.cmbVolumeMult", [&Pages] {
    const int Index = Pages.cmbVolumeMult.ItemIndex();
    Pages.cmbVolumeMult.SetItems(VolumeMultTexts());
    Pages.cmbVolumeMult.SetItemIndex(Index);
  });
  UITexts.AddComposed("Settings.ButtonNetworks", [] { return Translate("Networks") + "..."; },
                      [&Pages](const std::string& T) { Pages.ButtonNetworks.SetText(T); });
  // The exchange that start-up could not start: its group says why, in every language.
  const bool SyncFailed = SyncInstances && !SyncRunning && !SyncErrorText.empty();
  const auto SyncCaption = [&Pages, SyncFailed](const std::string& T) {
    Pages.GroupBoxSync.SetText(SyncFailed ? Format("%s (%s)", T, SyncErrorText) : T);
  };
  UITexts.AddCaption("Settings.GroupBoxSync", "Synchronisation", SyncCaption);
  SyncCaption(Translate("Synchronisation"));
  const std::vector<std::string> PageTexts = SettingsWindowTextsOf("Pages");
  for (size_t I = 0; I < PageTexts.size() && static_cast<int>(I) < Pages.pcPages.PageCount(); ++I)
    UITexts.AddCaption("Settings.Pages." + std::to_string(I), PageTexts[I],
                       [&Pages, I](const std::string& T) { Pages.pcPages.SetPageCaption(static_cast<int>(I), T); });
  UITexts.AddCaption("Settings.SettingsWindow", "Settings", [this](const std::string& T) { SetCaption(T); });
  Dialup.RegisterTexts(UITexts, "Settings.Dialup.");
  UITexts.AddStep("Settings.HostedPages", [&Pages] {
    if (auto* N = dynamic_cast<TSettingsPageOf<TNotificationsPage>*>(Pages.HostedPage(hpNotifications)))
      N->Page.TranslateUI();
    if (auto* R = dynamic_cast<TSettingsPageOf<TReportsPage>*>(Pages.HostedPage(hpReports))) R->Page.TranslateUI();
  });
  // The entry names are translated when the list is built.
  UITexts.AddStep("Settings.Interfaces", [this] {
    const int Index = FSettingsPages->cmbInterfaces.ItemIndex();
    RefreshAdapters();
    if (Index >= 0 && Index < FSettingsPages->cmbInterfaces.Count()) FSettingsPages->cmbInterfaces.SetItemIndex(Index);
    UpdateInterfaceInfo();
  });
}

// The box follows through the list's rebuild notice.
void TMainTrafnixForm::RefreshAdapters() {
  if (auto* Monitored = dynamic_cast<TMonitoredConnections*>(FAdapters.get())) Monitored->RefreshList();
  FTick.FollowCurrentEntry();
}

void TMainTrafnixForm::FillInterfaceCombo() {
  if (!FSettingsPages) return;
  std::vector<std::string> Names;
  // Box positions must equal list positions, because SelectCurrentInterface and
  // SelectedInterfaceEntry use one index for both. Sorting or filtering the names here alone would
  // pair them with the wrong adapters.
  if (const TAdapterList* L = AdapterListOf(FAdapters.get()))
    for (size_t I = 0; I < L->Count(); ++I) Names.push_back(L->Items(I).GetDisplayName());
  FSettingsPages->cmbInterfaces.SetItems(Names);
}

// Every rebuild of the list (an address change, a new gateway, the router chosen) refills the box and
// renames the graph window, whether or not the settings window was ever shown.
void TMainTrafnixForm::ListRebuilt() {
  FillInterfaceCombo();
  SelectCurrentInterface();
}

void TMainTrafnixForm::SelectCurrentInterface() {
  if (!FSettingsPages) return UpdateGraphCaption();
  int Found = -1;
  if (const TAdapterList* L = AdapterListOf(FAdapters.get()))
    for (size_t I = 0; I < L->Count() && Found < 0; ++I)
      if (L->Items(I).Guid == InterfaceGuid) Found = static_cast<int>(I);
  FSettingsPages->cmbInterfaces.SetItemIndex(Found);
  FSettingsPages->UpdateDependentControls();
  UpdateInterfaceInfo();
  UpdateGraphCaption();
}

// The result points into the adapter list, so use it at once and do not keep it over a rebuild. It
// is null without pages, without a list or with no valid selection.
const TAdapterEntry* TMainTrafnixForm::SelectedInterfaceEntry() const {
  const TAdapterList* L = AdapterListOf(FAdapters.get());
  if (!FSettingsPages || !L) return nullptr;
  const int I = FSettingsPages->cmbInterfaces.ItemIndex();
  return I >= 0 && static_cast<size_t>(I) < L->Count() ? &L->Items(I) : nullptr;
}

void TMainTrafnixForm::StoreSelectedInterface() {
  const TAdapterEntry* E = SelectedInterfaceEntry();
  // With nothing selected the stored adapter is kept. Choosing the same one again must not reset
  // the sample count, so that case leaves early too.
  if (!E || E->Guid == InterfaceGuid) return;
  InterfaceGuid = E->Guid;
  FTick.SampleCount = 0;
}

void TMainTrafnixForm::UpdateInterfaceInfo() {
  if (!FSettingsPages) return;
  TComboBox& Box = FSettingsPages->cmbInterfaces;
  // Cleared first, so that neither the early return below nor a name that fits leaves the previous
  // adapter's hint behind.
  Box.SetHint("");
  const TAdapterEntry* Selected = SelectedInterfaceEntry();
  if (!Selected) {
    FSettingsPages->lblIfInfo.SetText(Translate("Not Available"));
    return;
  }
  const TAdapterEntry& E = *Selected;
  // A name cut off by the box shows whole in its hint.
  const std::wstring Name = ToWide(E.GetDisplayName());
  RECT Client{};
  GetClientRect(Box.Handle(), &Client);
  const HDC DC = GetDC(Box.Handle());
  // A fresh DC carries the system font, so the control font must be selected for the width to
  // match what the box draws. The old font goes back before the DC is released.
  const HGDIOBJ Old = SelectObject(DC, ControlFont());
  SIZE Extent{};
  GetTextExtentPoint32W(DC, Name.c_str(), static_cast<int>(Name.size()), &Extent);
  SelectObject(DC, Old);
  ReleaseDC(Box.Handle(), DC);
  // Both widths are in pixels: a name 210 wide in a box 180 wide gets the hint, one 150 wide does
  // not.
  if (Extent.cx > Client.right - Client.left) Box.SetHint(E.GetDisplayName());
  const auto& H = E.HWAddr;
  // %.2x prints at least two lower-case hex digits, so an address byte of 10 appears as 0a and the
  // six groups keep their width.
  FSettingsPages->lblIfInfo.SetText(Translate("IP Address") + Format(": %s    MAC: %.2x-%.2x-%.2x-%.2x-%.2x-%.2x",
                                                                    E.IPAddr.ToString(), H[0], H[1], H[2], H[3],
                                                                    H[4], H[5]));
}
