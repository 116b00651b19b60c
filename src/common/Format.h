#pragma once
// The one text formatter of the program, in the Delphi style the program's texts are written in:
//   %[index:][-][width][.precision]type    and %% for a percent sign
// with the types d (signed), u (unsigned), x (upper-case hexadecimal), f (fixed), n (fixed with
// thousands separators), e (scientific), g (general) and s (text). Every argument is checked against
// its placeholder at run time, so a translated text can never read an argument of the wrong type:
// a mismatch, a missing argument or a malformed placeholder raises EConvertError.
//
// Numbers are written here, not by the C library, so every build prints the same text: a value is
// taken at its shortest exact decimal form and rounded half away from zero (1.125 to two decimals
// is "1.13", 1.005 is "1.01").
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "common/Exceptions.h"
#include "platform/Locale.h"

class TFormatArg {
public:
  enum TKind : uint8_t { fkSigned, fkUnsigned, fkFloat, fkText };

  template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
  TFormatArg(T V) {
    if constexpr (std::is_signed_v<T>) { FKind = fkSigned; FSigned = V; }
    else { FKind = fkUnsigned; FUnsigned = V; }
  }
  TFormatArg(double V) : FKind(fkFloat), FFloat(V) {}
  TFormatArg(float V) : FKind(fkFloat), FFloat(V) {}
  TFormatArg(std::string_view V) : FKind(fkText), FText(V) {}
  TFormatArg(const std::string& V) : FKind(fkText), FText(V) {}
  TFormatArg(const char* V) : FKind(fkText), FText(V) {}

  TKind Kind() const { return FKind; }
  int64_t Signed() const { return FSigned; }
  uint64_t Unsigned() const { return FUnsigned; }
  double Float() const { return FFloat; }
  std::string_view Text() const { return FText; }

private:
  TKind FKind;
  union {
    int64_t FSigned;
    uint64_t FUnsigned;
    double FFloat;
  };
  std::string_view FText;
};

std::string FormatArgs(const TLocaleFormats& Formats, std::string_view Fmt, std::span<const TFormatArg> Args);

// With the given separators.
template <class... A>
std::string Format(const TLocaleFormats& Formats, std::string_view Fmt, const A&... Args) {
  const TFormatArg List[sizeof...(A) + 1] = {TFormatArg(Args)..., TFormatArg(0)};
  return FormatArgs(Formats, Fmt, std::span<const TFormatArg>(List, sizeof...(A)));
}

// With the user's locale.
template <class... A>
std::string Format(std::string_view Fmt, const A&... Args) {
  return Format(*Locale().Formats(), Fmt, Args...);
}

// What the placeholders of Fmt ask for, argument by argument ("s" text, "i" integer, "f" float,
// "-" an argument nobody reads), or "!" when Fmt is malformed or asks one argument for two types.
// Two texts with the same signature take the same arguments safely.
std::string FormatSignature(std::string_view Fmt);

// Digits grouped in threes from the right with Separator: "1234567" -> "1,234,567".
std::string GroupDigits(std::string_view Digits, std::string_view Separator);

// Value with exactly Decimals decimals (0 to 18), the locale's decimal separator and, when
// Thousands is set, its thousands separator.
std::string FormatFixed(double Value, int Decimals, bool Thousands, const TLocaleFormats& Formats);
