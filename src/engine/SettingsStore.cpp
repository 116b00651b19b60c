/*
 * Turns the text that ReadString and WriteString exchange into integers, Booleans and dates. A
 * typed read falls back to Default when the key is absent or its text does not parse as a whole; a
 * typed write formats the value and hands it to WriteString. Booleans are read through the virtual
 * ReadInteger, so a store that overrides that one changes how they are read too.
 */
#include "engine/SettingsStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {
bool ParseInteger(const std::string& Text, int64_t& Value) {
  const bool Hex = Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X');
  const char* Start = Text.c_str() + (Hex ? 2 : 0);
  // strtoll would accept an empty text as 0, since its end pointer then already stands on the
  // terminator.
  if (*Start == '\0') return false;
  char* End = nullptr;
  errno = 0;
  // Unsigned parsing lets a hexadecimal value use all 64 bits: 0xFFFFFFFFFFFFFFFF gives -1, where
  // strtoll would report a range error.
  const long long V = Hex ? static_cast<long long>(std::strtoull(Start, &End, 16)) : std::strtoll(Start, &End, 10);
  if (errno != 0 || *End != '\0') return false;
  Value = V;
  return true;
}
}  // namespace

std::string ISettingsStore::ReadText(const std::string& Section, const std::string& Key,
                                     const std::string& Default) const {
  std::string Value;
  return ReadString(Section, Key, Value) ? Value : Default;
}

int64_t ISettingsStore::ReadInteger(const std::string& Section, const std::string& Key, int64_t Default) const {
  std::string Text;
  int64_t Value;
  if (ReadString(Section, Key, Text) && ParseInteger(Text, Value)) return Value;
  return Default;
}

bool ISettingsStore::ReadBool(const std::string& Section, const std::string& Key, bool Default) const {
  return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

TDateTime ISettingsStore::ReadDate(const std::string& Section, const std::string& Key, TDateTime Default) const {
  std::string Text;
  int Year, Month, Day, DayNumber;
  char Tail;
  // The %c matches only when something follows the day, which makes the count 4, so "2024-05-01x"
  // gives Default.
  if (ReadString(Section, Key, Text) &&
      std::sscanf(Text.c_str(), "%4d-%2d-%2d%c", &Year, &Month, &Day, &Tail) == 3 &&
      TryEncodeDate(Year, Month, Day, DayNumber))
    return DayNumber;
  return Default;
}

void ISettingsStore::WriteInteger(const std::string& Section, const std::string& Key, int64_t Value) {
  WriteString(Section, Key, std::to_string(Value));
}

void ISettingsStore::WriteBool(const std::string& Section, const std::string& Key, bool Value) {
  WriteString(Section, Key, Value ? "1" : "0");
}

void ISettingsStore::WriteDate(const std::string& Section, const std::string& Key, TDateTime Value) {
  const TDateParts D = DecodeDate(DayNumberOf(Value));
  char Text[16];
  std::snprintf(Text, sizeof Text, "%04d-%02d-%02d", D.Year, D.Month, D.Day);
  WriteString(Section, Key, Text);
}
