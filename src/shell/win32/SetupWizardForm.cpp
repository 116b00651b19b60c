/*
 * Builds the wizard's window from a title band, a three-page notebook and a button bar, and runs
 * it modally for a host. FormCreate makes the controls, wires the bar's events to the form's
 * handlers and fills in the texts. Going forward from the language page calls OnLanguageChosen,
 * through which RunSetupWizard switches the language and fills the connection list; the texts are
 * then translated again. The remaining choices reach the host after the modal loop, and only if
 * the wizard ended with mrOk.
 */
#include "shell/win32/SetupWizardForm.h"

#include "common/Exceptions.h"
#include "common/Language.h"
#include "ui/HighDPI.h"
#include "ui/win32/MessageBox.h"

namespace {
HICON SystemIcon(LPCWSTR Id) { return LoadIconW(nullptr, Id); }
constexpr int TitleHeight = 59;
constexpr std::string_view ConnectionText = TranslatableText(
    "Please choose one specific network connection that you are using to connect to the Internet. Otherwise "
    "Trafnix readings may be incorrect.");
constexpr std::string_view FinishText = TranslatableText(
    "Initial Trafnix configuration is now complete. Once you click Finish, it will start and will be available "
    "through the icon in the notification area.");
}  // namespace

void TWizardTitlePanel::PaintTo(TCanvas& Target) {
  const TRect C = ClientRect();
  Target.FillRect(C, clWhite);
  Target.SetPen(GetSysColor(COLOR_BTNSHADOW), 1);
  Target.MoveTo(0, C.Height() - 1);
  Target.LineTo(C.Width(), C.Height() - 1);
}

LRESULT TWizardTitlePanel::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // The labels and the picture on the band share its white.
  if (Msg == WM_CTLCOLORSTATIC) {
    // The background colour fills the cells behind the text and the returned brush fills the rest
    // of the control, so both have to be white. A stock brush is owned by the system and needs no
    // deletion.
    SetBkColor(reinterpret_cast<HDC>(WParam), RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
  }
  return TWinControl::WndProc(Msg, WParam, LParam);
}

TSetupWizardForm::TSetupWizardForm(std::function<uint16_t()> LocaleLanguageId)
    : FLocaleLanguageId(std::move(LocaleLanguageId)) {
  // Calling an empty std::function throws, so a missing source is replaced here and
  // GetLocaleLanguageName can call it without a test.
  if (!FLocaleLanguageId) FLocaleLanguageId = [] { return static_cast<uint16_t>(GetUserDefaultLangID()); };
  DialogKeys = true;
}

void TSetupWizardForm::CreateParams(TCreateParams& Params) {
  // The base class fills Params first; the assignments below then replace its styles whole instead
  // of adding to them. WS_EX_APPWINDOW gives this popup a taskbar button.
  TForm::CreateParams(Params);
  Params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  Params.ExStyle = WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW;
  Params.Caption = L"Trafnix";
}

void TSetupWizardForm::FormCreate() {
  const HWND H = Handle();
  SetClientSize(464, 320);
  RECT Client;
  GetClientRect(H, &Client);
  // These bounds are device pixels: the width is read back after SetClientSize and the height is
  // scaled by hand, whereas the controls below get unscaled units.
  TitlePanel.CreateWnd(H, {0, 0, Client.right, ScaleByDPI(TitleHeight)});
  const HWND T = TitlePanel.Handle();
  TitleImage.Create(T, SystemIcon(reinterpret_cast<LPCWSTR>(IDI_APPLICATION)), 408, 12, 32);
  lblWelcome.Create(T, "Welcome to the Trafnix configuration wizard!", 16, 12, 380, 18);
  FBold.ApplyTo(lblWelcome);
  lblStep.Create(T, "", 32, 34, 300, 16);

  const int BookTop = TitleHeight + 8, BookHeight = 320 - TitleHeight - 8 - TWizardBar::BarHeight;
  Notebook.Create(H, 0, BookTop, 464, BookHeight);
  const int GX = 12, GW = 440, GH = BookHeight - 8;

  // The order of the AddPage calls sets the page numbers: 0 language, 1 connection, 2 finish.
  // WizardBarPageChanging tests for 0 and 1, so a page inserted before these would break its test.
  const HWND L = Notebook.AddPage("LANGUAGE").Handle();
  gbLanguage.Create(L, Translate("Your language"), GX, 0, GW, GH);
  ImageFlag.Create(L, SystemIcon(reinterpret_cast<LPCWSTR>(IDI_INFORMATION)), GX + 16, 32, 32);
  lblLanguage.Create(L, Translate("Please choose your language"), GX + 64, 32, 340, 16);
  cmbLanguage.Create(L, GX + 64, 56, 240, 300);

  const HWND C = Notebook.AddPage("CONFIG").Handle();
  gbConnection.Create(C, "Your Internet connection", GX, 0, GW, GH);
  lblConnection.Create(C, std::string(ConnectionText), GX + 16, 24, GW - 32, 48);
  cmbInternetConnection.Create(C, GX + 16, 80, GW - 32, 300);
  cbAutoUpdate.Create(C, "Check for updates automatically", GX + 16, 120, GW - 32);

  const HWND F = Notebook.AddPage("FINISH").Handle();
  gbFinish.Create(F, "You are done", GX, 0, GW, GH);
  lblFinish.Create(F, std::string(FinishText), GX + 16, 24, GW - 32, 48);
  ImageTray.Create(F, SystemIcon(reinterpret_cast<LPCWSTR>(IDI_APPLICATION)), GX + 16, 84, 32);

  WizardBar.Create(H);
  WizardBar.SetEnableHelp(false);
  WizardBar.SetNoteBook(&Notebook);
  WizardBar.OnPageChanging = [this](TWizDirection D, int& Page) { WizardBarPageChanging(D, Page); };
  WizardBar.OnPageChange = [this] { UpdateStepText(); };
  WizardBar.OnEndClick = [this] { WizardBarEndClick(); };

  const std::vector<std::string> Names = SortedLanguageNames(Language().GetLanguageList());
  cmbLanguage.SetItems(Names);
  // The index is looked up in the same sorted vector that filled the box, so the two have to keep
  // one order.
  cmbLanguage.SetItemIndex(PreferredLanguageIndex(Names, GetLocaleLanguageName()));
  // Comes after the bar and all pages are made, because it sets captions on them and the step text
  // counts the pages.
  TranslateUI();
  UpdateStepText();
  CenterOn(nullptr);
}

// The leading :: picks the free function; the bare name would find this member, which takes no
// argument.
std::string TSetupWizardForm::GetLocaleLanguageName() const { return ::GetLocaleLanguageName(FLocaleLanguageId()); }

void TSetupWizardForm::UpdateStepText() { lblStep.SetText(WizardStepText(Notebook.PageIndex(), Notebook.PageCount())); }

void TSetupWizardForm::TranslateUI() {
  const std::pair<TControl*, std::string_view> Texts[] = {
      {&gbConnection, TranslatableText("Your Internet connection")},
      {&lblConnection, ConnectionText},
      {&lblFinish, FinishText},
      {&lblWelcome, TranslatableText("Welcome to the Trafnix configuration wizard!")},
      {&gbFinish, TranslatableText("You are done")},
      {&cbAutoUpdate, TranslatableText("Check for updates automatically")},
  };
  // The lookup starts from the English text and not from the text now shown, so this can run again
  // after each change of language.
  for (const auto& [Control, English] : Texts) Control->SetText(Translate(English));
  WizardBar.SetAbortCaption(Translate("&Cancel"));
  WizardBar.SetBackCaption("< " + Translate("&Back"));
  WizardBar.SetNextCaption(Translate("&Next") + " >");
  WizardBar.SetReadyCaption(Translate("&Finish"));
}

void TSetupWizardForm::WizardBarPageChanging(TWizDirection Direction, int& ShowPage) {
  // Only the step from page 0 to page 1 matters. Going back from page 2 to page 1 returns here,
  // while returning to page 0 and pressing Next runs the handler again.
  if (Direction != WzdNext || ShowPage != 1 || Notebook.PageIndex() != 0) return;
  try {
    if (OnLanguageChosen) OnLanguageChosen(*this);
  } catch (const Exception& E) {
    // ShowPage is the bar's own variable, passed by reference, so this changes the page it goes
    // to. The return below also leaves the texts untranslated after a failure.
    ShowPage = 0;  // stays on the language page
    ShowMessageBox(Handle(), E.Message(), mtError);
    return;
  }
  TranslateUI();
}

void TSetupWizardForm::WizardBarEndClick() { ModalResult = WizardBar.Ready() ? mrOk : mrCancel; }

bool RunSetupWizard(ISetupWizardHost& Host, std::function<uint16_t()> LocaleLanguageId) {
  TSetupWizardForm W(std::move(LocaleLanguageId));
  W.OnLanguageChosen = [&Host](TSetupWizardForm& F) {
    Host.SelectLanguage(F.cmbLanguage.Text());
    // Stays at -1, no selection, unless the host sets it. The items go in before the index, which
    // refers to them.
    int Selected = -1;
    F.cmbInternetConnection.SetItems(Host.RefreshConnections(Selected));
    F.cmbInternetConnection.SetItemIndex(Selected);
  };
  W.Create();
  W.cbAutoUpdate.SetChecked(true);
  if (W.ShowModal() != mrOk) return false;
  // The host gets the position in the list that RefreshConnections last returned, not the
  // connection's name.
  Host.Accept(W.cmbInternetConnection.ItemIndex(), W.cbAutoUpdate.Checked());
  return true;
}
