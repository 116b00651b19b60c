/*
 * Tests translation by lookup: a TLanguage takes the text of a language file, SetLanguage picks a
 * section, and Translate maps a key to that section's value or hands the key back. LoadFromFile
 * replaces the loaded languages with the one in a separate file. The fixtures are read from a test
 * data folder. One test switches languages while other threads translate, and the last compares
 * the embedded file with the one on disk.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "common/Language.h"

namespace {

std::string Fixture(const char* Name) { return std::string(TRAFNIX_TEST_DATA) + "/languages/" + Name; }

// Binary mode keeps the byte-order mark and line ends for the parser. A file that cannot be opened
// gives an empty string, not an error.
std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

using TList = std::vector<std::string>;

// Turns the outcome into text, so a call that fails to throw shows up as a mismatch. Exceptions
// not derived from Exception pass through.
std::string MessageOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const Exception& E) {
    return E.Message();
  }
  return "(no exception)";
}

}  // namespace

TEST(Language, NothingIsTranslatedBeforeALanguageIsSelected) {
  TLanguage L(ReadAll(Fixture("two-languages.ini")));
  EXPECT_EQ(L.GetLanguageList(), (TList{"English", "German"}));
  EXPECT_EQ(L.LanguageName(), "");
  EXPECT_FALSE(L.IsEnglish());
  EXPECT_FALSE(L.LoadedFromFile());
  // Without a selected language the key itself is the answer.
  EXPECT_EQ(L.Translate("On-peak"), "On-peak");
}

TEST(Language, ReadsEntriesTheWayTheFileFormatSays) {
  TLanguage L(ReadAll(Fixture("two-languages.ini")));  // byte-order mark, LF-only lines
  L.SetLanguage("German");
  struct {
    const char* Key;
    const char* Value;
  } Cases[] = {
      {"On-peak", "Hauptzeit"},  // trimmed; of two keys differing in case the first wins
      {"ON-PEAK", "Hauptzeit"},
      {"Rate", "up = Rate"},    // the first "=" ends the key
      {"Rate = up", "Rate = up"},
      {"Empty", ""},
      {"no equals sign here", "no equals sign here"},
      {"", ""},
      {"Unknown text", "Unknown text"},
      // Placeholders: the same ones, also reordered by index, translate; others fall back to the key.
      {"%s of %s", "%s von %s"},
      {"%1:s at %0:s", "%0:s um %1:s"},
      {"%s files", "%s files"},
      {"%d copies", "%d copies"},
      {"Items: %d", "Items: %d"},
      // Letters beyond ASCII fold too.
      {"\xC3\x84rger", "Verdruss"},
      {"\xC3\xA4RGER", "Verdruss"},
      {"\xD0\xA4\xD0\x90\xD0\x99\xD0\x9B", "Datei"},
  };
  for (const auto& C : Cases) EXPECT_EQ(L.Translate(C.Key), C.Value) << C.Key;
  // The translation reverses the order of the placeholders but keeps their indexes, so "Anna" is
  // still argument 0. The untranslated key would give "noon at Anna".
  EXPECT_EQ(Format(L.Translate("%1:s at %0:s"), "Anna", "noon"), "Anna um noon");
}

TEST(Language, SetLanguageKeepsTheCurrentOneOnAnUnknownName) {
  TLanguage L(ReadAll(Fixture("two-languages.ini")));
  L.SetLanguage("German");
  EXPECT_EQ(MessageOf([&] { L.SetLanguage("Klingon"); }), "No such language: Klingon");
  EXPECT_EQ(L.LanguageName(), "German");
  EXPECT_EQ(L.Translate("On-peak"), "Hauptzeit");
  // Another letter case finds the same section and is kept as given.
  L.SetLanguage("english");
  EXPECT_EQ(L.LanguageName(), "english");
  // IsEnglish goes by the exact name as given, so "english" does not count although it selects the
  // same section.
  EXPECT_FALSE(L.IsEnglish());
  // The capital O shows that the answer comes from the section, since an untranslated key would
  // return as "on-peak".
  EXPECT_EQ(L.Translate("on-peak"), "On-peak");
  L.SetLanguage("English");
  EXPECT_TRUE(L.IsEnglish());
}

TEST(Language, ABadFileChangesNothing) {
  TLanguage L(ReadAll(Fixture("two-languages.ini")));
  L.SetLanguage("German");
  // The first file suits the constructor, but LoadFromFile accepts exactly one section.
  for (const char* Bad : {"two-languages.ini", "no-language.ini"})
    EXPECT_EQ(MessageOf([&] { L.LoadFromFile(Fixture(Bad)); }), "Language file must contain one section") << Bad;
  // Any message will do for a missing file; its wording is not fixed here.
  EXPECT_NE(MessageOf([&] { L.LoadFromFile(Fixture("missing.ini")); }), "(no exception)");
  EXPECT_EQ(L.GetLanguageList(), (TList{"English", "German"}));
  EXPECT_EQ(L.LanguageName(), "German");
  EXPECT_EQ(L.Translate("On-peak"), "Hauptzeit");
  // The failed loads must not set this flag, just as they leave the list and the selection alone.
  EXPECT_FALSE(L.LoadedFromFile());

  L.LoadFromFile(Fixture("one-language.ini"));  // CR LF lines
  EXPECT_EQ(L.GetLanguageList(), (TList{"French"}));
  // A successful load selects its language at once, without a call to SetLanguage.
  EXPECT_EQ(L.LanguageName(), "French");
  EXPECT_TRUE(L.LoadedFromFile());
  EXPECT_EQ(L.Translate("on-peak"), "Heures pleines");
  // The loaded file replaces the former languages instead of adding to them.
  EXPECT_EQ(MessageOf([&] { L.SetLanguage("German"); }), "No such language: German");
}

TEST(Language, ReadersSeeOneWholeLanguageWhileItSwitches) {
  TLanguage L(ReadAll(Fixture("two-languages.ini")));
  std::atomic<bool> Stop{false};
  // Readers count bad answers here, and the main thread checks the total after they have ended.
  std::atomic<int> Wrong{0};
  std::vector<std::thread> Readers;
  for (int I = 0; I < 4; ++I)
    Readers.emplace_back([&] {
      while (!Stop) {
        const std::string T = L.Translate("On-peak");
        // Before the first switch the answer is the key itself, which is also the English text, so
        // two results are valid throughout.
        if (T != "On-peak" && T != "Hauptzeit") ++Wrong;
      }
    });
  for (int I = 0; I < 2000; ++I) L.SetLanguage(I % 2 ? "English" : "German");
  // Must come before the joins, because the readers loop until they see it.
  Stop = true;
  for (auto& T : Readers) T.join();
  EXPECT_EQ(Wrong, 0);
}

TEST(Language, TheProgramCarriesTheTranslationFile) {
  const std::string OnDisk = ReadAll(std::string(TRAFNIX_TEST_DATA) + "/../../resources/languages.ini");
  // A file that could not be read would give an empty string, which might match an empty embedded
  // copy.
  ASSERT_FALSE(OnDisk.empty());
  // Compared byte for byte, so editing the file on disk without rebuilding the program fails here.
  EXPECT_EQ(std::string(EmbeddedLanguageFile()), OnDisk);
  TLanguage L;
  ASSERT_FALSE(L.GetLanguageList().empty());
  EXPECT_EQ(L.GetLanguageList().front(), "English");
  L.SetLanguage("English");
  EXPECT_EQ(L.Translate("KB"), "KB");
  EXPECT_EQ(TranslateFormat("No such language: %s", "x"), "No such language: x");
}
