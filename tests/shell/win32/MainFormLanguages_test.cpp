// The running main window and its settings window switched through the languages of the program's
// translation file: every text shows in the chosen language, and every text of the settings window
// fits its control at the window's own size.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../../common/TempFolder.h"
#include "../../common/TranslationFile.h"

#include "common/Language.h"
#include "common/win32/Wide.h"
#include "shell/TrayMenu.h"
#include "shell/win32/MainForm.h"
#include "ui/HighDPI.h"
#include "ui/win32/Application.h"
#include "ControlTexts.h"
#include "MainFormFixture.h"
#include "TickFakes.h"
#include "WindowPicture.h"

namespace {

// One text a window shows, and where.
struct TShown {
  HWND Window;  // the control; nullptr for a tray menu item
  std::string Where, Text;
};

LONG StyleOf(HWND W) { return GetWindowLongW(W, GWL_STYLE); }

// The colour lists draw their own items: the colour and its name, which is English in every language.
bool IsColourList(HWND W) { return StyleOf(W) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE); }

bool IsPicture(HWND W) {
  const LONG Type = StyleOf(W) & SS_TYPEMASK;
  return Type == SS_ICON || Type == SS_BITMAP || Type == SS_ETCHEDHORZ || Type == SS_ETCHEDVERT ||
         Type == SS_ETCHEDFRAME || Type == SS_OWNERDRAW;
}

BOOL CALLBACK CollectWindow(HWND W, LPARAM List) {
  reinterpret_cast<std::vector<HWND>*>(List)->push_back(W);
  return TRUE;
}

std::vector<HWND> Descendants(HWND Parent) {
  std::vector<HWND> All;
  EnumChildWindows(Parent, CollectWindow, reinterpret_cast<LPARAM>(&All));
  return All;
}




// Every text shown by the controls below Window, the values of edits left out.
std::vector<TShown> ShownTexts(HWND Window) {
  std::vector<TShown> Shown;
  const auto Add = [&](HWND W, const std::wstring& Text) {
    if (!Text.empty()) Shown.push_back({W, ClassOf(W) + " " + std::to_string(GetDlgCtrlID(W)), FromWide(Text)});
  };
  for (HWND W : Descendants(Window)) {
    const std::string Class = ClassOf(W);
    if (Class == "Edit" || Class == "msctls_hotkey32" || Class == "SysIPAddress32" || Class == "msctls_updown32")
      continue;
    if (Class == "ComboBox") {
      if (IsColourList(W)) continue;
      for (const std::wstring& Item : ComboItems(W)) Add(W, Item);
    } else if (Class == "SysTabControl32") {
      for (const std::wstring& Tab : TabTexts(W)) Add(W, Tab);
    } else if (Class == "SysListView32") {
      for (const std::wstring& Column : ColumnTexts(W)) Add(W, Column);
    } else if (!(Class == "Static" && IsPicture(W))) {
      Add(W, WideText(W));
    }
  }
  return Shown;
}

void AddMenuTexts(const std::vector<TTrayMenuItem>& Items, std::vector<TShown>& Shown) {
  for (const TTrayMenuItem& I : Items) {
    if (!I.Visible || I.Separator) continue;
    // The languages go by their names, and the file item is English in every language.
    const bool Named = (I.Command >= tcLanguage && I.Command <= tcLast) || I.Command == tcOpenLanguageFile;
    if (!Named) Shown.push_back({nullptr, "tray menu", I.Caption});
    AddMenuTexts(I.Items, Shown);
  }
}

// The size Text takes in W's own font; wrapped at Width when Width > 0.
SIZE TextExtent(HWND W, const std::wstring& Text, UINT Flags, int Width = 0) {
  HDC DC = GetDC(W);
  const HGDIOBJ Old = SelectObject(DC, reinterpret_cast<HGDIOBJ>(SendMessageW(W, WM_GETFONT, 0, 0)));
  RECT R{0, 0, Width, 0};
  DrawTextW(DC, Text.c_str(), -1, &R, Flags | DT_CALCRECT | (Width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(DC, Old);
  ReleaseDC(W, DC);
  return {R.right - R.left, R.bottom - R.top};
}

int Scaled(int Pixels) { return ScaleByDPI(Pixels); }

// The texts of the visible controls below Window that do not fit their control, measured the way
// the control draws them: a button's caption inside its edges, a check box's beside its box, a
// group's in its frame, a label's wrapped at its width within its height, a list's items beside its
// button, a tab's with every tab in view and a column's heading within the column.
std::vector<std::string> CutTexts(HWND Window) {
  std::vector<std::string> Cut;
  const auto Check = [&](HWND W, const std::wstring& Text, int Need, int Have, const char* Which) {
    if (Need > Have)
      Cut.push_back(ClassOf(W) + " " + std::to_string(GetDlgCtrlID(W)) + " " + Which + " \"" + FromWide(Text) +
                    "\" needs " + std::to_string(Need) + " of " + std::to_string(Have));
  };
  for (HWND W : Descendants(Window)) {
    if (!(StyleOf(W) & WS_VISIBLE)) continue;
    RECT C;
    GetClientRect(W, &C);
    const std::string Class = ClassOf(W);
    const LONG Style = StyleOf(W);
    const std::wstring Text = WideText(W);
    if (Class == "Button" && !Text.empty()) {
      const LONG Type = Style & BS_TYPEMASK;
      const bool Box = Type == BS_CHECKBOX || Type == BS_AUTOCHECKBOX || Type == BS_RADIOBUTTON ||
                       Type == BS_AUTORADIOBUTTON || Type == BS_3STATE || Type == BS_AUTO3STATE;
      if (Type == BS_GROUPBOX) {
        Check(W, Text, TextExtent(W, Text, 0).cx + Scaled(16), C.right, "caption");
      } else if (Box) {
        const int Have = C.right - Scaled(13 + 4);
        if (Style & BS_MULTILINE) Check(W, Text, TextExtent(W, Text, 0, Have).cy, C.bottom, "lines");
        else Check(W, Text, TextExtent(W, Text, 0).cx, Have, "caption");
      } else if (Type == BS_PUSHBUTTON || Type == BS_DEFPUSHBUTTON) {
        Check(W, Text, TextExtent(W, Text, 0).cx + Scaled(6), C.right, "caption");
      }
    } else if (Class == "Static" && !Text.empty() && !IsPicture(W)) {
      const UINT Prefix = (Style & SS_NOPREFIX) ? DT_NOPREFIX : 0;
      const LONG Type = Style & SS_TYPEMASK;
      if (Type == SS_LEFTNOWORDWRAP || Type == SS_SIMPLE) {
        Check(W, Text, TextExtent(W, Text, Prefix).cx, C.right, "text");
      } else {
        const SIZE S = TextExtent(W, Text, Prefix, C.right);
        Check(W, Text, S.cx, C.right, "word");
        Check(W, Text, S.cy, C.bottom, "lines");
      }
    } else if (Class == "ComboBox" && !IsColourList(W)) {
      const int Have = C.right - GetSystemMetrics(SM_CXVSCROLL) - Scaled(4);
      for (const std::wstring& Item : ComboItems(W)) Check(W, Item, TextExtent(W, Item, DT_NOPREFIX).cx, Have, "item");
    } else if (Class == "SysTabControl32") {
      const int Count = static_cast<int>(SendMessageW(W, TCM_GETITEMCOUNT, 0, 0));
      RECT Last{};
      if (Count > 0 && SendMessageW(W, TCM_GETITEMRECT, Count - 1, reinterpret_cast<LPARAM>(&Last)))
        Check(W, TabTexts(W).back(), Last.right, C.right, "tabs");
    } else if (Class == "SysListView32") {
      const std::vector<std::wstring> Columns = ColumnTexts(W);
      for (size_t I = 0; I < Columns.size(); ++I) {
        const int Width = static_cast<int>(SendMessageW(W, LVM_GETCOLUMNWIDTH, I, 0));
        Check(W, Columns[I], TextExtent(W, Columns[I], DT_NOPREFIX).cx + Scaled(12), Width, "column");
      }
    }
  }
  return Cut;
}

class MainFormLanguagesWin32 : public TMainFormTest {
protected:
  void SetUp() override {
    TMainFormTest::SetUp();
    Main = Application().CreateForm<TMainTrafnixForm>(std::make_unique<TCountingAdapters>());
    Main->ApplySettings();
    Main->CreateGraphForm();
    Main->ShowSettingsWindow();
    Application().ProcessMessages();
  }
  void TearDown() override {
    Choose("English");
    TMainFormTest::TearDown();
  }
  // The language's item of the tray menu, clicked.
  void Choose(const std::string& Name) {
    const std::vector<std::string>& Names = Main->LanguageMenu().Names();
    const auto It = std::find(Names.begin(), Names.end(), Name);
    ASSERT_NE(It, Names.end()) << Name;
    Main->RunTrayCommand(static_cast<TTrayCommand>(tcLanguage + (It - Names.begin())));
    Application().ProcessMessages();
  }
  std::vector<TShown> WindowTexts() {
    std::vector<TShown> Shown = ShownTexts(Main->Handle());
    for (TShown& S : ShownTexts(Main->GraphForm()->Handle())) Shown.push_back(S);
    Shown.push_back({Main->Handle(), "settings window", FromWide(WideText(Main->Handle()))});
    AddMenuTexts(Main->TrayMenuItems(), Shown);
    return Shown;
  }

  TMainTrafnixForm* Main = nullptr;
};

const TFileSection& EnglishSection() {
  static const std::vector<TFileSection> Sections = ReadTranslationFile(EmbeddedLanguageFile());
  return Sections.at(0);
}

// A text that is an English key, or one followed by "..." (a button that opens a window).
std::string KeyOf(const std::string& Text, const std::set<std::string>& Keys) {
  if (Keys.count(Text)) return Text;
  if (Text.size() > 3 && Text.compare(Text.size() - 3, 3, "...") == 0 && Keys.count(Text.substr(0, Text.size() - 3)))
    return Text.substr(0, Text.size() - 3);
  return {};
}

// A non-Latin script, two right-to-left ones and two whose words run long.
const char* const Switched[] = {"German", "Russian", "Arabic", "Hebrew", "Finnish"};

TEST_F(MainFormLanguagesWin32, EveryShownTextIsInTheChosenLanguage) {
  std::set<std::string> Keys;
  for (const TFileEntry& E : EnglishSection().Entries) Keys.insert(E.Key);
  const std::vector<std::string> Languages = Language().GetLanguageList();
  for (const char* Name : Switched) {
    if (std::find(Languages.begin(), Languages.end(), Name) == Languages.end()) {
      ADD_FAILURE() << Name << " is not in the translation file";
      continue;
    }
    Choose(Name);
    ASSERT_EQ(Language().LanguageName(), Name);
    for (const TShown& S : WindowTexts()) {
      const std::string Key = KeyOf(S.Text, Keys);
      EXPECT_TRUE(Key.empty() || Translate(Key) == Key) << Name << ": " << S.Where << " shows the English \"" << S.Text
                                                        << "\" instead of \"" << Translate(Key) << "\"";
    }
  }
}

// Texts that the windows show as they are in every language: the product, the report formats, the
// values of the test's own interface and the graph's scale figures.
bool IsData(const std::string& Text) {
  return Text == "Trafnix" || Text == "HTML" || Text == "CSV" || Text.find("eth") != std::string::npos ||
         std::all_of(Text.begin(), Text.end(), [](char C) { return !std::isalpha(static_cast<unsigned char>(C)); });
}

// A language in which every text is marked: whatever shows unmarked bypasses the translation table.
TEST_F(MainFormLanguagesWin32, NoTextBypassesTheTranslationTable) {
  TTempFolder Dir;
  std::string File = "[Marked]\n";
  for (const TFileEntry& E : EnglishSection().Entries) File += E.Key + " = ~" + E.Key + "\n";
  std::ofstream(Dir.File("marked.ini")) << File;
  const auto Saved = Language().Saved();
  Main->LanguageMenu().OpenFile(Dir.File("marked.ini"));
  Application().ProcessMessages();
  std::vector<std::string> Bypassing;
  for (const TShown& S : WindowTexts())
    if (S.Text.find('~') == std::string::npos && !IsData(S.Text)) Bypassing.push_back(S.Where + ": " + S.Text);
  Language().Restore(Saved);
  Main->TranslateUI();
  EXPECT_EQ(Bypassing, std::vector<std::string>{});
}

TEST_F(MainFormLanguagesWin32, EveryTextFitsItsControlInTheSettingsWindow) {
  for (const std::string& Name : Language().GetLanguageList()) {
    Choose(Name);
    for (int Page = 0; Page < Main->SettingsPages()->pcPages.PageCount(); ++Page) {
      Main->SettingsPages()->pcPages.SetActivePageIndex(Page);
      Application().ProcessMessages();
    }
    for (const std::string& Cut : CutTexts(Main->Handle())) ADD_FAILURE() << Name << ": " << Cut;
  }
}

// What a page of the settings window offers the keyboard at once: its buttons and boxes, and the
// window's own buttons below the pages.
std::vector<HWND> KeyboardControls(HWND Window, HWND Page) {
  std::vector<HWND> Controls;
  for (HWND W : Descendants(Page))
    if (ClassOf(W) == "Button") Controls.push_back(W);
  for (HWND W = GetWindow(Window, GW_CHILD); W; W = GetWindow(W, GW_HWNDNEXT))
    if (ClassOf(W) == "Button") Controls.push_back(W);
  return Controls;
}

TEST_F(MainFormLanguagesWin32, EachPageKeepsItsAcceleratorsDistinctInEveryLanguage) {
  TPageControl& Pages = Main->SettingsPages()->pcPages;
  std::map<HWND, std::string> English;
  for (HWND W : Descendants(Main->Handle())) English[W] = FromWide(WideText(W));
  for (const std::string& Name : Language().GetLanguageList()) {
    Choose(Name);
    for (int Page = 0; Page < Pages.PageCount(); ++Page) {
      std::vector<std::pair<std::string, std::string>> Texts;
      for (HWND W : KeyboardControls(Main->Handle(), Pages.Page(Page).Handle()))
        Texts.emplace_back(English[W], FromWide(WideText(W)));
      for (const std::string& P : AcceleratorProblems(Texts)) ADD_FAILURE() << Name << ", page " << Page << ": " << P;
    }
  }
}

// Pictures of the settings window's pages in a few languages, for a person to look at.
TEST_F(MainFormLanguagesWin32, TheSettingsWindowLooksRightInOtherLanguages) {
  const char* Dir = std::getenv("TRAFNIX_SCREENSHOT_DIR");
  if (!Dir) GTEST_SKIP() << "TRAFNIX_SCREENSHOT_DIR not set";
  Main->SampleHistogram().FillRandom();
  SetActiveWindow(Main->Handle());
  for (const char* Name : {"German", "Russian", "Arabic"}) {
    Choose(Name);
    for (int Page = 0; Page < Main->SettingsPages()->pcPages.PageCount(); ++Page) {
      Main->SettingsPages()->pcPages.SetActivePageIndex(Page);
      for (DWORD End = GetTickCount() + 500; GetTickCount() < End;) {
        Application().ProcessMessages();
        Sleep(20);
      }
      SaveWindowPicture(Main->Handle(), std::string(Dir) + "/settings-" + Name + "-" + std::to_string(Page) + ".bmp");
    }
  }
}

}  // namespace
