// The host's stand-in for the private-profile functions: the file is parsed at every call and
// rewritten at every change, as the system does without its cache.
#include "common/IniFileStore.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "common/Exceptions.h"

namespace {

// Text alone is written back to the file; the other fields are derived from it for searching.
// Comments and blank lines have neither flag set and so survive a rewrite.
struct TLine {
  std::string Text;     // the line as stored
  std::string Section;  // a section header's name
  std::string Key;      // a key line's name
  bool IsSection = false, IsKey = false;
};

std::string TrimBlanks(const std::string& S) {
  size_t B = 0, E = S.size();
  while (B < E && (S[B] == ' ' || S[B] == '\t')) ++B;
  while (E > B && (S[E - 1] == ' ' || S[E - 1] == '\t' || S[E - 1] == '\r')) --E;
  return S.substr(B, E - B);
}

// A file that cannot be opened gives no lines, so reading from it yields defaults and writing
// creates it.
std::vector<TLine> LoadLines(const std::string& FileName) {
  std::vector<TLine> Lines;
  std::ifstream In(FileName, std::ios::binary);
  std::string Text;
  bool First = true;
  while (std::getline(In, Text)) {
    // The mark would otherwise hide a "[" on the first line. It is not written back.
    if (First && Text.compare(0, 3, "\xEF\xBB\xBF") == 0) Text.erase(0, 3);
    First = false;
    if (!Text.empty() && Text.back() == '\r') Text.pop_back();
    TLine L{Text, {}, {}, false, false};
    const std::string T = TrimBlanks(Text);
    if (!T.empty() && T.front() == '[') {
      // Without a closing bracket the rest of the line is the name; behind a bracket the text is
      // ignored in the search.
      const size_t Close = T.find(']');
      L.IsSection = true;
      L.Section = TrimBlanks(T.substr(1, Close == std::string::npos ? std::string::npos : Close - 1));
    } else if (!T.empty() && T.front() != ';') {
      L.IsKey = true;
      // A line without "=" is a key as a whole, and ValueOf gives it an empty value.
      L.Key = TrimBlanks(T.substr(0, T.find('=')));
    }
    Lines.push_back(std::move(L));
  }
  return Lines;
}

void SaveLines(const std::string& FileName, const std::vector<TLine>& Lines) {
  std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
  for (const auto& L : Lines) Out << L.Text << "\r\n";
  // Output is buffered, so a write error may show only after the flush; the check must follow it.
  Out.flush();
  if (!Out) throw Exception("Unable to write to " + FileName);
}

std::string ValueOf(const TLine& L) {
  const size_t Eq = L.Text.find('=');
  return Eq == std::string::npos ? std::string() : L.Text.substr(Eq + 1);
}

// Calls Visit for every key line of Section; Visit returns false to stop.
template <class F>
void ForEachKey(std::vector<TLine>& Lines, const std::string& Section, F Visit) {
  // Keys before the first header belong to no section and are never visited. A section that
  // appears twice is visited in both places.
  bool In = false;
  for (size_t I = 0; I < Lines.size(); ++I) {
    if (Lines[I].IsSection) In = SameTextAscii(Lines[I].Section, Section);
    else if (In && Lines[I].IsKey && !Visit(I)) return;
  }
}

}  // namespace

bool FileExists(const std::string& Path) {
  struct stat St;
  return ::stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName)) {}
TIniFile::~TIniFile() = default;

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) {
  auto Lines = LoadLines(FFileName);
  std::string Result = Default;
  ForEachKey(Lines, Section, [&](size_t I) {
    if (!SameTextAscii(Lines[I].Key, Ident)) return true;
    Result = UnquoteIniValue(ValueOf(Lines[I]));
    return false;
  });
  // The limit applies to Default as well as to a stored value.
  return LimitIniValue(Result);
}

void TIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  auto Lines = LoadLines(FFileName);
  const std::string Text = Ident + "=" + ProtectIniValue(Value);
  bool Done = false;
  ForEachKey(Lines, Section, [&](size_t I) {
    if (!SameTextAscii(Lines[I].Key, Ident)) return true;
    // Only the first match is changed, the same one that ReadString finds. The key takes the
    // spelling of Ident.
    Lines[I].Text = Text;
    Done = true;
    return false;
  });
  if (!Done) {
    // After the section's last key, or in a new section at the end.
    size_t At = std::string::npos;
    // Blank lines and comments do not move At. With "[A]", "x=1", a blank line and "[B]", At is 2,
    // so the new key goes before the blank line.
    bool In = false;
    for (size_t I = 0; I < Lines.size(); ++I) {
      if (Lines[I].IsSection) {
        In = SameTextAscii(Lines[I].Section, Section);
        // For a section without keys the place is right below its header. If the section is
        // repeated, its last occurrence wins.
        if (In) At = I + 1;
      } else if (In && Lines[I].IsKey) {
        At = I + 1;
      }
    }
    TLine L{Text, {}, Ident, false, true};
    if (At == std::string::npos) {
      Lines.push_back(TLine{"[" + Section + "]", Section, {}, true, false});
      Lines.push_back(L);
    } else {
      Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(At), L);
    }
  }
  SaveLines(FFileName, Lines);
}

// Appends to Strings without clearing it, as do the two methods below; repeated keys are listed
// each time.
void TIniFile::ReadSection(const std::string& Section, TStrings& Strings) {
  auto Lines = LoadLines(FFileName);
  ForEachKey(Lines, Section, [&](size_t I) {
    Strings.push_back(Lines[I].Key);
    return true;
  });
}

void TIniFile::ReadSections(TStrings& Strings) {
  for (const auto& L : LoadLines(FFileName))
    if (L.IsSection) Strings.push_back(L.Section);
}

void TIniFile::ReadSectionValues(const std::string& Section, TStrings& Strings) {
  auto Lines = LoadLines(FFileName);
  ForEachKey(Lines, Section, [&](size_t I) {
    Strings.push_back(Lines[I].Key + "=" + UnquoteIniValue(ValueOf(Lines[I])));
    return true;
  });
}

// Removes every section of that name with its comments and blank lines. Lines before the first
// header stay, since In starts as false.
void TIniFile::EraseSection(const std::string& Section) {
  auto Lines = LoadLines(FFileName);
  std::vector<TLine> Kept;
  bool In = false;
  for (auto& L : Lines) {
    if (L.IsSection) In = SameTextAscii(L.Section, Section);
    // L is read before it is moved, and Lines is not used after the loop.
    if (!In) Kept.push_back(std::move(L));
  }
  SaveLines(FFileName, Kept);
}

void TIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  auto Lines = LoadLines(FFileName);
  size_t Found = std::string::npos;
  // The visitor only notes the index, because erasing inside it would shift the lines being
  // walked.
  ForEachKey(Lines, Section, [&](size_t I) {
    if (!SameTextAscii(Lines[I].Key, Ident)) return true;
    Found = I;
    return false;
  });
  // A missing key leaves the file untouched, and does not create one either.
  if (Found == std::string::npos) return;
  Lines.erase(Lines.begin() + static_cast<std::ptrdiff_t>(Found));
  SaveLines(FFileName, Lines);
}

// Nothing is pending here, as each change has already been saved by the method that made it.
void TIniFile::UpdateFile() {}
