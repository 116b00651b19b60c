/*
 * Keeps an ordered list of named routines, each of which fetches and sets the texts of one
 * control, and runs them all when the language changes. Every Add method wraps its arguments in
 * such a routine and hands it to Put, so Apply needs to know nothing about the kinds of controls.
 * The callbacks are kept until removed, so whatever they refer to must outlive its registration.
 */
#include "shell/TranslateUI.h"

#include <algorithm>
#include <exception>

#include "common/Language.h"

void TTranslatedTexts::Put(const std::string& Name, std::function<void()> Run) {
  // Replacing in place keeps the running order, which matters when one step relies on texts set by
  // an earlier one.
  for (TEntry& E : FEntries)
    if (E.Name == Name) {
      E.Run = std::move(Run);
      return;
    }
  FEntries.push_back({Name, std::move(Run)});
}

void TTranslatedTexts::AddCaption(const std::string& Name, const std::string& English, TSetText Set) {
  // The English key is captured, not its translation, so each run looks it up in the language then
  // current.
  Put(Name, [English, Set = std::move(Set)] { Set(Translate(English)); });
}

void TTranslatedTexts::AddComposed(const std::string& Name, std::function<std::string()> Compose, TSetText Set) {
  Put(Name, [Compose = std::move(Compose), Set = std::move(Set)] { Set(Compose()); });
}

void TTranslatedTexts::AddList(const std::string& Name, const std::vector<std::string>& English, TList List) {
  Put(Name, [English, List = std::move(List)] {
    // Read before SetItems, because replacing a list's items can lose its selection.
    const int Index = List.GetIndex();
    std::vector<std::string> Items;
    for (const std::string& E : English) Items.push_back(Translate(E));
    List.SetItems(Items);
    List.SetIndex(Index);
  });
}

void TTranslatedTexts::AddStep(const std::string& Name, std::function<void()> Step) { Put(Name, std::move(Step)); }

void TTranslatedTexts::Remove(const std::string& Name) {
  std::erase_if(FEntries, [&](const TEntry& E) { return E.Name == Name; });
}

void TTranslatedTexts::RemoveAll(const std::string& Prefix) {
  // rfind with position 0 tests only the start of the name, so a name with Prefix further in is
  // kept.
  std::erase_if(FEntries, [&](const TEntry& E) { return E.Name.rfind(Prefix, 0) == 0; });
}

bool TTranslatedTexts::Contains(const std::string& Name) const {
  return std::any_of(FEntries.begin(), FEntries.end(), [&](const TEntry& E) { return E.Name == Name; });
}

void TTranslatedTexts::Apply() const {
  std::exception_ptr First;
  // A copy: a setter may register or remove controls (a page rebuilt by its own text change).
  const std::vector<TEntry> Entries = FEntries;
  for (const TEntry& E : Entries) {
    try {
      E.Run();
    } catch (...) {
      if (!First) First = std::current_exception();
    }
  }
  if (First) std::rethrow_exception(First);
}

std::vector<std::string> SettingsWindowTextsOf(const std::string& Name) {
  for (const TControlTexts& C : SettingsWindowTexts())
    if (Name == C.Name) return {C.Texts.begin(), C.Texts.end()};
  return {};
}
