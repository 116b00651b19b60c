#include "common/Language.h"

#include <algorithm>
#include <unordered_map>

#include "common/FileBytes.h"
#include "common/TextRules.h"
#include "common/Utf.h"
#include "platform/TextCase.h"

namespace {

// The entries of one language by folded key, read when it is selected.
using TEntries = std::unordered_map<std::string, std::string>;

struct TSection {
  std::string Name;
  std::string FoldedName;
  std::string_view Body;  // its lines, in the table's text
};

// The file's sections, found at once; a section's entries are read only when it is selected, so
// forty languages cost no memory while one is used.
struct TTable {
  std::string Owned;  // the text of a file read from disk (the embedded one lives in the image)
  std::vector<TSection> Sections;

  // The first of several sections with the same folded name wins. The result points into Sections,
  // so it is valid only while the table lives and the vector does not grow.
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
    // The first non-ASCII byte discards the partly folded Out and maps the whole of Text instead.
    if (static_cast<unsigned char>(C) >= 0x80) return Utf16ToUtf8(UpperCaseInvariant(Utf8ToUtf16(Text)));
    if (C >= 'a' && C <= 'z') C -= 32;
  }
  return Out;
}

// Broken UTF-8 sequences become U+FFFD once here instead of at every use.
std::string Sound(std::string_view Bytes) { return Utf16ToUtf8(Utf8ToUtf16(Bytes)); }

// Calls Line for each trimmed line of Text that is neither empty nor a comment.
template <class F>
void ForEachLine(std::string_view Text, F&& Line) {
  size_t Pos = 0;
  while (Pos < Text.size()) {
    size_t End = Text.find_first_of("\r\n", Pos);
    if (End == std::string_view::npos) End = Text.size();
    const std::string_view L = TrimBlanksAndControls(Text.substr(Pos, End - Pos));
    Pos = End + (Text.substr(End, 2) == "\r\n" ? 2 : 1);
    if (!L.empty() && L.front() != ';') Line(L, Pos);
  }
}

bool IsSectionLine(std::string_view Line) { return Line.size() >= 2 && Line.front() == '[' && Line.back() == ']'; }

// The sections of Embedded, or else of Owned, which the table keeps.
std::shared_ptr<const TTable> Parse(std::string_view Embedded, std::string Owned) {
  auto Table = std::make_shared<TTable>();
  Table->Owned = std::move(Owned);
  std::string_view Text = Embedded.empty() ? std::string_view(Table->Owned) : Embedded;
  if (Text.substr(0, 3) == "\xEF\xBB\xBF") Text.remove_prefix(3);
  ForEachLine(Text, [&](std::string_view Line, size_t Next) {
    if (!IsSectionLine(Line)) return;
    if (!Table->Sections.empty()) {
      std::string_view& Body = Table->Sections.back().Body;
      Body = Body.substr(0, static_cast<size_t>(Line.data() - Body.data()));
    }
    const std::string Name = Sound(TrimBlanksAndControls(Line.substr(1, Line.size() - 2)));
    Table->Sections.push_back(TSection{Name, Fold(Name), Text.substr(std::min(Next, Text.size()))});
  });
  return Table;
}

std::shared_ptr<const TEntries> ReadEntries(const TSection& Section) {
  auto Entries = std::make_shared<TEntries>();
  const std::string Body = Sound(Section.Body);
  ForEachLine(Body, [&](std::string_view Line, size_t) {
    const size_t Eq = Line.find('=');
    if (Eq == std::string_view::npos) return;
    const std::string_view Key = TrimBlanksAndControls(Line.substr(0, Eq));
    const std::string_view Value = TrimBlanksAndControls(Line.substr(Eq + 1));
    if (Key.empty()) return;
    // A translation the caller could not format with the key's arguments falls back to the key.
    const bool Safe = FormatSignature(Key) == FormatSignature(Value);
    Entries->emplace(Fold(Key), std::string(Safe ? Value : Key));
  });
  return Entries;
}

}  // namespace

struct TLanguage::TState {
  std::shared_ptr<const TTable> Table;
  std::string Name;
  std::shared_ptr<const TEntries> Current;  // of a section of Table
  bool LoadedFromFile = false;
};

TLanguage::TLanguage() {
  Publish(std::make_shared<const TState>(TState{Parse(EmbeddedLanguageFile(), {}), {}, nullptr, false}));
}

TLanguage::TLanguage(std::string_view FileText) {
  Publish(std::make_shared<const TState>(TState{Parse({}, std::string(FileText)), {}, nullptr, false}));
}

TLanguage::~TLanguage() = default;

std::string TLanguage::Translate(std::string_view Text) const {
  const auto S = State();
  if (!S->Current) return std::string(Text);
  const auto It = S->Current->find(Fold(Text));
  return It == S->Current->end() ? std::string(Text) : It->second;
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
  Publish(std::make_shared<const TState>(TState{S->Table, std::string(Name), ReadEntries(*Section), S->LoadedFromFile}));
}

void TLanguage::LoadFromFile(const std::string& FileName) {
  const auto Table = Parse({}, ReadFileBytes(FileName));
  std::lock_guard Lock(FWriteLock);
  if (Table->Sections.size() != 1) throw Exception(Translate("Language file must contain one section"));
  const TSection& Only = Table->Sections.front();
  Publish(std::make_shared<const TState>(TState{Table, Only.Name, ReadEntries(Only), true}));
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
