#pragma once
// Reading the translation file the way a translator sees it (sections, their entries in order, and
// the window comment above each entry), and the rules every translated section keeps against the
// English one.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextRules.h"
#include "common/Utf.h"
#include "platform/TextCase.h"

struct TFileEntry {
  std::string Key, Value, Group;  // Group: the last comment line before the entry
};
struct TFileSection {
  std::string Name;
  std::vector<TFileEntry> Entries;
};

inline std::vector<TFileSection> ReadTranslationFile(std::string_view Text) {
  if (Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
  std::vector<TFileSection> Sections;
  std::string Group;
  size_t Pos = 0;
  while (Pos < Text.size()) {
    size_t End = Text.find('\n', Pos);
    if (End == std::string_view::npos) End = Text.size();
    const std::string_view Line = TrimBlanksAndControls(Text.substr(Pos, End - Pos));
    Pos = End + 1;
    if (Line.empty()) continue;
    if (Line.front() == ';') {
      Group = std::string(Line);
    } else if (Line.size() >= 2 && Line.front() == '[' && Line.back() == ']') {
      Sections.push_back({std::string(TrimBlanksAndControls(Line.substr(1, Line.size() - 2))), {}});
    } else if (!Sections.empty()) {
      const size_t Eq = Line.find('=');
      const std::string_view Key = Eq == std::string_view::npos ? Line : Line.substr(0, Eq);
      const std::string_view Value = Eq == std::string_view::npos ? std::string_view() : Line.substr(Eq + 1);
      Sections.back().Entries.push_back(
          {std::string(TrimBlanksAndControls(Key)), std::string(TrimBlanksAndControls(Value)), Group});
    }
  }
  return Sections;
}

// The printf placeholders of Text in order ("%%" included: it must stay a literal percent sign).
inline std::vector<std::string> PlaceholdersOf(std::string_view Text) {
  std::vector<std::string> Out;
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] != '%') continue;
    size_t J = I + 1;
    while (J < Text.size() && std::string_view("-+ #0123456789.lI").find(Text[J]) != std::string_view::npos) ++J;
    if (J < Text.size()) Out.emplace_back(Text.substr(I, J + 1 - I));
    I = J;
  }
  return Out;
}

// The accelerator letter after the first single "&", upper-cased; empty when there is none.
inline std::u16string AcceleratorOf(std::string_view Text) {
  const std::u16string W = Utf8ToUtf16(Text);
  for (size_t I = 0; I + 1 < W.size(); ++I) {
    if (W[I] != u'&') continue;
    if (W[I + 1] == u'&') {
      ++I;
      continue;
    }
    return UpperCaseInvariant(W.substr(I + 1, 1));
  }
  return {};
}

// Texts shown together (one menu, one window) as pairs of English and shown text: a shown text
// without an accelerator where the English has one, and two shown texts on one accelerator where the
// English ones differ.
inline std::vector<std::string> AcceleratorProblems(const std::vector<std::pair<std::string, std::string>>& Texts) {
  std::vector<std::string> Problems;
  std::vector<std::pair<std::u16string, const std::pair<std::string, std::string>*>> Given;
  for (const auto& T : Texts) {
    const std::u16string Letter = AcceleratorOf(T.first);
    if (Letter.empty()) continue;
    const std::u16string Shown = AcceleratorOf(T.second);
    if (Shown.empty()) {
      Problems.push_back("no accelerator: " + T.first + " = " + T.second);
      continue;
    }
    for (const auto& [Other, OtherText] : Given)
      if (Other == Shown && AcceleratorOf(OtherText->first) != Letter)
        Problems.push_back("same accelerator as " + OtherText->first + ": " + T.first + " = " + T.second);
    Given.emplace_back(Shown, &T);
  }
  return Problems;
}

inline std::string FoldedKey(std::string_view Key) { return Utf16ToUtf8(UpperCaseInvariant(Utf8ToUtf16(Key))); }

// What is wrong with Section against English, one line each: keys missing, foreign or twice,
// placeholders that differ, empty translations, missing accelerators, and two texts of one window
// (English comment group) whose English accelerators differ but whose translated ones are the same.
inline std::vector<std::string> SectionProblems(const TFileSection& English, const TFileSection& Section) {
  std::vector<std::string> Problems;
  const auto Say = [&](const std::string& What, const std::string& Key) {
    Problems.push_back("[" + Section.Name + "] " + What + ": " + Key);
  };
  std::map<std::string, const TFileEntry*> Translated;
  for (const TFileEntry& E : Section.Entries) {
    if (!Translated.emplace(FoldedKey(E.Key), &E).second) Say("key twice", E.Key);
  }
  std::set<std::string> EnglishKeys;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> Windows;  // by English comment group
  for (const TFileEntry& E : English.Entries) {
    if (!EnglishKeys.insert(FoldedKey(E.Key)).second) continue;
    const auto It = Translated.find(FoldedKey(E.Key));
    if (It == Translated.end()) {
      Say("missing", E.Key);
      continue;
    }
    const TFileEntry& T = *It->second;
    if (PlaceholdersOf(T.Value) != PlaceholdersOf(E.Key)) Say("placeholders differ", E.Key + " = " + T.Value);
    if (T.Value.empty() && !E.Key.empty()) Say("empty", E.Key);
    Windows[E.Group].emplace_back(E.Key, T.Value);
  }
  for (const auto& [Group, Texts] : Windows)
    for (const std::string& P : AcceleratorProblems(Texts)) Problems.push_back("[" + Section.Name + "] " + P);
  for (const TFileEntry& E : Section.Entries)
    if (!EnglishKeys.count(FoldedKey(E.Key))) Say("not an English key", E.Key);
  return Problems;
}
