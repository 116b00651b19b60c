#pragma once
// The interface of an INI document (sections, keys, text values) shared by the settings stores: the
// INI file beside the program, the settings table of the usage database, and in-memory documents.
// Typed values are text under one set of rules, so both stores read what the other wrote.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "common/DateTime.h"

using TStrings = std::vector<std::string>;

class TCustomIniFile {
public:
  virtual ~TCustomIniFile() = default;

  virtual std::string ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) = 0;
  virtual void WriteString(const std::string& Section, const std::string& Ident,
                           const std::string& Value) = 0;
  // The three list reads add to Strings without clearing it.
  virtual void ReadSection(const std::string& Section, TStrings& Strings) = 0;
  virtual void ReadSections(TStrings& Strings) = 0;
  virtual void ReadSectionValues(const std::string& Section, TStrings& Strings) = 0;
  virtual void EraseSection(const std::string& Section) = 0;
  virtual void DeleteKey(const std::string& Section, const std::string& Ident) = 0;
  virtual void UpdateFile() = 0;

  // Decimal; "0x" followed by hexadecimal digits is read as hexadecimal. Text that is no integer, or
  // one beyond 64 bits, gives Default.
  int64_t ReadInteger(const std::string& Section, const std::string& Ident, int64_t Default);
  void WriteInteger(const std::string& Section, const std::string& Ident, int64_t Value);
  // "1" and "0"; read as an integer, any value but 0 being true.
  bool ReadBool(const std::string& Section, const std::string& Ident, bool Default);
  void WriteBool(const std::string& Section, const std::string& Ident, bool Value);
  // Written with "." whatever the locale; read in that form first, then in the locale's.
  double ReadFloat(const std::string& Section, const std::string& Ident, double Default);
  void WriteFloat(const std::string& Section, const std::string& Ident, double Value);
  // Dates (whole days) written as yyyy-mm-dd; read in that form first, then in the locale's short
  // date format, so files written before still load.
  TDateTime ReadDate(const std::string& Section, const std::string& Ident, TDateTime Default);
  void WriteDate(const std::string& Section, const std::string& Ident, TDateTime Value);
  // Moments written as yyyy-mm-dd hh:nn:ss; read in that form first, then as the locale's short
  // date followed by a time of hours, minutes and optional seconds, with an optional AM/PM marker.
  TDateTime ReadDateTime(const std::string& Section, const std::string& Ident, TDateTime Default);
  void WriteDateTime(const std::string& Section, const std::string& Ident, TDateTime Value);
  // Names compared as the store compares them (an INI file without regard to case).
  virtual bool ValueExists(const std::string& Section, const std::string& Ident);
};

// The value text rules on their own, for the readers above and for the tests.
bool TryStrToInt64(const std::string& Text, int64_t& Value);
bool TryStrToFloatAnyForm(const std::string& Text, double& Value);
std::string FloatToStoreText(double Value);
bool TryStrToDateAnyForm(const std::string& Text, TDateTime& Value);
std::string DateToStoreText(TDateTime Value);
bool TryStrToDateTimeAnyForm(const std::string& Text, TDateTime& Value);
std::string DateTimeToStoreText(TDateTime Value);

// An INI document held in memory: sections and keys compared without regard to ASCII letter case,
// kept in the order they were first written.
class TMemIniFile : public TCustomIniFile {
public:
  std::string ReadString(const std::string& Section, const std::string& Ident,
                         const std::string& Default) override;
  void WriteString(const std::string& Section, const std::string& Ident,
                   const std::string& Value) override;
  void ReadSection(const std::string& Section, TStrings& Strings) override;
  void ReadSections(TStrings& Strings) override;
  // "key=value" lines, as an INI file gives them.
  void ReadSectionValues(const std::string& Section, TStrings& Strings) override;
  void EraseSection(const std::string& Section) override;
  void DeleteKey(const std::string& Section, const std::string& Ident) override;
  void UpdateFile() override {}
  void Clear() { FSections.clear(); }

protected:
  struct TEntry {
    std::string Key, Value;
  };
  struct TSection {
    std::string Name;
    std::vector<TEntry> Entries;
  };
  TSection* FindSection(const std::string& Name);
  std::vector<TSection> FSections;
};

bool SameTextAscii(const std::string& A, const std::string& B);
