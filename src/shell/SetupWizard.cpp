/*
 * Turns the wizard's choices into program state. A locale identifier becomes a language name, and
 * that name is looked up in the sorted list to find the position selected at first.
 * TMainWizardHost then carries out each page: it switches the language, rebuilds the connection
 * list, and finally stores the connection's GUID and the update choice before saving. The
 * positions passed to Accept refer to the list as RefreshConnections last left it, so the list
 * must not be reordered between the two.
 */
#include "shell/SetupWizard.h"

#include <algorithm>

#include "common/Language.h"
#include "common/Utf.h"
#include "engine/AdapterList.h"
#include "engine/Settings.h"
#include "platform/Collation.h"
#include "shell/UpdateCheck.h"

std::string GetLocaleLanguageName(uint16_t LanguageId) {
  // For example 0x0816 gives primary 22 and sub-language 2, hence Portuguese (Portugal), while
  // 0x0416 gives 22 and 1, hence Portuguese (Brazil).
  const unsigned Primary = LanguageId & 0x3FF, Sub = LanguageId >> 10;
  switch (Primary) {
    case 1: return "Arabic";
    case 2: return "Bulgarian";
    case 3: return "Catalan";
    case 4: return Sub == 1 ? "Chinese (Traditional)" : "Chinese (Simplified)";
    case 5: return "Czech";
    case 6: return "Danish";
    case 7: return "German";
    case 8: return "Greek";
    case 10: return Sub == 1 ? "Spanish" : "Spanish (Latin America)";
    case 11: return "Finnish";
    case 12: return "French";
    case 13: return "Hebrew";
    case 14: return "Hungarian";
    case 16: return "Italian";
    case 17: return "Japanese";
    case 18: return "Korean";
    case 19: return "Dutch";
    case 20: return "Norwegian";
    case 21: return "Polish";
    case 22: return Sub == 1 ? "Portuguese (Brazil)" : "Portuguese (Portugal)";
    case 24: return "Romanian";
    case 25: return "Russian";
    // Serbian and Bosnian share the primary id with Croatian: only the Croatian sub-languages (Croatia,
    // Bosnia and Herzegovina) have a Croatian interface.
    case 26: return Sub == 1 || Sub == 4 ? "Croatian" : "English";
    case 27: return "Slovak";
    case 29: return "Swedish";
    case 31: return "Turkish";
    case 33: return "Indonesian";
    case 34: return "Ukrainian";
    case 36: return "Slovenian";
    case 38: return "Latvian";
    case 39: return "Lithuanian";
    case 41: return "Persian";
    case 42: return "Vietnamese";
    case 47: return "Macedonian";
    default: return "English";
  }
}

std::vector<std::string> SortedLanguageNames(std::vector<std::string> Names) {
  // The stable sort keeps names that compare equal, such as two differing only in case, in the
  // order they came in.
  std::stable_sort(Names.begin(), Names.end(), [](const std::string& A, const std::string& B) {
    return CompareTextByLocale(clUserLocale, true, Utf8ToUtf16(A), Utf8ToUtf16(B)) < 0;
  });
  return Names;
}

int PreferredLanguageIndex(const std::vector<std::string>& Sorted, const std::string& Preferred) {
  // Two passes over the list: English is looked for only after Preferred was not found anywhere.
  // The match is exact, letter case included.
  for (const std::string& Wanted : {Preferred, std::string("English")}) {
    const auto It = std::find(Sorted.begin(), Sorted.end(), Wanted);
    if (It != Sorted.end()) return static_cast<int>(It - Sorted.begin());
  }
  return -1;
}

std::string WizardStepText(int PageIndex, int PageCount) {
  return TranslateFormat("Step %u of %u", static_cast<unsigned>(PageIndex + 1), static_cast<unsigned>(PageCount));
}

void TMainWizardHost::SelectLanguage(const std::string& Name) {
  Language().SetLanguage(Name);
  if (FHooks.LanguageChanged) FHooks.LanguageChanged();
}

std::vector<std::string> TMainWizardHost::RefreshConnections(int& Selected) {
  // Set before the early return, so the caller gets -1 rather than a stale position when there is
  // no list.
  Selected = -1;
  std::vector<std::string> Names;
  if (!FList) return Names;
  if (FHooks.RebuildList) FHooks.RebuildList();
  else FList->RefreshAdapters();
  for (size_t I = 0; I < FList->Count(); ++I) Names.push_back(FList->Items(I).GetDisplayName());
  // Asked for only after the rebuild, since the position must fit the names just collected.
  Selected = FList->IndexOfSelected();
  return Names;
}

void TMainWizardHost::Accept(int ConnectionIndex, bool AutoCheck) {
  if (FList && ConnectionIndex >= 0 && static_cast<size_t>(ConnectionIndex) < FList->Count()) {
    const std::string& Guid = FList->Items(static_cast<size_t>(ConnectionIndex)).Guid;
    // Confirming the connection already stored changes nothing here, so the samples counted so far
    // are not thrown away.
    if (Guid != InterfaceGuid) {
      {
        // The lock covers the assignment only and is released before the hook runs, so the hook is
        // not called with it held.
        std::lock_guard G(SettingsLock);
        InterfaceGuid = Guid;
      }
      if (FHooks.ConnectionChanged) FHooks.ConnectionChanged();
    }
  }
  // This and the save also happen when no connection was chosen or the index is out of range.
  if (UpdateChecker) UpdateChecker->FAutoCheck = AutoCheck;
  if (FHooks.SaveSettings) FHooks.SaveSettings();
}
