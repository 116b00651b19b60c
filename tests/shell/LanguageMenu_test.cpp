// The language menu and the translation of the open windows' texts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../common/TempFolder.h"
#include "common/Exceptions.h"
#include "shell/LanguageMenu.h"
#include "shell/TranslateUI.h"

namespace {

// The sections are deliberately not in alphabetical order, and "Weekly" is translated in one of
// them only.
const char* Table =
    "[English]\r\nDaily = Daily\r\n"
    "[german]\r\nDaily = Täglich\r\nWeekly = Wöchentlich\r\n"
    "[Czech]\r\nDaily = Denně\r\n"
    "[French]\r\nDaily = Quotidien\r\n";

// Binary mode writes the line ends and byte order mark exactly as given. The temporary stream
// closes at the end of the statement, so the file is complete when a test opens it.
void WriteFile(const std::string& Name, const std::string& Text) { std::ofstream(Name, std::ios::binary) << Text; }

// A list control's state as plain data.
struct TFakeList {
  std::vector<std::string> Items;
  int Index = -1;
  // The three functions read the index, set the index and replace the items. They capture this, so
  // the list must outlive the TTranslatedTexts that holds them.
  TTranslatedTexts::TList Access() {
    return {[this] { return Index; }, [this](int I) { Index = I; },
            [this](const std::vector<std::string>& New) {
              Items = New;
              Index = -1;  // replacing the items loses the selection, as a combo box does
            }};
  }
};

TEST(LanguageMenu, ListsTheLanguagesAlphabeticallyAndChoosingOneTranslatesAtOnce) {
  TLanguage L(Table);
  L.SetLanguage("French");
  int Translations = 0;
  // The callback stands for retranslating the windows; counting its calls shows when the menu asks
  // for that.
  TLanguageMenu Menu(L, [&] { ++Translations; });
  Menu.Build();
  EXPECT_EQ(Menu.Names(), (std::vector<std::string>{"Czech", "English", "French", "german"}));
  EXPECT_EQ(Menu.CheckedIndex(), 2);
  EXPECT_EQ(Translations, 1);  // the current language was clicked

  // The index refers to the sorted names, not to the order of the table, where german is second.
  Menu.Click(3);
  EXPECT_EQ(L.LanguageName(), "german");
  EXPECT_EQ(Menu.CheckedIndex(), 3);
  EXPECT_EQ(Translations, 2);
  EXPECT_EQ(L.Translate("Weekly"), "Wöchentlich");
  EXPECT_EQ(L.Translate("Monthly"), "Monthly");  // no translation: the English key

  // No current language: nothing is checked and nothing translated.
  TLanguage None(Table);
  // The counter is shared with the first menu, so it must still read 2 after this one is built.
  TLanguageMenu Unset(None, [&] { ++Translations; });
  Unset.Build();
  EXPECT_EQ(Unset.CheckedIndex(), -1);
  EXPECT_EQ(Translations, 2);
}

// A single ampersand marks an accelerator and is dropped, a doubled one stands for a real
// ampersand. Without this the caption would not match the name in the table.
TEST(LanguageMenu, AnAcceleratorInTheCaptionStillNamesTheLanguage) {
  EXPECT_EQ(LanguageNameOfCaption("&German"), "German");
  EXPECT_EQ(LanguageNameOfCaption("Portuguese (&Brazil)"), "Portuguese (Brazil)");
  EXPECT_EQ(LanguageNameOfCaption("A&&B"), "A&B");
  EXPECT_EQ(LanguageNameOfCaption("Czech"), "Czech");
}

TEST(LanguageMenu, AFileOfOneLanguageReplacesTheTableAndABadFileChangesNothing) {
  TTempFolder Dir;
  // The byte order mark stands directly before the section bracket and must be skipped, or the
  // section would not be recognised.
  WriteFile(Dir.File("good.ini"), "\xEF\xBB\xBF[Klingon]\nDaily = tup\n");
  WriteFile(Dir.File("two.ini"), "[A]\nDaily = a\n[B]\nDaily = b\n");
  WriteFile(Dir.File("none.ini"), "; nothing\nDaily = x\n");
  TLanguage L(Table);
  L.SetLanguage("Czech");
  int Translations = 0;
  TLanguageMenu Menu(L, [&] { ++Translations; });
  Menu.Build();
  // Build has already translated once for Czech; clearing the count leaves only what OpenFile
  // causes.
  Translations = 0;
  // Three ways to fail: more than one language, no language section, and no file. The new table
  // must be checked before the old one is given up, because name, translations and origin all have
  // to stay.
  for (const char* Bad : {"two.ini", "none.ini", "missing.ini"}) {
    SCOPED_TRACE(Bad);
    EXPECT_THROW(Menu.OpenFile(Dir.File(Bad)), Exception);
    EXPECT_EQ(L.LanguageName(), "Czech");
    EXPECT_EQ(L.Translate("Daily"), "Denně");
    EXPECT_FALSE(L.LoadedFromFile());
  }
  EXPECT_EQ(Translations, 0);

  Menu.OpenFile(Dir.File("good.ini"));
  EXPECT_EQ(Translations, 1);
  EXPECT_EQ(L.LanguageName(), "Klingon");
  EXPECT_EQ(L.Translate("Daily"), "tup");
  EXPECT_TRUE(L.LoadedFromFile());
  // The menu is not rebuilt: its list and check mark stay; an embedded language is gone now.
  EXPECT_EQ(Menu.Names().size(), 4u);
  // The mark still stands at Czech although Klingon is in use.
  EXPECT_EQ(Menu.CheckedIndex(), 0);
  // English is still listed but no longer in the table. The failed click must move neither the
  // language nor the check mark.
  EXPECT_THROW(Menu.Click(1), Exception);
  EXPECT_EQ(L.LanguageName(), "Klingon");
  EXPECT_EQ(Menu.CheckedIndex(), 0);
}

TEST(TranslatedTexts, CaptionsAndListsFollowTheLanguageAndSelectionsStay) {
  std::string Caption, Composed;
  TFakeList Combo;
  Combo.Items = {"Daily", "Weekly"};
  // Replacing the items resets the fake's index to -1, so this 1 survives only if Apply reads the
  // index first and sets it again afterwards.
  Combo.Index = 1;
  std::vector<std::string> Steps;
  TTranslatedTexts T;
  T.AddCaption("lbl", "Daily", [&](const std::string& S) { Caption = S; });
  T.AddList("cmb", {"Daily", "Weekly"}, Combo.Access());
  // The text is composed by a function, not stored, so each Apply translates the word afresh and
  // adds the dots.
  T.AddComposed("btn", [] { return Translate("Networks") + "..."; }, [&](const std::string& S) { Composed = S; });
  T.AddStep("rebuild", [&] { Steps.push_back("rebuild"); });

  T.Apply();
  // Expected values go through Translate as well, so the test does not depend on which language is
  // current.
  EXPECT_EQ(Caption, Translate("Daily"));
  EXPECT_EQ(Combo.Index, 1);
  EXPECT_EQ(Combo.Items.size(), 2u);
  EXPECT_EQ(Composed, Translate("Networks") + "...");
  EXPECT_EQ(Steps.size(), 1u);

  // A name registered again replaces the first registration; removed names are gone.
  T.AddCaption("lbl", "Weekly", [&](const std::string& S) { Caption = "again " + S; });
  // Still four entries, not five: the name is the key, whatever kind of text is registered.
  EXPECT_EQ(T.Count(), 4u);
  T.Apply();
  EXPECT_EQ(Caption, "again " + Translate("Weekly"));
  T.AddCaption("page.a", "x", [](const std::string&) {});
  T.AddCaption("page.b", "y", [](const std::string&) {});
  // Removes by prefix, which clears both page entries in one call. With "rebuild" gone too, 4 + 2
  // - 2 - 1 leaves 3.
  T.RemoveAll("page.");
  T.Remove("rebuild");
  EXPECT_EQ(T.Count(), 3u);
  EXPECT_FALSE(T.Contains("rebuild"));
}

TEST(TranslatedTexts, AFailingControlDoesNotStopTheOthers) {
  TTranslatedTexts T;
  std::vector<std::string> Done;
  T.AddCaption("a", "Daily", [&](const std::string&) { Done.push_back("a"); });
  // Stands between two working entries, so the test sees both that the earlier one ran and that
  // the later one still does.
  T.AddCaption("gone", "Daily", [](const std::string&) { throw Exception("window gone"); });
  T.AddCaption("c", "Daily", [&](const std::string&) { Done.push_back("c"); });
  try {
    T.Apply();
    ADD_FAILURE();
  } catch (const Exception& E) {
    // The exception is not swallowed: Apply finishes the remaining entries and then lets the
    // caller have it.
    EXPECT_STREQ(E.what(), "window gone");
  }
  EXPECT_EQ(Done, (std::vector<std::string>{"a", "c"}));
}

TEST(TranslatedTexts, TheSettingsWindowTableNamesItsControls) {
  EXPECT_EQ(SettingsWindowTextsOf("ComboBoxWeekStarts").size(), 7u);
  EXPECT_EQ(SettingsWindowTextsOf("TrayIconDoubleClickActionComboBox"),
            (std::vector<std::string>{"Usage Report", "Usage graph", "Netstat", "Nothing"}));
  EXPECT_EQ(SettingsWindowTextsOf("DialUpComboBox"), (std::vector<std::string>{"None"}));
  // An unknown control gives an empty list, not an exception.
  EXPECT_TRUE(SettingsWindowTextsOf("NoSuchControl").empty());
}

}  // namespace
