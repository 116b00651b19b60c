#include "stats/UsageImport.h"

#include <charconv>
#include <set>

#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "common/FileBytes.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "common/Utf.h"
#include "engine/SettingsKeys.h"
#include "platform/AnsiText.h"

namespace {

// Joins byte pairs into UTF-16 units: 41 00 in little-endian order and 00 41 in big-endian order
// both give 0x0041. An odd last byte is dropped.
std::string Utf16Bytes(std::string_view B, bool BigEndian) {
  std::u16string W;
  W.reserve(B.size() / 2);
  for (size_t I = 0; I + 1 < B.size(); I += 2) {
    const auto Lo = static_cast<unsigned char>(B[I + (BigEndian ? 1 : 0)]);
    const auto Hi = static_cast<unsigned char>(B[I + (BigEndian ? 0 : 1)]);
    W.push_back(static_cast<char16_t>(Lo | (Hi << 8)));
  }
  return Utf16ToUtf8(W);
}

// A bad line of the file: the reason, with the line's number for the user to find it.
[[noreturn]] void Fail(size_t LineIndex, const std::string& Reason) {
  throw EConvertError(TranslateFormat("Line %d: %s", static_cast<int>(LineIndex + 1), Reason));
}

// The digit check comes first because from_chars alone would accept a minus sign. Empty text, a
// number too large for int64_t and one above Max all end in Fail.
int64_t Number(size_t LineIndex, const std::string& Text, int64_t Max) {
  int64_t V = 0;
  bool Ok = !Text.empty();
  for (char C : Text) Ok = Ok && C >= '0' && C <= '9';
  if (Ok) {
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), V);
    Ok = Error == std::errc() && End == Text.data() + Text.size() && V <= Max;
  }
  if (!Ok) Fail(LineIndex, TranslateFormat("'%s' is not a valid integer value", Text));
  return V;
}

// The reference points into Fields, so it is valid only as long as the caller's list.
const std::string& Field(size_t LineIndex, const std::vector<std::string>& Fields, size_t Index) {
  if (Index >= Fields.size()) Fail(LineIndex, Translate("Too few fields"));
  return Fields[Index];
}

bool IsBlank(const std::string& Line) { return Line.find_first_not_of(" \t") == std::string::npos; }

// A day's rows need not be adjacent, so the set remembers which days were wiped. Wiping on every
// row would delete the hours just written: with 07:00 and 08:00 of one day, only 08:00 would
// remain.
void WriteRows(TDiskDB& DB, const std::vector<TImportedHour>& Rows, const std::string& UserName) {
  std::set<int32_t> Wiped;
  for (const TImportedHour& R : Rows) {
    if (Wiped.insert(R.Day).second) DB.WipeDay(R.Day);
    DB.FlushData(UserName, R.Day, R.Hour, R.In, R.Out, R.DialupSeconds, false);
  }
}

}  // namespace

std::vector<std::string> ReadImportLines(const std::string& FileName) {
  const std::string Bytes = ReadFileBytes(FileName);
  std::string Text;
  if (Bytes.starts_with("\xEF\xBB\xBF")) Text = Utf16ToUtf8(Utf8ToUtf16(std::string_view(Bytes).substr(3)));
  else if (Bytes.starts_with("\xFF\xFE")) Text = Utf16Bytes(std::string_view(Bytes).substr(2), false);
  else if (Bytes.starts_with("\xFE\xFF")) Text = Utf16Bytes(std::string_view(Bytes).substr(2), true);
  else Text = AnsiToUtf8(Bytes);
  std::vector<std::string> Lines;
  size_t Pos = 0;
  // CR LF counts as one break, a lone CR or LF as one too. Empty lines stay in the result to keep
  // the numbering right: "a", CR LF, CR LF, "b" gives three lines. A break at the very end adds no
  // further line.
  while (Pos < Text.size()) {
    size_t End = Text.find_first_of("\r\n", Pos);
    if (End == std::string::npos) End = Text.size();
    Lines.push_back(Text.substr(Pos, End - Pos));
    Pos = End + (Text.compare(End, 2, "\r\n") == 0 ? 2 : 1);
  }
  return Lines;
}

std::vector<TImportedHour> ParseDUMeter(const std::vector<std::string>& Lines) {
  std::vector<TImportedHour> Rows;
  for (size_t L = 0; L < Lines.size(); ++L) {
    if (Lines[L].starts_with(";") || IsBlank(Lines[L])) continue;
    const std::vector<std::string> F = CommaTextToList(Lines[L]);
    const std::string& Stamp = Field(L, F, 0);
    if (Stamp.size() != 10) Fail(L, TranslateFormat("'%s' is not a valid integer value", Stamp));
    const int64_t Year = Number(L, Stamp.substr(0, 4), 9999), Month = Number(L, Stamp.substr(4, 2), 99),
                  Day = Number(L, Stamp.substr(6, 2), 99), Hour = Number(L, Stamp.substr(8, 2), 99);
    if (Year > 9998 || Month < 1 || Month > 12 || Day < 1 || Day > 31 || Hour > 23)
      Fail(L, Translate("Inconsistent data encountered"));
    TImportedHour R;
    if (!TryEncodeDate(static_cast<int>(Year), static_cast<int>(Month), static_cast<int>(Day), R.Day))
      Fail(L, TranslateFormat("'%s' is not a valid date", Stamp.substr(0, 8)));
    if (R.Day < FirstUsageRowDay) Fail(L, Translate("Inconsistent data encountered"));
    R.Hour = static_cast<int32_t>(Hour);
    R.Out = static_cast<uint64_t>(Number(L, Field(L, F, 1), MaxUsageRowBytes));
    R.In = static_cast<uint64_t>(Number(L, Field(L, F, 2), MaxUsageRowBytes));
    R.DialupSeconds = static_cast<uint32_t>(Number(L, Field(L, F, 3), INT32_MAX));
    Rows.push_back(R);
  }
  return Rows;
}

std::vector<TImportedHour> ParseNetMeter(const std::vector<std::string>& Lines) {
  std::vector<TImportedHour> Rows;
  for (size_t L = 1; L < Lines.size(); ++L) {
    if (IsBlank(Lines[L])) continue;
    const std::vector<std::string> F = CommaTextToList(Lines[L]);
    TDateTime Date;
    const std::string& DateText = Field(L, F, 0);
    if (!TryStrToDateAnyForm(DateText, Date)) Fail(L, TranslateFormat("'%s' is not a valid date", DateText));
    TImportedHour R;
    R.Day = DayNumberOf(Date);
    if (R.Day < FirstUsageRowDay) Fail(L, Translate("Inconsistent data encountered"));
    R.In = static_cast<uint64_t>(Number(L, Field(L, F, 1), MaxUsageRowBytes));
    R.Out = static_cast<uint64_t>(Number(L, Field(L, F, 2), MaxUsageRowBytes));
    Rows.push_back(R);
  }
  return Rows;
}

// Takes no lock and opens no transaction itself. The parser runs as an argument, so a bad line
// raises before any day is wiped.
void ImportDUMeter(TDiskDB& DB, const std::vector<std::string>& Lines, const std::string& UserName) {
  WriteRows(DB, ParseDUMeter(Lines), UserName);
}

void ImportNetMeter(TDiskDB& DB, const std::vector<std::string>& Lines, const std::string& UserName) {
  WriteRows(DB, ParseNetMeter(Lines), UserName);
}

void ImportFile(TDiskDB& DB, const std::string& FileName, TImportKind Kind, const std::string& UserName,
                const TUsageCommandHooks& Hooks) {
  TFX_ASSERT(Kind == ikDUMeter || Kind == ikNetMeter);
  // The whole file is read and checked before the database is touched.
  const std::vector<std::string> Lines = ReadImportLines(FileName);
  const std::vector<TImportedHour> Rows = Kind == ikDUMeter ? ParseDUMeter(Lines) : ParseNetMeter(Lines);
  // Declared before the lock and therefore destroyed after it: the tick is attached again only
  // once the lock is released.
  TSamplingPause Pause(Hooks);
  TSQLiteLock Guard(DB);
  // Stays outside the try block, so a transaction that failed to start is not rolled back.
  DB.BeginTrans();
  try {
    WriteRows(DB, Rows, UserName);
    DB.CommitTrans();
  } catch (...) {
    DB.RollbackTrans();
    throw;
  }
}
