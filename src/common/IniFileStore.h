#pragma once
// The settings INI file: on Windows read and written through the system's private-profile functions,
// on the host through an emulation that keeps their rules: names compared without regard to case,
// blanks around a value dropped, one pair of quotes (double or single) enclosing a whole value
// removed on reading, at most MaxIniValueLength UTF-16 units of a value returned. Every write goes
// to the file at once.
#include <cstdint>
#include <map>
#include <string>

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
  std::string FFileName;
  std::map<std::string, std::map<std::string, std::string>> FKnown;
  uint64_t FKnownTime = 0, FKnownSize = 0;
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
