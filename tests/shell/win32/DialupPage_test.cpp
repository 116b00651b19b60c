// The Dial-up page of the settings window in a window of its own, over a scripted phone book.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../../ui/win32/MessagePump.h"
#include "../../engine/FakeRas.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "shell/TranslateUI.h"
#include "shell/win32/DialupPage.h"
#include "ui/win32/Application.h"
#include "ui/win32/Forms.h"

namespace {

// Keeps the window up for a screenshot when asked to.
void Hold() {
  if (const char* Ms = std::getenv("TRAFNIX_SCREENSHOT_MS")) PumpUntil([] { return false; }, std::atoi(Ms));
}

// The page is a child control and needs a parent, which this plain captioned form provides in
// place of the settings window.
class TPageHost : public TForm {
protected:
  void CreateParams(TCreateParams& P) override {
    TForm::CreateParams(P);
    P.Caption = L"Dial-up";
    P.Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  }
  void FormCreate() override { SetClientSize(470, 330); }
};

class DialupPageWin32 : public ::testing::Test {
protected:
  void SetUp() override {
    // The dial-up settings are globals shared by all tests in the program, so they are reset both
    // before and after each one.
    ResetSettingsToDefaults();
    Application().Initialize();
    Host.Create();
    // Filled before a test builds its page, because the page reads the phone book into its box on
    // construction.
    Ras.Entries = {"Work", "Home"};
  }
  void TearDown() override { ResetSettingsToDefaults(); }

  // A selection as the user makes it: the box tells its parent.
  static void Choose(TComboBox& Box, int Index) {
    // Setting the index from code sends no CBN_SELCHANGE, so without the message below the page
    // would not learn of the new choice.
    Box.SetItemIndex(Index);
    SendMessageW(GetParent(Box.Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Box.Handle()), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Box.Handle()));
  }

  TPageHost Host;
  TFakeRas Ras;
  // Counts the calls of the page's change callback, by which the tests tell a user's change from
  // loading.
  int Changes = 0;
};

std::vector<std::string> ComboItems(const TComboBox& C) {
  std::vector<std::string> Out;
  for (int I = 0; I < C.Count(); ++I) Out.push_back(C.Item(I));
  return Out;
}

TEST_F(DialupPageWin32, LoadsAndSavesTheDialUpSettings) {
  DialRasEntry = true;
  DialRasName = "Home";
  RedialIfHangs = true;
  DialLaunchApps = {"C:\\a.exe", "\"C:\\Program Files\\b.exe\" -x"};
  TDialupPage Page(Host.Handle(), [&] { ++Changes; }, Ras);
  // "None" takes index 0 and the phone book follows in its own order, so the Choose calls use 1
  // for "Work" and 2 for "Home". The list is complete before any settings are loaded.
  EXPECT_EQ(ComboItems(Page.DialUpComboBox), (std::vector<std::string>{"None", "Work", "Home"}));
  Page.LoadFromSettings();
  EXPECT_EQ(Page.SelectedEntry(), "Home");
  EXPECT_TRUE(Page.cbRedialIfFrozen.Checked());
  EXPECT_EQ(Page.DialupLaunchListView.ItemCount(), 2);
  // Row 1, column 0: a command line is shown exactly as stored, with its quotes and arguments.
  EXPECT_EQ(Page.DialupLaunchListView.ItemText(1, 0), "\"C:\\Program Files\\b.exe\" -x");
  EXPECT_TRUE(Page.DialupLaunchListView.Enabled());
  EXPECT_EQ(Changes, 0);  // loading is no change
  if (std::getenv("TRAFNIX_SCREENSHOT_MS")) {
    Host.Show();
    Hold();
  }

  // Changes stay in the page until saved.
  Page.AddLaunchProgram("C:\\My Tools\\c.exe");
  EXPECT_EQ(Changes, 1);
  // The page now has three lines while the setting still has two, which shows that the page edits
  // a copy.
  EXPECT_EQ(DialLaunchApps.size(), 2u);
  Choose(Page.DialUpComboBox, 1);
  EXPECT_EQ(Changes, 2);
  Page.SaveToSettings();
  EXPECT_TRUE(DialRasEntry);
  EXPECT_EQ(DialRasName, "Work");
  // The path was handed over bare and is stored in quotes, since its space would otherwise split
  // the command line.
  EXPECT_EQ(DialLaunchApps.back(), "\"C:\\My Tools\\c.exe\"");
  // Starts with some text, so the check below shows that a successful Validate empties it.
  std::string Error = "x";
  EXPECT_TRUE(Page.Validate(Error));
  EXPECT_EQ(Error, "");

  // "None": no dial at start-up, the name kept for later.
  Choose(Page.DialUpComboBox, 0);
  Page.SaveToSettings();
  EXPECT_FALSE(DialRasEntry);
  EXPECT_EQ(DialRasName, "Work");
}

TEST_F(DialupPageWin32, WithNoneChosenTheButtonsDoNothingAndTheListIsOff) {
  // No settings are made here: the defaults restored by SetUp have no entry to dial.
  TDialupPage Page(Host.Handle(), [&] { ++Changes; }, Ras);
  Page.LoadFromSettings();
  EXPECT_EQ(Page.SelectedEntry(), "");
  EXPECT_FALSE(Page.DialupLaunchListView.Enabled());
  EXPECT_FALSE(Page.ActionDialupLaunchAdd.Enabled());
  Page.DialNowButton.Click();
  Page.DialPropButton.Click();
  EXPECT_TRUE(Ras.Log().empty());

  Choose(Page.DialUpComboBox, 2);
  std::vector<std::string> Dialled;
  // Dialling is handed to this callback, while the properties button goes straight to the phone
  // book. That is why the log below has the dialog and no dial.
  Page.OnDialNow = [&](const std::string& E) { Dialled.push_back(E); };
  Page.DialNowButton.Click();
  Page.DialPropButton.Click();
  EXPECT_EQ(Dialled, std::vector<std::string>{"Home"});
  EXPECT_EQ(Ras.Log(), std::vector<std::string>{"entry dialog Home"});
}

// The shell's icon list is fetched only for lines: the first line added to an empty list has it.
TEST_F(DialupPageWin32, TheFirstLineOfAnEmptyLaunchListGetsTheShellsIcons) {
  DialRasEntry = true;
  DialRasName = "Work";
  // With nothing to load, the image list has to be fetched when the line is added, not while the
  // page loads.
  DialLaunchApps = {};
  TDialupPage Page(Host.Handle(), [&] { ++Changes; }, Ras);
  Page.LoadFromSettings();
  const HWND List = Page.DialupLaunchListView.Handle();
  // Takes the place of the file dialog: the chosen path goes into the reference, and true means
  // that the user did not cancel.
  Page.ChooseProgram = [](std::string& F) {
    F = "C:\\windows\\notepad.exe";
    return true;
  };
  Page.ActionDialupLaunchAdd.Click();
  ASSERT_EQ(Page.DialupLaunchListView.ItemCount(), 1);
  EXPECT_NE(ListView_GetImageList(List, LVSIL_SMALL), nullptr);
}

TEST_F(DialupPageWin32, TheLaunchListAddsDeletesAndEditsLines) {
  DialRasEntry = true;
  DialRasName = "Work";
  DialLaunchApps = {"C:\\one.exe", "C:\\two.exe"};
  TDialupPage Page(Host.Handle(), [&] { ++Changes; }, Ras);
  Page.LoadFromSettings();
  Page.ChooseProgram = [](std::string& F) {
    // Windows allows no quotes in a file name, so this path exists to try the quoting: each inner
    // quote is doubled and the whole is wrapped in a pair, turning "Hi" into ""Hi"".
    F = "C:\\Program Files\\Say \"Hi\"\\hi.exe";
    return true;
  };
  Page.ActionDialupLaunchAdd.Click();
  EXPECT_EQ(Page.LaunchLines().back(), "\"C:\\Program Files\\Say \"\"Hi\"\"\\hi.exe\"");
  EXPECT_FALSE(Page.ActionDialupLaunchDel.Enabled());  // nothing selected

  Page.DialupLaunchListView.SetSelectedIndex(0);
  EXPECT_TRUE(Page.ActionDialupLaunchDel.Enabled());
  Page.ActionDialupLaunchDel.Click();
  // Two lines were loaded and one added; deleting the first of the three moves "two.exe" to the
  // front.
  EXPECT_EQ(Page.LaunchLines().size(), 2u);
  EXPECT_EQ(Page.LaunchLines().front(), "C:\\two.exe");
  EXPECT_EQ(Page.DialupLaunchListView.ItemCount(), 2);

  // An edit in place, as the list view reports it to its parent.
  std::wstring Text = L"C:\\two.exe /quiet";
  NMLVDISPINFOW Info{};
  // The header names the list view by handle and control number, as a real notification does, so
  // that the page can tell which control it comes from.
  Info.hdr.hwndFrom = Page.DialupLaunchListView.Handle();
  Info.hdr.idFrom = GetDlgCtrlID(Info.hdr.hwndFrom);
  Info.hdr.code = LVN_ENDLABELEDITW;
  Info.item.iItem = 0;
  Info.item.pszText = Text.data();
  // Goes to the panel that is the list's parent. A nonzero answer is how a parent accepts the
  // edited label.
  const LRESULT Accepted = SendMessageW(Page.Page.Handle(), WM_NOTIFY, Info.hdr.idFrom, reinterpret_cast<LPARAM>(&Info));
  EXPECT_TRUE(Accepted);
  EXPECT_EQ(Page.LaunchLines().front(), "C:\\two.exe /quiet");
  // The list view took no part in this message, so its new text can have come from the page alone.
  EXPECT_EQ(Page.DialupLaunchListView.ItemText(0, 0), "C:\\two.exe /quiet");
  // One each for the added, the deleted and the edited line; selecting a line does not count.
  EXPECT_EQ(Changes, 3);
  Page.SaveToSettings();
  EXPECT_EQ(DialLaunchApps, Page.LaunchLines());

  // The captions follow the language through the main window's table.
  TTranslatedTexts Texts;
  Page.RegisterTexts(Texts, "Dialup.");
  // Spoils the caption first, so the text found after Apply must have been set by the table.
  Page.DialNowButton.SetText("x");
  // Chosen before Apply, because putting in the captions must not lose the selected entry.
  Choose(Page.DialUpComboBox, 2);
  Texts.Apply();
  EXPECT_EQ(Page.DialNowButton.Text(), "&Dial now");
  EXPECT_EQ(Page.SelectedEntry(), "Home");
  EXPECT_TRUE(Texts.Contains("Dialup.DialupLaunchListView"));
}

TEST_F(DialupPageWin32, WithoutAPhoneBookOnlyNoneIsOffered) {
  // Has to happen before the page is built, or the box would already hold the two entries from
  // SetUp.
  Ras.Entries.clear();
  TDialupPage Page(Host.Handle(), [&] { ++Changes; }, Ras);
  DialRasEntry = true;
  DialRasName = "Gone";
  Page.LoadFromSettings();
  EXPECT_EQ(ComboItems(Page.DialUpComboBox), std::vector<std::string>{"None"});
  EXPECT_FALSE(Page.DialUpComboBox.Enabled());
  // The stored name is not in the phone book, so the page falls back to "None" although the
  // setting asks for a dial.
  EXPECT_EQ(Page.SelectedEntry(), "");
}

}  // namespace
