/*
 * Converts settings between text and typed values, and keeps sections of keys and values in
 * memory. The typed Read methods fetch a string and hand it to a TryStrTo function, falling back
 * to the default when it can't be read; the Write methods produce a text form independent of the
 * locale. Readers accept that stored form first and then the locale's own, so values typed by
 * people are understood too. TMemIniFile supplies the string storage underneath and matches
 * section and key names without regard to letter case.
 */
#include "common/IniFile.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/SQLiteDB.h"
#include "common/TextRules.h"
#include "platform/Locale.h"

// The sizes are compared first because std::equal reads as many characters from B as A has. The
// casts matter as well: tolower is undefined for negative values other than EOF.
bool SameTextAscii(const std::string& A, const std::string& B) {
  return A.size() == B.size() &&
         std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return std::tolower(static_cast<unsigned char>(X)) == std::tolower(static_cast<unsigned char>(Y));
         });
}

namespace {

std::string Trimmed(const std::string& S) { return std::string(TrimBlanksAndControls(S)); }

// The locale's date picture reduced to the order of its day, month and year fields.
std::string DateFieldOrder(const std::string& Picture) {
  // Keeps the first occurrence of each letter: "dd/MM/yyyy" becomes "dmy". A picture lacking one
  // of the three fields falls back to month, day, year.
  std::string Order;
  for (char C : Picture) {
    const char L = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
    if ((L == 'd' || L == 'm' || L == 'y') && Order.find(L) == std::string::npos) Order += L;
  }
  return Order.size() == 3 ? Order : "mdy";
}

bool TryDateFromFields(const std::vector<int>& Fields, const std::string& Order, TDateTime& Value) {
  if (Fields.size() != 3) return false;
  int Y = 0, M = 0, D = 0;
  for (size_t I = 0; I < 3; ++I) {
    (Order[I] == 'y' ? Y : Order[I] == 'm' ? M : D) = Fields[I];
  }
  // 49 becomes 2049 and 50 becomes 1950.
  if (Y < 100) Y += Y < 50 ? 2000 : 1900;  // two-digit years of short date formats
  int N;
  // Value is assigned only after the encoding succeeds, so a failed attempt leaves it alone and
  // the caller can try another field order.
  if (!TryEncodeDate(Y, M, D, N)) return false;
  Value = N;
  return true;
}

// Splits a date text into its runs of digits; any other characters separate them.
bool DigitFields(const std::string& Text, std::vector<int>& Fields) {
  Fields.clear();
  size_t I = 0;
  while (I < Text.size()) {
    if (!std::isdigit(static_cast<unsigned char>(Text[I]))) {
      ++I;
      continue;
    }
    size_t J = I;
    while (J < Text.size() && std::isdigit(static_cast<unsigned char>(Text[J]))) ++J;
    // Four digits are enough for a year and keep atoi far from overflow. A date without
    // separators, such as "20240115", is refused here.
    if (J - I > 4) return false;
    Fields.push_back(std::atoi(Text.substr(I, J - I).c_str()));
    I = J;
  }
  return true;
}

}  // namespace

// Value can be changed even when the result is false: "12abc" stores 12 before the leftover
// letters are noticed. Callers must test the result, as ReadInteger does.
bool TryStrToInt64(const std::string& Text, int64_t& Value) {
  const std::string T = Trimmed(Text);
  if (T.empty()) return false;
  const char* B = T.data();
  const char* E = B + T.size();
  if (T.size() > 2 && T[0] == '0' && (T[1] == 'x' || T[1] == 'X')) {
    uint64_t U;
    auto R = std::from_chars(B + 2, E, U, 16);
    if (R.ec != std::errc() || R.ptr != E) return false;
    // Hexadecimal is read unsigned so that all 64 bits can be given; 0xFFFFFFFFFFFFFFFF comes out
    // as -1.
    Value = static_cast<int64_t>(U);
    return true;
  }
  // from_chars doesn't accept a leading plus sign, so it is skipped by hand.
  if (*B == '+') ++B;
  auto R = std::from_chars(B, E, Value, 10);
  return R.ec == std::errc() && R.ptr == E && B != E;
}

bool TryStrToFloatAnyForm(const std::string& Text, double& Value) {
  const std::string T = Trimmed(Text);
  if (T.empty()) return false;
  auto Parse = [&](const std::string& S) {
    double V;
    auto R = std::from_chars(S.data(), S.data() + S.size(), V);
    // from_chars also reads "inf" and "nan", which are refused here along with texts that have
    // characters left over.
    if (R.ec != std::errc() || R.ptr != S.data() + S.size() || !std::isfinite(V)) return false;
    Value = V;
    return true;
  };
  // The plain form goes first, so "1.234" is a little over one even where the locale uses the dot
  // for thousands.
  if (Parse(T)) return true;
  // The locale's form: its decimal separator in place of ".", its thousands separator dropped.
  const auto F = Locale().Formats();
  std::string S;
  // With a dot for thousands and a comma for decimals, "1.234,5" is rewritten to "1234.5". If both
  // separators are the same text, it is taken as the decimal one.
  for (size_t I = 0; I < T.size();) {
    if (!F->ThousandSeparator.empty() && T.compare(I, F->ThousandSeparator.size(), F->ThousandSeparator) == 0 &&
        F->ThousandSeparator != F->DecimalSeparator) {
      I += F->ThousandSeparator.size();
    } else if (!F->DecimalSeparator.empty() && T.compare(I, F->DecimalSeparator.size(), F->DecimalSeparator) == 0) {
      S += '.';
      I += F->DecimalSeparator.size();
    } else {
      S += T[I++];
    }
  }
  return Parse(S);
}

std::string FloatToStoreText(double Value) {
  char Buf[64];
  // Without a precision to_chars writes the shortest text that reads back as exactly the same
  // double, so 0.1 is stored as "0.1". It ignores the locale, and 64 characters are ample for this
  // form.
  auto R = std::to_chars(Buf, Buf + sizeof Buf, Value);
  return std::string(Buf, R.ptr);
}

bool TryStrToDateAnyForm(const std::string& Text, TDateTime& Value) {
  const std::string T = Trimmed(Text);
  std::vector<int> Fields;
  if (T.empty() || !DigitFields(T, Fields)) return false;
  // yyyy-mm-dd is recognised by its four-digit first field.
  if (T.size() >= 8 && std::isdigit(static_cast<unsigned char>(T[3])) && T[4] == '-' &&
      TryDateFromFields(Fields, "ymd", Value))
    return true;
  // Here the locale decides: "3/4/2024" is 4 March in the order "mdy" and 3 April in "dmy". A text
  // that looked like yyyy-mm-dd but didn't encode gets this second try too.
  return TryDateFromFields(Fields, DateFieldOrder(Locale().Formats()->ShortDateFormat), Value);
}

std::string DateToStoreText(TDateTime Value) { return DateTimeToText(std::floor(Value), false); }

namespace {

bool ContainsNoCase(const std::string& Text, const std::string& Part) {
  // An empty part must not match: a locale without a PM marker would otherwise make each time of
  // day an afternoon one.
  if (Part.empty() || Part.size() > Text.size()) return false;
  for (size_t I = 0; I + Part.size() <= Text.size(); ++I)
    if (SameTextAscii(Text.substr(I, Part.size()), Part)) return true;
  return false;
}

// "h:mm[:ss]" with the locale's or the colon separator, and an optional AM/PM marker.
bool TryTimeOfDay(const std::string& Text, TDateTime& Time) {
  std::vector<int> Fields;
  // DigitFields treats letters as separators, so "3:30 PM" gives just 3 and 30, and the marker is
  // searched for separately.
  if (!DigitFields(Text, Fields) || Fields.size() < 2 || Fields.size() > 3) return false;
  int H = Fields[0];
  const auto F = Locale().Formats();
  const bool PM = ContainsNoCase(Text, F->TimePMString) || ContainsNoCase(Text, "PM");
  const bool AM = !PM && (ContainsNoCase(Text, F->TimeAMString) || ContainsNoCase(Text, "AM"));
  if (PM || AM) {
    if (H < 1 || H > 12) return false;
    // The remainder turns 12 into 0 before the afternoon is added: 12 AM is hour 0, 12 PM is 12
    // and 3 PM is 15.
    H = H % 12 + (PM ? 12 : 0);
  }
  return TryEncodeTime(H, Fields[1], Fields.size() == 3 ? Fields[2] : 0, 0, Time);
}

}  // namespace

bool TryStrToDateTimeAnyForm(const std::string& Text, TDateTime& Value) {
  const std::string T = Trimmed(Text);
  // The store's own form, with milliseconds when there are any; TextToDateTime gives 0 for what it
  // cannot read, so a 0 is checked.
  if ((T.size() == 19 || (T.size() == 23 && T[19] == '.')) && T[4] == '-' && T[10] == ' ') {
    // Only the first 19 characters are passed on; the digits from position 20 are checked and
    // added separately.
    const TDateTime V = TextToDateTime(T.substr(0, 19));
    int Ms = 0;
    const bool MsOk = T.size() == 19 || std::all_of(T.begin() + 20, T.end(), [](char C) { return C >= '0' && C <= '9'; });
    if (MsOk && T.size() == 23) Ms = std::atoi(T.c_str() + 20);
    // 0 is also the true value of 1899-12-30 00:00:00, so that one text is accepted by comparison.
    if (MsOk && (V != 0 || T.compare(0, 19, "1899-12-30 00:00:00") == 0)) {
      // Before day 0 the time of day counts away from zero, so milliseconds are subtracted there.
      Value = V >= 0 ? V + Ms / MSecsPerDay : V - Ms / MSecsPerDay;
      return true;
    }
  }
  // The locale's form: the date up to the first blank, then the time of day.
  const size_t Blank = T.find(' ');
  TDateTime Day, Time = 0;
  // Without a blank, substr takes the whole text as the date and Time stays 0, which is midnight.
  if (!TryStrToDateAnyForm(T.substr(0, Blank), Day)) return false;
  if (Blank != std::string::npos && !TryTimeOfDay(T.substr(Blank + 1), Time)) return false;
  // The same sign rule as above: 06:00 on day -1 is -1.25, not -0.75.
  Value = Day >= 0 ? Day + Time : Day - Time;
  return true;
}

std::string DateTimeToStoreText(TDateTime Value) {
  // Milliseconds only when there are some: a moment such as the last instant of a period must read
  // back as the same moment.
  int Day;
  TTimeParts Parts;
  DecodeDateTime(Value, Day, Parts);
  std::string Text = DateTimeToText(Value, true);
  if (!Text.empty() && Parts.Millisecond != 0) {
    char Ms[8];
    // Padding to three digits matters: 5 ms must become ".005", both to keep its value and to give
    // the 23 characters by which TryStrToDateTimeAnyForm knows the form.
    std::snprintf(Ms, sizeof Ms, ".%03d", Parts.Millisecond);
    Text += Ms;
  }
  return Text;
}

int64_t TCustomIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int64_t Default) {
  int64_t V;
  // A missing key reads as an empty text, which doesn't parse, so missing and unreadable values
  // both give Default.
  return TryStrToInt64(ReadString(Section, Ident, ""), V) ? V : Default;
}

void TCustomIniFile::WriteInteger(const std::string& Section, const std::string& Ident, int64_t Value) {
  WriteString(Section, Ident, std::to_string(Value));
}

bool TCustomIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) {
  // Goes through the integer form: a nonzero number is true, while a word such as "true" isn't a
  // number and gives Default.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const std::string& Section, const std::string& Ident, bool Value) {
  WriteString(Section, Ident, Value ? "1" : "0");
}

double TCustomIniFile::ReadFloat(const std::string& Section, const std::string& Ident, double Default) {
  double V;
  return TryStrToFloatAnyForm(ReadString(Section, Ident, ""), V) ? V : Default;
}

void TCustomIniFile::WriteFloat(const std::string& Section, const std::string& Ident, double Value) {
  WriteString(Section, Ident, FloatToStoreText(Value));
}

TDateTime TCustomIniFile::ReadDate(const std::string& Section, const std::string& Ident, TDateTime Default) {
  TDateTime V;
  return TryStrToDateAnyForm(ReadString(Section, Ident, ""), V) ? V : Default;
}

void TCustomIniFile::WriteDate(const std::string& Section, const std::string& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateToStoreText(Value));
}

TDateTime TCustomIniFile::ReadDateTime(const std::string& Section, const std::string& Ident, TDateTime Default) {
  TDateTime V;
  return TryStrToDateTimeAnyForm(ReadString(Section, Ident, ""), V) ? V : Default;
}

void TCustomIniFile::WriteDateTime(const std::string& Section, const std::string& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateTimeToStoreText(Value));
}

bool TCustomIniFile::ValueExists(const std::string& Section, const std::string& Ident) {
  // Looks at the key names rather than the value, so a key stored with an empty text still counts
  // as existing.
  TStrings Keys;
  ReadSection(Section, Keys);
  return std::any_of(Keys.begin(), Keys.end(), [&](const std::string& K) { return SameTextAscii(K, Ident); });
}

// The result points into FSections, so use it at once and don't keep it while sections are added
// or erased.
TMemIniFile::TSection* TMemIniFile::FindSection(const std::string& Name) {
  for (auto& S : FSections)
    if (SameTextAscii(S.Name, Name)) return &S;
  return nullptr;
}

std::string TMemIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                    const std::string& Default) {
  if (TSection* S = FindSection(Section))
    for (const auto& E : S->Entries)
      if (SameTextAscii(E.Key, Ident)) return E.Value;
  return Default;
}

void TMemIniFile::WriteString(const std::string& Section, const std::string& Ident, const std::string& Value) {
  TSection* S = FindSection(Section);
  // A new section takes the spelling of its first write. Later writes in another letter case find
  // it again and leave that spelling as it is.
  if (!S) S = &FSections.emplace_back(TSection{Section, {}});
  for (auto& E : S->Entries)
    if (SameTextAscii(E.Key, Ident)) {
      // Replacing only the value keeps the key's place and spelling; new keys go to the end, so
      // listings follow the order of first writing.
      E.Value = Value;
      return;
    }
  S->Entries.push_back({Ident, Value});
}

void TMemIniFile::ReadSection(const std::string& Section, TStrings& Strings) {
  // Names are appended to Strings without clearing it, and an unknown section adds nothing. The
  // other listing methods append in the same way.
  if (TSection* S = FindSection(Section))
    for (const auto& E : S->Entries) Strings.push_back(E.Key);
}

void TMemIniFile::ReadSections(TStrings& Strings) {
  for (const auto& S : FSections) Strings.push_back(S.Name);
}

void TMemIniFile::ReadSectionValues(const std::string& Section, TStrings& Strings) {
  if (TSection* S = FindSection(Section))
    for (const auto& E : S->Entries) Strings.push_back(E.Key + "=" + E.Value);
}

void TMemIniFile::EraseSection(const std::string& Section) {
  std::erase_if(FSections, [&](const TSection& S) { return SameTextAscii(S.Name, Section); });
}

void TMemIniFile::DeleteKey(const std::string& Section, const std::string& Ident) {
  // The section stays even when its last key goes, so ReadSections still lists it; EraseSection
  // removes it entirely.
  if (TSection* S = FindSection(Section))
    std::erase_if(S->Entries, [&](const TEntry& E) { return SameTextAscii(E.Key, Ident); });
}
