#pragma once
// The seam through which objects load and save their own settings sections: text by section and
// key, with the typed forms the store writes (integers in decimal, a "0x" prefix read as
// hexadecimal; Booleans "1" and "0"; dates yyyy-mm-dd). A store may override the typed forms.
#include <cstdint>
#include <string>

#include "common/DateTime.h"

class ISettingsStore {
public:
  virtual ~ISettingsStore() = default;
  // False when the key is not in the store.
  virtual bool ReadString(const std::string& Section, const std::string& Key, std::string& Value) const = 0;
  virtual void WriteString(const std::string& Section, const std::string& Key, const std::string& Value) = 0;

  // An absent or unreadable value gives Default.
  std::string ReadText(const std::string& Section, const std::string& Key, const std::string& Default) const;
  virtual int64_t ReadInteger(const std::string& Section, const std::string& Key, int64_t Default) const;
  virtual bool ReadBool(const std::string& Section, const std::string& Key, bool Default) const;
  virtual TDateTime ReadDate(const std::string& Section, const std::string& Key, TDateTime Default) const;
  virtual void WriteInteger(const std::string& Section, const std::string& Key, int64_t Value);
  virtual void WriteBool(const std::string& Section, const std::string& Key, bool Value);
  virtual void WriteDate(const std::string& Section, const std::string& Key, TDateTime Value);
};
