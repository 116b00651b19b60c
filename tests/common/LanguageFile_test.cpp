// The translation file the program carries: every language, in its order, complete and safe to use.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/Language.h"
#include "TranslationFile.h"

namespace {

// A file that cannot be opened gives an empty string and no error, so callers have to check what
// they parsed from it.
std::string ReadAll(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(LanguageFile, TheChecksFindEachFaultOfATranslatedSection) {
  const auto Sections = ReadTranslationFile(ReadAll(std::string(TRAFNIX_TEST_DATA) + "/languages/faulty-translation.ini"));
  // Must stop the test on failure, as the lines below index all three sections: the English one,
  // the faulty one and one without faults.
  ASSERT_EQ(Sections.size(), 3u);
  // The whole list is compared, so an extra report or another order fails as well. The placeholder
  // fault, for one, has two %u in English and one in the translation.
  EXPECT_EQ(SectionProblems(Sections[0], Sections[1]),
            (std::vector<std::string>{
                "[Faulty] key twice: &delete",
                "[Faulty] missing: &Exit",
                "[Faulty] placeholders differ: Step %u of %u = Schritt %u",
                "[Faulty] no accelerator: &Delete = Löschen",
                "[Faulty] not an English key: Unknown text",
            }));
  // "&Graph" and "&Settings..." differ in English, so they may not share a letter in one window; a
  // literal "&&" is no accelerator, and CJK's "(&G)" and Cyrillic letters count.
  std::vector<TFileSection> Shared = Sections;
  // Gives this entry the G that &Graph already uses. The change is made in a copy, and the result
  // is searched, not compared whole, because the section's other faults are still reported.
  Shared[1].Entries[1].Value = "&Gerät...";
  const auto WithShared = SectionProblems(Shared[0], Shared[1]);
  EXPECT_NE(std::find(WithShared.begin(), WithShared.end(),
                      "[Faulty] same accelerator as &Graph: &Settings... = &Gerät..."),
            WithShared.end());
  EXPECT_TRUE(SectionProblems(Sections[0], Sections[2]).empty());
  EXPECT_EQ(AcceleratorOf("&Выход"), u"В");
  // The small letter gives the capital too, so captions that differ only in case still count as
  // sharing an accelerator.
  EXPECT_EQ(AcceleratorOf("&выход"), u"В");
}

TEST(LanguageFile, TheProgramCarriesEveryLanguageInItsOrderAndComplete) {
  const std::vector<std::string> Order = {
      "English", "Russian", "French", "German", "Chinese (Simplified)", "Chinese (Traditional)", "Polish",
      "Hungarian", "Italian", "Portuguese (Brazil)", "Swedish", "Spanish", "Romanian", "Korean", "Bulgarian",
      "Ukrainian", "Finnish", "Czech", "Croatian", "Dutch", "Japanese", "Persian", "Turkish", "Norwegian", "Slovak",
      "Portuguese (Portugal)", "Serbian (Latin)", "Serbian (Cyrillic)", "Arabic", "Macedonian", "Vietnamese",
      "Indonesian", "Danish", "Spanish (Latin America)", "Lithuanian", "Greek", "Catalan", "Hebrew", "Latvian",
      "Hindi", "Slovenian"};
  const auto Sections = ReadTranslationFile(EmbeddedLanguageFile());
  std::vector<std::string> Names;
  for (const TFileSection& S : Sections) Names.push_back(S.Name);
  // Stops here on a mismatch, because Sections[0] serves below as the English reference for the
  // others.
  ASSERT_EQ(Names, Order);
  EXPECT_EQ(TLanguage().GetLanguageList(), Order);
  for (const TFileSection& S : Sections) {
    const std::vector<std::string> Problems = SectionProblems(Sections[0], S);
    std::string Shown;
    // Shows at most 20 problems for a language; the message still gives their full number.
    for (size_t I = 0; I < Problems.size() && I < 20; ++I) Shown += Problems[I] + "\n";
    EXPECT_TRUE(Problems.empty()) << Problems.size() << " problems, the first:\n" << Shown;
  }
}
