#include "common/IniFileStore.h"

#include "common/Utf.h"

namespace {
bool IsBlank(char C) { return C == ' ' || C == '\t'; }
bool IsQuote(char C) { return C == '"' || C == '\''; }
}  // namespace

std::string ProtectIniValue(const std::string& Text) {
  // A value is one line of the file: a line break in it would start a key or a section of its own
  // (a pasted "[Main]" line, a second "UserPass="), so each break becomes a blank.
  std::string Value;
  Value.reserve(Text.size());
  for (size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') continue;
    Value += Text[I] == '\r' || Text[I] == '\n' ? ' ' : Text[I];
  }
  if (Value.empty()) return Value;
  const bool Enclosed = Value.size() >= 2 && IsQuote(Value.front()) && Value.back() == Value.front();
  if (Enclosed || IsBlank(Value.front()) || IsBlank(Value.back())) return "\"" + Value + "\"";
  return Value;
}

std::string UnquoteIniValue(std::string Value) {
  size_t B = 0, E = Value.size();
  while (B < E && IsBlank(Value[B])) ++B;
  while (E > B && (IsBlank(Value[E - 1]) || Value[E - 1] == '\r')) --E;
  Value = Value.substr(B, E - B);
  if (Value.size() >= 2 && IsQuote(Value.front()) && Value.back() == Value.front())
    Value = Value.substr(1, Value.size() - 2);
  return Value;
}

std::string LimitIniValue(const std::string& Value) {
  if (Value.size() <= MaxIniValueLength) return Value;  // UTF-8 is never shorter than UTF-16 units
  std::u16string W = Utf8ToUtf16(Value);
  if (W.size() <= MaxIniValueLength) return Value;
  W.resize(MaxIniValueLength);
  return Utf16ToUtf8(W);
}
