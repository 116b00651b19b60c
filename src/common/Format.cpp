/*
 * Turns a format text and typed arguments into one string. ParseFormat walks the text once and
 * calls back for literals and placeholders; FormatArgs uses it to write output and FormatSignature
 * to record argument classes, so both accept the same syntax. Finite floating-point values go
 * through ToDecimal and RoundDigits, and the fixed, scientific or general writer lays out the
 * resulting digits. No state is kept between calls.
 */
#include "common/Format.h"

#include <charconv>
#include <cmath>
#include <map>

namespace {

// A width or precision above this is refused: a broken translation could otherwise ask for a text
// of gigabytes.
constexpr int MaxFieldSize = 1024;
constexpr int MaxFloatDigits = 18;

struct TSpec {
  int Index = 0;
  bool Left = false;
  int Width = -1;
  int Precision = -1;
  char Type = 0;  // lower case
};

bool ReadNumber(std::string_view Fmt, size_t& I, int& Out) {
  if (I >= Fmt.size() || Fmt[I] < '0' || Fmt[I] > '9') return false;
  Out = 0;
  while (I < Fmt.size() && Fmt[I] >= '0' && Fmt[I] <= '9') {
    Out = Out * 10 + (Fmt[I++] - '0');
    if (Out > MaxFieldSize) return false;
  }
  return true;
}

// Walks Fmt, handing literal runs to OnText and each placeholder to OnSpec; false when malformed.
template <class FText, class FSpec>
bool ParseFormat(std::string_view Fmt, FText&& OnText, FSpec&& OnSpec) {
  // The zero-based argument for a placeholder without an index. An explicit index moves this count
  // too: in "%1:s %s" the second placeholder takes argument 2.
  int Next = 0;
  size_t I = 0;
  while (I < Fmt.size()) {
    const size_t Pct = Fmt.find('%', I);
    if (Pct == std::string_view::npos) {
      OnText(Fmt.substr(I));
      break;
    }
    OnText(Fmt.substr(I, Pct - I));
    I = Pct + 1;
    if (I < Fmt.size() && Fmt[I] == '%') {
      OnText("%");
      ++I;
      continue;
    }
    TSpec S;
    int N;
    const size_t Start = I;
    if (ReadNumber(Fmt, I, N) && I < Fmt.size() && Fmt[I] == ':') {
      Next = N;
      ++I;
    } else {
      // No colon followed, so the digits are not an index. They are read again below as the width,
      // as in "%5d".
      I = Start;
    }
    S.Index = Next++;
    if (I < Fmt.size() && Fmt[I] == '-') {
      S.Left = true;
      ++I;
    }
    if (I < Fmt.size() && Fmt[I] >= '0' && Fmt[I] <= '9' && !ReadNumber(Fmt, I, S.Width)) return false;
    if (I < Fmt.size() && Fmt[I] == '.') {
      ++I;
      if (!ReadNumber(Fmt, I, S.Precision)) return false;
    }
    if (I >= Fmt.size()) return false;
    // Setting this bit folds an upper-case letter to lower case, so "%D" works as "%d".
    const char T = Fmt[I++] | 0x20;
    switch (T) {
      case 'd': case 'u': case 'x': case 'e': case 'f': case 'g': case 'n': case 's': break;
      default: return false;
    }
    S.Type = T;
    OnSpec(S);
  }
  return true;
}

char ArgClass(char Type) {
  switch (Type) {
    case 'd': case 'u': case 'x': return 'i';
    case 's': return 's';
    default: return 'f';
  }
}

// |Value| = 0.Digits x 10^Point; Digits is empty for zero.
struct TDecimal {
  std::string Digits;
  int Point = 0;
  bool Negative = false;
};

// Value must be finite; the callers handle the other values first. 1234.5 is written as
// "1.2345e+03", which gives Digits "12345" and Point 4, that is 0.12345 x 10^4.
TDecimal ToDecimal(double Value) {
  TDecimal D;
  D.Negative = std::signbit(Value);
  if (Value == 0) return D;
  char Buf[64];
  // Shortest form that reads back exactly: "d.ddde+XX".
  const auto R = std::to_chars(Buf, Buf + sizeof Buf, std::fabs(Value), std::chars_format::scientific);
  const std::string_view S(Buf, R.ptr - Buf);
  const size_t E = S.find('e');
  for (size_t I = 0; I < E; ++I)
    if (S[I] != '.') D.Digits += S[I];
  int Exp = 0;
  // from_chars accepts a minus sign but not a plus sign, so a plus is stepped over.
  std::from_chars(S.data() + E + 1 + (S[E + 1] == '+'), S.data() + S.size(), Exp);
  D.Point = Exp + 1;
  while (!D.Digits.empty() && D.Digits.back() == '0') D.Digits.pop_back();
  return D;
}

// Keeps the first Keep digits, rounding half away from zero.
void RoundDigits(TDecimal& D, int Keep) {
  // Keep is negative when the value lies well below the last wanted place: 0.001 to one decimal
  // has Point -2, so Keep is -1 and the result is zero.
  if (Keep < 0) {
    D.Digits.clear();
    return;
  }
  if (Keep >= static_cast<int>(D.Digits.size())) return;
  const bool Up = D.Digits[Keep] >= '5';
  D.Digits.resize(Keep);
  if (Up) {
    int I = Keep - 1;
    while (I >= 0 && D.Digits[I] == '9') D.Digits[I--] = '0';
    // Either all kept digits were nines or none were kept, so the carry becomes a new first digit.
    // 9.99 to one decimal goes from "999" with Point 1 to "1" with Point 2; 0.05 to one decimal
    // keeps no digit and becomes 0.1.
    if (I < 0) {
      D.Digits.insert(D.Digits.begin(), '1');
      ++D.Point;
    } else {
      ++D.Digits[I];
    }
  }
  while (!D.Digits.empty() && D.Digits.back() == '0') D.Digits.pop_back();
}

// Positions outside the stored digits read as zero. This gives back the trailing zeros that were
// stripped and supplies the zeros between the decimal point and the first digit of a small value.
char DigitAt(const TDecimal& D, int I) {
  return I >= 0 && I < static_cast<int>(D.Digits.size()) ? D.Digits[I] : '0';
}

std::string NonFinite(double Value) {
  if (std::isnan(Value)) return "NAN";
  return Value < 0 ? "-INF" : "INF";
}

std::string FormatScientific(double Value, int Precision, const TLocaleFormats& F) {
  if (!std::isfinite(Value)) return NonFinite(Value);
  Precision = std::max(1, std::min(Precision, MaxFloatDigits));
  TDecimal D = ToDecimal(Value);
  RoundDigits(D, Precision);
  // One digit stands before the separator, hence Point - 1: 1234.5 at precision 3 has Point 4 and
  // prints as "1.23E+003".
  const int Exp = D.Digits.empty() ? 0 : D.Point - 1;
  std::string Out = D.Negative && !D.Digits.empty() ? "-" : "";
  Out += DigitAt(D, 0);
  if (Precision > 1) Out += F.DecimalSeparator;
  for (int I = 1; I < Precision; ++I) Out += DigitAt(D, I);
  const std::string ExpDigits = std::to_string(std::abs(Exp));
  Out += Exp < 0 ? "E-" : "E+";
  Out += std::string(ExpDigits.size() < 3 ? 3 - ExpDigits.size() : 0, '0') + ExpDigits;
  return Out;
}

std::string FormatGeneral(double Value, int Precision, const TLocaleFormats& F) {
  if (!std::isfinite(Value)) return NonFinite(Value);
  Precision = std::max(1, std::min(Precision, MaxFloatDigits));
  TDecimal D = ToDecimal(Value);
  RoundDigits(D, Precision);
  if (D.Digits.empty()) return "0";
  std::string Out = D.Negative ? "-" : "";
  const int Exp = D.Point - 1;
  const int N = static_cast<int>(D.Digits.size());
  // The exponent form is taken when the integer part needs more than Precision digits or the value
  // is very small. At precision 3, 1234567 gives "1.23E6"; 0.00001 is still written out, while
  // 0.000001 gives "1E-6".
  if (Exp >= Precision || Exp < -5) {
    Out += D.Digits[0];
    if (N > 1) Out += F.DecimalSeparator + D.Digits.substr(1);
    return Out + "E" + std::to_string(Exp);
  }
  if (D.Point <= 0) {
    Out += "0" + F.DecimalSeparator + std::string(-D.Point, '0') + D.Digits;
    return Out;
  }
  for (int I = 0; I < D.Point; ++I) Out += DigitAt(D, I);
  if (N > D.Point) Out += F.DecimalSeparator + D.Digits.substr(D.Point);
  return Out;
}

// Counts the bytes that do not continue a UTF-8 sequence, so field widths are measured in code
// points, not bytes.
size_t CodePoints(std::string_view S) {
  size_t N = 0;
  for (const char C : S) N += (static_cast<unsigned char>(C) & 0xC0) != 0x80;
  return N;
}

// The first Max code points of S.
std::string_view FirstCodePoints(std::string_view S, size_t Max) {
  // The cut falls just before a byte that starts a code point, so a multi-byte sequence is not
  // split.
  size_t N = 0;
  for (size_t I = 0; I < S.size(); ++I)
    if ((static_cast<unsigned char>(S[I]) & 0xC0) != 0x80 && N++ == Max) return S.substr(0, I);
  return S;
}

std::string Digits(uint64_t V, int Base) {
  char Buf[32];
  const auto R = std::to_chars(Buf, Buf + sizeof Buf, V, Base);
  std::string S(Buf, R.ptr);
  for (auto& C : S)
    if (C >= 'a' && C <= 'f') C -= 32;
  return S;
}

std::string FormatInteger(const TFormatArg& A, const TSpec& S) {
  bool Negative = false;
  uint64_t Magnitude;
  if (A.Kind() == TFormatArg::fkUnsigned) {
    Magnitude = A.Unsigned();
  } else if (S.Type == 'd' && A.Signed() < 0) {
    Negative = true;
    // Subtracting in unsigned arithmetic also works for the lowest int64_t, whose magnitude has no
    // signed form.
    Magnitude = 0 - static_cast<uint64_t>(A.Signed());
  } else {
    // Under u and x a negative argument shows its 64-bit two's complement: -1 with "%x" gives
    // sixteen F digits.
    Magnitude = static_cast<uint64_t>(A.Signed());
  }
  std::string D = Digits(Magnitude, S.Type == 'x' ? 16 : 10);
  // Precision is the least number of digits and leaves out the sign: -5 with "%.3d" gives "-005".
  if (S.Precision > static_cast<int>(D.size())) D.insert(0, S.Precision - D.size(), '0');
  return Negative ? "-" + D : D;
}

}  // namespace

std::string GroupDigits(std::string_view Digits, std::string_view Separator) {
  std::string Out;
  const size_t L = Digits.size();
  for (size_t I = 0; I < L; ++I) {
    // A separator goes in where the number of digits still to come is a multiple of three, but not
    // before the first digit.
    if (I > 0 && (L - I) % 3 == 0) Out += Separator;
    Out += Digits[I];
  }
  return Out;
}

std::string FormatFixed(double Value, int Decimals, bool Thousands, const TLocaleFormats& F) {
  if (!std::isfinite(Value)) return NonFinite(Value);
  Decimals = std::max(0, std::min(Decimals, MaxFloatDigits));
  TDecimal D = ToDecimal(Value);
  // Counts from the first significant digit to the last wanted decimal: 1234.567 to two decimals
  // has Point 4, so six digits stay and "1234.57" results. A carry can raise Point, so the integer
  // part is read only afterwards.
  RoundDigits(D, D.Point + Decimals);
  std::string Int;
  for (int I = 0; I < D.Point; ++I) Int += DigitAt(D, I);
  if (Int.empty()) Int = "0";
  // A value that rounded to nothing loses its sign: -0.001 to two decimals is "0.00".
  std::string Out = D.Negative && !D.Digits.empty() ? "-" : "";
  Out += Thousands ? GroupDigits(Int, F.ThousandSeparator) : Int;
  if (Decimals > 0) {
    Out += F.DecimalSeparator;
    for (int I = 0; I < Decimals; ++I) Out += DigitAt(D, D.Point + I);
  }
  return Out;
}

std::string FormatArgs(const TLocaleFormats& F, std::string_view Fmt, std::span<const TFormatArg> Args) {
  std::string Out;
  const auto Fail = [&] { throw EConvertError("Format '" + std::string(Fmt) + "' invalid or incompatible with argument"); };
  const bool Ok = ParseFormat(
      Fmt, [&](std::string_view Text) { Out += Text; },
      [&](const TSpec& S) {
        // Fail throws out of the callback and through ParseFormat, so a bad argument ends the call
        // and the partial output is dropped.
        if (S.Index >= static_cast<int>(Args.size())) Fail();
        const TFormatArg& A = Args[S.Index];
        const char Class = ArgClass(S.Type);
        std::string Field;
        if (Class == 'i') {
          if (A.Kind() != TFormatArg::fkSigned && A.Kind() != TFormatArg::fkUnsigned) Fail();
          Field = FormatInteger(A, S);
        } else if (Class == 's') {
          if (A.Kind() != TFormatArg::fkText) Fail();
          Field = S.Precision >= 0 ? FirstCodePoints(A.Text(), S.Precision) : A.Text();
        } else {
          if (A.Kind() != TFormatArg::fkFloat) Fail();
          switch (S.Type) {
            case 'f': Field = FormatFixed(A.Float(), S.Precision < 0 ? 2 : S.Precision, false, F); break;
            case 'n': Field = FormatFixed(A.Float(), S.Precision < 0 ? 2 : S.Precision, true, F); break;
            case 'e': Field = FormatScientific(A.Float(), S.Precision < 0 ? 15 : S.Precision, F); break;
            default: Field = FormatGeneral(A.Float(), S.Precision < 0 ? 15 : S.Precision, F); break;
          }
        }
        const size_t Len = CodePoints(Field);
        if (S.Width > static_cast<int>(Len)) {
          const std::string Pad(S.Width - Len, ' ');
          Field = S.Left ? Field + Pad : Pad + Field;
        }
        Out += Field;
      });
  if (!Ok) Fail();
  return Out;
}

std::string FormatSignature(std::string_view Fmt) {
  std::map<int, char> Used;
  bool Conflict = false;
  const bool Ok = ParseFormat(
      Fmt, [](std::string_view) {},
      [&](const TSpec& S) {
        const char C = ArgClass(S.Type);
        const auto [It, New] = Used.emplace(S.Index, C);
        if (!New && It->second != C) Conflict = true;
      });
  if (!Ok || Conflict) return "!";
  std::string Sig;
  for (const auto& [Index, C] : Used) {
    // The map runs in index order, so the gap before each index is filled with dashes: "%2:s"
    // alone gives "--s".
    Sig.append(Index - Sig.size(), '-');
    Sig += C;
  }
  return Sig;
}
