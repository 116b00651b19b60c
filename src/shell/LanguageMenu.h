#pragma once
// The language submenu of the tray menu: the languages of the translation table in alphabetical
// order with the current one checked, choosing one, and a translation file of the user's.
#include <functional>
#include <string>
#include <vector>

#include "common/Language.h"

// The language name of a menu caption: its first "&" (an accelerator a menu may add) taken out.
std::string LanguageNameOfCaption(const std::string& Caption);

class TLanguageMenu {
public:
  // OnTranslate puts the new language's texts into the windows.
  TLanguageMenu(TLanguage& Table, std::function<void()> OnTranslate)
      : FTable(Table), FOnTranslate(std::move(OnTranslate)) {}

  // Takes the table's languages, sorted without regard to case, and chooses the current one, which
  // translates the windows. Built once: a file opened later does not change the list.
  void Build();
  const std::vector<std::string>& Names() const { return FNames; }
  int CheckedIndex() const { return FChecked; }

  // A language item: raises "No such language: %s" for a name the table no longer holds, and then
  // nothing changes.
  void Click(size_t Index);
  // A translation file of one language. A file that cannot be read or that does not hold exactly one
  // language raises, and the current language and texts stay. The check mark stays where it was.
  void OpenFile(const std::string& FileName);

private:
  TLanguage& FTable;
  std::function<void()> FOnTranslate;
  std::vector<std::string> FNames;
  int FChecked = -1;
};
