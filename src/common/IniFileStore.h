#pragma once
// The settings INI file: on Windows read and written through the system's private-profile functions,
// on the host through an emulation that keeps their rules: names compared without regard to case,
// blanks around a value dropped, one pair of quotes (double or single) enclosing a whole value
// removed on reading, at most MaxIniValueLength UTF-16 units of a value returned. A write goes to
// the file at once, except on Windows a write into a section the file lacks: such sections are
// gathered and written before any other call on the object (a read, an erase, UpdateFile, the
// destructor), so that the file ends as the single writes would have left it.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/IniFile.h"

constexpr size_t MaxIniValueLength = 2047;

class TIniFile : public TCustomIniFile {
public:
  explicit TIniFile(std::string FileName);
  ~TIniFile() override;
  const std::string& FileName() const { return FFileName; }

  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override;
  // Encloses the value in protecting quotes where the reader would otherwise change it.
  void WriteString(const std::string& Section, const std::string& Ident,
                   const std::string& Value) override;
  void ReadSection(const std::string& Section, TStrings& Strings) override;
  void ReadSections(TStrings& Strings) override;
  // "key=value" lines.
  void ReadSectionValues(const std::string& Section, TStrings& Strings) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;
  void UpdateFile() override;

private:
  // Windows: each call of the system's functions opens and parses the file, so a save of every
  // setting took over 100 ms; a write that would change nothing is skipped. The values are what this
  // object last read or wrote of each section (names in upper case), trusted only while the file's
  // time and size are those it saw.
  bool Unchanged(const std::string& Section, const std::string& Ident, const std::string& Value);
  void Remember(const std::string& Section, const std::string* Ident, const std::string* Value);
  // Forgets what was read of the file when its time or size is no longer what this object saw.
  bool CheckStamp();
  // Windows: each key added to a file makes the system rewrite the whole file (saving every setting
  // into a new file took about 100 ms), so the keys of a section the file lacks are gathered (the
  // last value of each, in the order of first writes) and the section written with one call.
  struct TPendingSection {
    std::string Name, Upper;
    std::vector<std::pair<std::string, std::string>> Lines;  // key, stored text
    std::map<std::string, size_t> Index;                     // upper-case key, its line
  };
  bool SectionInFile(const std::string& Section);
  void WritePending();
  std::string FFileName;
  std::map<std::string, std::map<std::string, std::string>> FKnown;
  uint64_t FKnownTime = 0, FKnownSize = 0;
  std::set<std::string> FSections;  // upper-case names, trusted like FKnown
  bool FSectionsRead = false;
  std::vector<TPendingSection> FPending;
};

// The text to write so that the private-profile reader gives Value back: a value that begins and ends
// with the same quote character, or begins or ends with a blank, is enclosed in one more pair of
// double quotes. A line break, which no value can hold, is written as a blank.
std::string ProtectIniValue(const std::string& Text);
// What the reader makes of a stored value: blanks trimmed, one enclosing pair of quotes removed.
std::string UnquoteIniValue(std::string Value);
// Cuts Value to MaxIniValueLength UTF-16 units.
std::string LimitIniValue(const std::string& Value);

bool FileExists(const std::string& Path);
