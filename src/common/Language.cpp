#include "common/Language.h"

#include <unordered_map>

#include "common/FileBytes.h"
#include "common/TextRules.h"
#include "common/Utf.h"
#include "platform/TextCase.h"

namespace {

struct TSection {
  std::string Name;
  std::string FoldedName;
  std::unordered_map<std::string, std::string> Entries;  // by folded key
};

struct TTable {
  std::vector<TSection> Sections;

  const TSection* Find(std::string_view FoldedName) const {
    for (const auto& S : Sections)
      if (S.FoldedName == FoldedName) return &S;
    return nullptr;
  }
};

// The key form used for look-ups: ASCII folds here, anything else through the platform's mapping.
std::string Fold(std::string_view Text) {
  std::string Out(Text);
  for (char& C : Out) {
    if (static_cast<unsigned char>(C) >= 0x80) return Utf16ToUtf8(UpperCaseInvariant(Utf8ToUtf16(Text)));
    if (C >= 'a' && C <= 'z') C -= 32;
  }
  return Out;
}

std::shared_ptr<const TTable> Parse(std::string_view Bytes) {
  if (Bytes.substr(0, 3) == "\xEF\xBB\xBF") Bytes.remove_prefix(3);
  // Broken sequences become U+FFFD once here instead of at every use.
  const std::string Text = Utf16ToUtf8(Utf8ToUtf16(Bytes));
  auto Table = std::make_shared<TTable>();
  TSection* Current = nullptr;
  size_t Pos = 0;
  while (Pos < Text.size()) {
    size_t End = Text.find_first_of("\r\n", Pos);
    if (End == std::string::npos) End = Text.size();
    const std::string_view Line = TrimBlanksAndControls(std::string_view(Text).substr(Pos, End - Pos));
    Pos = End + (Text.compare(End, 2, "\r\n") == 0 ? 2 : 1);
    if (Line.empty() || Line.front() == ';') continue;
    if (Line.size() >= 2 && Line.front() == '[' && Line.back() == ']') {
      const std::string_view Name = TrimBlanksAndControls(Line.substr(1, Line.size() - 2));
      Current = &Table->Sections.emplace_back(TSection{std::string(Name), Fold(Name), {}});
      continue;
    }
    const size_t Eq = Line.find('=');
    if (!Current || Eq == std::string_view::npos) continue;
    const std::string_view Key = TrimBlanksAndControls(Line.substr(0, Eq));
    const std::string_view Value = TrimBlanksAndControls(Line.substr(Eq + 1));
    if (Key.empty()) continue;
    // A translation the caller could not format with the key's arguments falls back to the key.
    const bool Safe = FormatSignature(Key) == FormatSignature(Value);
    Current->Entries.emplace(Fold(Key), std::string(Safe ? Value : Key));
  }
  return Table;
}

}  // namespace

struct TLanguage::TState {
  std::shared_ptr<const TTable> Table;
  std::string Name;
  const TSection* Current = nullptr;  // in Table
  bool LoadedFromFile = false;
};

TLanguage::TLanguage() : TLanguage(EmbeddedLanguageFile()) {}

TLanguage::TLanguage(std::string_view FileText) {
  Publish(std::make_shared<const TState>(TState{Parse(FileText), {}, nullptr, false}));
}

TLanguage::~TLanguage() = default;

std::string TLanguage::Translate(std::string_view Text) const {
  const auto S = State();
  if (!S->Current) return std::string(Text);
  const auto It = S->Current->Entries.find(Fold(Text));
  return It == S->Current->Entries.end() ? std::string(Text) : It->second;
}

bool TLanguage::IsEnglish() const { return State()->Name == "English"; }

std::string TLanguage::LanguageName() const { return State()->Name; }

bool TLanguage::LoadedFromFile() const { return State()->LoadedFromFile; }

std::vector<std::string> TLanguage::GetLanguageList() const {
  std::vector<std::string> List;
  for (const auto& S : State()->Table->Sections) List.push_back(S.Name);
  return List;
}

void TLanguage::SetLanguage(std::string_view Name) {
  std::lock_guard Lock(FWriteLock);
  const auto S = State();
  if (Name == S->Name) return;
  const TSection* Section = S->Table->Find(Fold(Name));
  if (!Section) throw Exception(Format(Translate("No such language: %s"), Name));
  Publish(std::make_shared<const TState>(TState{S->Table, std::string(Name), Section, S->LoadedFromFile}));
}

void TLanguage::LoadFromFile(const std::string& FileName) {
  const auto Table = Parse(ReadFileBytes(FileName));
  std::lock_guard Lock(FWriteLock);
  if (Table->Sections.size() != 1) throw Exception(Translate("Language file must contain one section"));
  const TSection& Only = Table->Sections.front();
  Publish(std::make_shared<const TState>(TState{Table, Only.Name, &Only, true}));
}

void TLanguage::Restore(std::shared_ptr<const TState> Saved) {
  std::lock_guard Lock(FWriteLock);
  Publish(std::move(Saved));
}

TLanguage& Language() {
  static TLanguage Instance;
  return Instance;
}

std::string Translate(std::string_view English) { return Language().Translate(English); }
