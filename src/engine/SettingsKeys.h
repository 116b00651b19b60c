#pragma once
// The one table of settings keys. Each row names its section and key, the type with the stored width
// of its variable, the default, the valid range and the variable it fills; the rows stand in load
// order, and the save order is the load order with the few moves of SaveOrder. Rows of type
// ktHandler hand a whole section (or a check after a section) to a routine of its own.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/IniFile.h"

enum TKeyType : uint8_t {
  ktBool,
  ktInt,          // an integer variable of Width bits, Signed or not; the low bits of what is stored
  ktIPv4,         // an IPv4 address in network order, stored as a signed 32-bit number
  ktText,
  ktProtected,    // text kept encrypted with the user's data protection
  ktDouble,       // written with "." whatever the locale
  ktCommaText,    // a string list stored as one comma text
  ktBit,          // one bit (Width is its mask) of a byte set, stored as a Boolean
  ktUserLanguage, // [Main] UserLanguage: no variable, passed in and out of the load and save
  ktHandler,      // Key names the routine that loads and saves a list section or checks values
};

enum : uint8_t {
  kfLoadOnly = 1,  // read at load, never written
};

struct TSettingKey {
  const char* Section;
  const char* Key;
  TKeyType Type;
  uint8_t Width = 0;  // ktInt: bits of the variable; ktBit: the mask
  bool Signed = false;
  void* Var = nullptr;
  int64_t Default = 0;            // ktBool, ktInt, ktIPv4, ktBit
  double DefaultFloat = 0;        // ktDouble
  const char* DefaultText = "";   // ktText, ktProtected
  int64_t (*DefaultFn)() = nullptr;  // a default computed at load (after the rows before it)
  int64_t Min = 0, Max = 0;       // ktInt, as the variable holds it; ktDouble uses MinF, MaxF
  double MinF = 0, MaxF = 0;
  uint8_t Flags = 0;
};

// Every row, in load order.
const std::vector<TSettingKey>& SettingKeys();
// The rows in save order (load-only rows left out).
std::vector<const TSettingKey*> SaveOrder();
const TSettingKey* FindSettingKey(const std::string& Section, const std::string& Key);

// A value of any row's type.
struct TSettingValue {
  int64_t I = 0;
  double D = 0;
  std::string S;
  std::vector<std::string> L;
  friend bool operator==(const TSettingValue&, const TSettingValue&) = default;
};

TSettingValue DefaultValue(const TSettingKey& K);
TSettingValue GetVariable(const TSettingKey& K);
// Stores V into the row's variable, truncated to its width; takes SettingsLock.
void SetVariable(const TSettingKey& K, const TSettingValue& V);
// Whether V (already truncated to the variable's width) lies in the row's range.
bool IsValidValue(const TSettingKey& K, const TSettingValue& V);
// Reads a row from Store: a missing key, unreadable text or a value outside the range give the
// row's default.
TSettingValue ReadSettingValue(TCustomIniFile& Store, const TSettingKey& K);
void WriteSettingValue(TCustomIniFile& Store, const TSettingKey& K, const TSettingValue& V);

// A routine that loads and saves a section through the object that holds it.
struct TSectionHandler {
  std::function<void(TCustomIniFile&)> Load;
  std::function<void(TCustomIniFile&)> Save;
};
// Replaces the routine of a ktHandler row (by its Key). Rows whose object is not written yet keep
// every stored key of their section as it was, so nothing stored is lost.
void SetSectionHandler(const std::string& Name, TSectionHandler Handler);
const TSectionHandler& SectionHandler(const std::string& Name);

// Comma text of a string list: items separated by commas, an item holding a blank, a control
// character, a comma or a double quote enclosed in double quotes with its quotes doubled.
std::string ListToCommaText(const std::vector<std::string>& Items);
// Splits at commas and at blanks and control characters outside double quotes.
std::vector<std::string> CommaTextToList(const std::string& Text);

// Every variable of the table back to its default.
void ResetSettingsToDefaults();
