#pragma once
// Putting the current language's texts into the windows that stay open while the language changes
// (the settings window): each window registers its captions and lists here under the control's
// name, with the English text as the key, and TranslateUI sets them all again.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TTranslatedTexts {
public:
  using TSetText = std::function<void(const std::string& Text)>;
  // What a list control offers: its position and its items.
  struct TList {
    std::function<int()> GetIndex;
    std::function<void(int Index)> SetIndex;
    std::function<void(const std::vector<std::string>& Items)> SetItems;
  };

  // A caption: Set gets the translation of English.
  void AddCaption(const std::string& Name, const std::string& English, TSetText Set);
  // A caption composed at each translation (a text with an argument, a text followed by "...").
  void AddComposed(const std::string& Name, std::function<std::string()> Compose, TSetText Set);
  // A list whose items are replaced position by position; its selection stays where it was.
  void AddList(const std::string& Name, const std::vector<std::string>& English, TList List);
  // A routine that rebuilds texts of its own (the interface list, the unit texts), run in its turn.
  void AddStep(const std::string& Name, std::function<void()> Step);
  // A name given again replaces its earlier registration where it stood.
  void Remove(const std::string& Name);
  // Everything whose name starts with Prefix (the controls of a window that is going away).
  void RemoveAll(const std::string& Prefix);
  bool Contains(const std::string& Name) const;
  size_t Count() const { return FEntries.size(); }

  // Every registration in its order. A failing setter does not stop the others; the first error is
  // raised afterwards.
  void Apply() const;

private:
  struct TEntry {
    std::string Name;
    std::function<void()> Run;
  };
  void Put(const std::string& Name, std::function<void()> Run);
  std::vector<TEntry> FEntries;
};

// The settings window's English texts by control name, in the order they are set: a caption is one
// text, a list its items. For the windows that register their controls by name.
struct TControlTexts {
  const char* Name;
  std::vector<std::string_view> Texts;
};
const std::vector<TControlTexts>& SettingsWindowTexts();
// The texts of one control of that table; empty when the name is not in it.
std::vector<std::string> SettingsWindowTextsOf(const std::string& Name);
