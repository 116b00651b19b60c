/*
 * Fills the language list from the translation table and switches the table by position in that
 * list. Build must run before Click, because an index counts in the sorted FNames.
 */
#include "shell/LanguageMenu.h"

#include <algorithm>

#include "common/Utf.h"
#include "platform/Collation.h"

std::string LanguageNameOfCaption(const std::string& Caption) {
  std::string Name = Caption;
  if (const size_t Amp = Name.find('&'); Amp != std::string::npos) Name.erase(Amp, 1);
  return Name;
}

void TLanguageMenu::Build() {
  FNames = FTable.GetLanguageList();
  std::stable_sort(FNames.begin(), FNames.end(), [](const std::string& A, const std::string& B) {
    return CompareTextByLocale(clUserLocale, true, Utf8ToUtf16(A), Utf8ToUtf16(B)) < 0;
  });
  // Stays -1 when the table's current name is not in the list; Click is then not called and
  // nothing is translated.
  FChecked = -1;
  const std::string Current = FTable.LanguageName();
  for (size_t I = 0; I < FNames.size(); ++I)
    if (FNames[I] == Current) {
      Click(I);
      break;
    }
}

void TLanguageMenu::Click(size_t Index) {
  if (Index >= FNames.size()) return;
  // The table is switched first, so when it raises, the check mark is not moved.
  FTable.SetLanguage(LanguageNameOfCaption(FNames[Index]));
  FChecked = static_cast<int>(Index);
  if (FOnTranslate) FOnTranslate();
}

void TLanguageMenu::OpenFile(const std::string& FileName) {
  FTable.LoadFromFile(FileName);
  if (FOnTranslate) FOnTranslate();
}
