#include "shell/win32/DialupPage.h"

#include <shellapi.h>

#include "common/Language.h"
#include "common/win32/Wide.h"
#include "engine/RasLogger.h"
#include "engine/Settings.h"
#include "shell/DialupActions.h"
#include "shell/TranslateUI.h"
#include "ui/win32/FileDialogs.h"

namespace {
// Serves FindLaunchProgram as its test for an existing program. A path whose attributes cannot be
// read counts as no file, and so does a folder.
bool IsFile(const std::string& Name) {
  const DWORD A = GetFileAttributesW(ToWide(Name).c_str());
  return A != INVALID_FILE_ATTRIBUTES && !(A & FILE_ATTRIBUTE_DIRECTORY);
}

// The index of the program's small icon in the shell's image list; -1 when the shell cannot tell.
int SmallIconIndex(const std::string& Line) {
  const std::string File = FindLaunchProgram(Line, IsFile).Program;
  SHFILEINFOW Info{};
  // The index means something only in the system's small image list, so these flags must match the
  // ones the constructor uses to fetch that list.
  if (!SHGetFileInfoW(ToWide(File).c_str(), 0, &Info, sizeof Info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON)) return -1;
  return Info.iIcon;
}
}  // namespace

// A true Result makes the list view keep the edited text, a false one restores the old. Selection
// changes go on to TListView after the callback; a selection set by code raises them too, so the
// handler must stand being called during a refresh.
bool TLaunchListView::Notify(NMHDR& Header, LRESULT& Result) {
  if (Header.code == LVN_ENDLABELEDITW) {
    const auto& Edit = reinterpret_cast<NMLVDISPINFOW&>(Header);
    // No text: the edit was cancelled.
    Result = Edit.item.pszText != nullptr;
    if (Edit.item.pszText && OnEdited) OnEdited(Edit.item.iItem, FromWide(Edit.item.pszText));
    return true;
  }
  if (Header.code == LVN_ITEMCHANGED && OnSelectionChanged) OnSelectionChanged();
  return TListView::Notify(Header, Result);
}

TDialupPage::TDialupPage(HWND Parent, std::function<void()> OnChange, const IRasApi& Ras)
    : FOnChange(std::move(OnChange)), FRas(Ras) {
  Page.Create(Parent, 0, 0, 610, 330);
  const HWND P = Page.Handle();
  DialUpGroupBox.Create(P, Translate("Dial-up connection"), 8, 4, 594, 108);
  lblDialConnection.Create(P, Translate("Dial the following connection on startup"), 20, 24, 570, 17);
  DialUpComboBox.Create(P, 20, 44, 320);
  DialNowButton.Create(P, Translate("&Dial now"), 350, 42, 120, 25);
  DialPropButton.Create(P, Translate("&Properties"), 476, 42, 114, 25);
  cbRedialIfFrozen.Create(P, Translate("Redial if the connection seems to hang"), 20, 82, 570, 17);
  DialupRunGroupBox.Create(P, Translate("Launch the following applications"), 8, 120, 594, 204);
  DialupLaunchListView.Create(P, 20, 140, 452, 172);
  DialupLaunchListView.AddColumn(Translate("Application"), 316);
  ActionDialupLaunchAdd.Create(P, Translate("&Add..."), 478, 140, 112, 25);
  ActionDialupLaunchDel.Create(P, Translate("&Delete"), 478, 170, 112, 25);

  // The shell's list of small icons is shared by every program: the list view must not free it.
  const HWND LV = DialupLaunchListView.Handle();
  SetWindowLongW(LV, GWL_STYLE, GetWindowLongW(LV, GWL_STYLE) | LVS_SHAREIMAGELISTS | LVS_EDITLABELS);

  DialUpComboBox.OnChange = [this] {
    UpdateControlState();
    Changed();
  };
  cbRedialIfFrozen.OnClick = [this] { Changed(); };
  DialNowButton.OnClick = [this] {
    const std::string Entry = SelectedEntry();
    if (Entry.empty()) return;
    if (OnDialNow) OnDialNow(Entry);
    else DialEntry(Entry, FRas);
  };
  DialPropButton.OnClick = [this] {
    const std::string Entry = SelectedEntry();
    if (!Entry.empty()) ShowEntryProperties(Entry, FRas);
  };
  ActionDialupLaunchAdd.OnClick = [this] {
    std::string FileName;
    const bool Chosen = ChooseProgram ? ChooseProgram(FileName)
                                      : PromptForOpenFile(Page.Handle(),
                                                          Translate("Executable Files") + "|*.exe;*.com", FileName);
    if (Chosen) AddLaunchProgram(FileName);
  };
  ActionDialupLaunchDel.OnClick = [this] { DeleteSelectedLine(); };
  DialupLaunchListView.OnEdited = [this](int Index, const std::string& Text) { EditLine(Index, Text); };
  DialupLaunchListView.OnSelectionChanged = [this] { UpdateControlState(); };
  FillDialupCombo();
  UpdateControlState();
}

// "None" takes index 0, so phone book entry n (from 0) sits at n + 1: with Home and Work listed,
// index 2 is Work. A phone book that cannot be read leaves the box disabled on "None".
void TDialupPage::FillDialupCombo() {
  std::vector<std::string> Items{Translate("None")};
  std::vector<std::string> Names;
  const bool Listed = GetPhonebookEntries(Names, FRas);
  Items.insert(Items.end(), Names.begin(), Names.end());
  DialUpComboBox.SetItems(Items);
  DialUpComboBox.SetEnabled(Listed);
  DialUpComboBox.SetItemIndex(0);
}

// Decides by index and not by text, so the translation of "None" does not matter and an entry that
// happens to bear that name still counts. No selection (-1) gives an empty string as well.
std::string TDialupPage::SelectedEntry() const {
  const int I = DialUpComboBox.ItemIndex();
  return I > 0 ? DialUpComboBox.Item(I) : std::string();
}

void TDialupPage::Changed() {
  if (FOnChange) FOnChange();
}

void TDialupPage::UpdateControlState() {
  // The launch list belongs to the start-up connection: without one it has nothing to follow.
  const bool HasEntry = !SelectedEntry().empty();
  DialNowButton.SetEnabled(HasEntry);
  DialPropButton.SetEnabled(HasEntry);
  DialupLaunchListView.SetEnabled(HasEntry);
  ActionDialupLaunchAdd.SetEnabled(HasEntry);
  ActionDialupLaunchDel.SetEnabled(HasEntry && DialupLaunchListView.SelectedIndex() >= 0);
}

void TDialupPage::RefreshList() {
  // The shell's list is slow to get (tens of milliseconds under Wine): only once there is a line to show.
  if (!FSystemImages && !FLines.empty()) {
    SHFILEINFOW Info{};
    FSystemImages = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"C:\\", 0, &Info, sizeof Info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (FSystemImages) DialupLaunchListView.SetSmallImages(FSystemImages, false);
  }
  const int Selected = DialupLaunchListView.SelectedIndex();
  DialupLaunchListView.Clear();
  for (const std::string& L : FLines) DialupLaunchListView.AddItem({L, {}}, SmallIconIndex(L));
  if (Selected >= 0 && Selected < static_cast<int>(FLines.size())) DialupLaunchListView.SetSelectedIndex(Selected);
  InvalidateRect(DialupLaunchListView.Handle(), nullptr, TRUE);
}

void TDialupPage::LoadFromSettings() {
  // Stays on "None" when start-up dialling is off or the saved name is no longer in the phone
  // book.
  int Index = 0;
  if (DialRasEntry)
    for (int I = 1; I < DialUpComboBox.Count(); ++I)
      if (DialUpComboBox.Item(I) == DialRasName) Index = I;
  DialUpComboBox.SetItemIndex(Index);
  cbRedialIfFrozen.SetChecked(RedialIfHangs);
  FLines = CopySetting(DialLaunchApps);
  RefreshList();
  UpdateControlState();
}

void TDialupPage::SaveToSettings() {
  const std::string Entry = SelectedEntry();
  // Held over the four assignments, so code that takes the same lock sees either the old set of
  // values or the new one.
  std::lock_guard<std::mutex> G(SettingsLock);
  DialRasEntry = !Entry.empty();
  // "None" keeps the name, so choosing the entry again later finds it selected.
  if (!Entry.empty()) DialRasName = Entry;
  RedialIfHangs = cbRedialIfFrozen.Checked();
  DialLaunchApps = FLines;
}

bool TDialupPage::Validate(std::string& Error) {
  Error.clear();
  return true;
}

void TDialupPage::AddLaunchProgram(const std::string& FileName) {
  FLines.push_back(LaunchLineOf(FileName));
  RefreshList();
  UpdateControlState();
  Changed();
}

// Checks for itself that the list is enabled, since it can be called without the button and a
// disabled list may still have a selected row.
void TDialupPage::DeleteSelectedLine() {
  const int I = DialupLaunchListView.SelectedIndex();
  if (!DialupLaunchListView.Enabled() || I < 0 || I >= static_cast<int>(FLines.size())) return;
  FLines.erase(FLines.begin() + I);
  RefreshList();
  UpdateControlState();
  Changed();
}

void TDialupPage::EditLine(int Index, const std::string& Text) {
  // An edit that ends with the same text is no change and must not be reported as one.
  if (Index < 0 || Index >= static_cast<int>(FLines.size()) || FLines[Index] == Text) return;
  FLines[Index] = Text;
  // The new text may name another program, so the icon is looked up again.
  RefreshList();
  Changed();
}

void TDialupPage::RegisterTexts(TTranslatedTexts& Texts, const std::string& Prefix) {
  // The stored callbacks refer to the page's controls, so the page must live as long as Texts may
  // still run them.
  auto Caption = [&](const char* Name, const char* English, TControl& C) {
    Texts.AddCaption(Prefix + Name, English, [&C](const std::string& T) { C.SetText(T); });
  };
  Caption("DialUpGroupBox", "Dial-up connection", DialUpGroupBox);
  Caption("lblDialConnection", "Dial the following connection on startup", lblDialConnection);
  Caption("DialPropButton", "&Properties", DialPropButton);
  Caption("DialNowButton", "&Dial now", DialNowButton);
  Caption("cbRedialIfFrozen", "Redial if the connection seems to hang", cbRedialIfFrozen);
  Caption("DialupRunGroupBox", "Launch the following applications", DialupRunGroupBox);
  Caption("ActionDialupLaunchAdd", "&Add...", ActionDialupLaunchAdd);
  Caption("ActionDialupLaunchDel", "&Delete", ActionDialupLaunchDel);
  Texts.AddCaption(Prefix + "DialupLaunchListView", "Application",
                   [this](const std::string& T) { DialupLaunchListView.SetColumnCaption(0, T); });
  // Only item 0 is a text of the program; the rest are the phone book's names.
  Texts.AddStep(Prefix + "DialUpComboBox", [this] {
    const int Index = DialUpComboBox.ItemIndex();
    std::vector<std::string> Items;
    for (int I = 0; I < DialUpComboBox.Count(); ++I) Items.push_back(I ? DialUpComboBox.Item(I) : Translate("None"));
    DialUpComboBox.SetItems(Items);
    // SetItems replaces the whole list; count and order are unchanged, so the old index still
    // points at the same entry.
    DialUpComboBox.SetItemIndex(Index);
  });
}
