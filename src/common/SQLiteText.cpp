// Texts of the database layer: error texts, date texts and quoting.
#include <cstdio>
#include <iterator>

#include "common/SQLiteDB.h"
#include "common/TextRules.h"

std::string ErrorCodeText(int Code) {
  // The position of a text is its result code, so the order must follow SQLite's numbering: 5
  // gives "The database file is locked". The last index is 23; 24 ends up as "Unknown DB error
  // (24)".
  static const char* const Texts[] = {
      "Successful result",
      "SQL error or missing database",
      "An internal logic error in SQLite",
      "Access permission denied",
      "Callback routine requested an abort",
      "The database file is locked",
      "A table in the database is locked",
      "A malloc() failed",
      "Attempt to write a readonly database",
      "Operation terminated by sqlite_interrupt()",
      "Disk I/O error occurred",
      "The database disk image is malformed",
      "(Internal Only) Table or record not found",
      "Insertion failed because database is full",
      "Unable to open the database file",
      "Database lock protocol error",
      "(Internal Only) Database table is empty",
      "The database schema changed",
      "Too much data for one row of a table",
      "Abort due to constraint violation",
      "Data type mismatch",
      "Library used incorrectly",
      "Used OS features not supported on host",
      "Authorization denied",
  };
  if (Code >= 0 && Code < static_cast<int>(std::size(Texts))) return Texts[Code];
  if (Code == SQLiteRow) return "sqlite_step() has another row ready";
  if (Code == SQLiteDone) return "sqlite_step() has finished executing";
  return "Unknown DB error (" + std::to_string(Code) + ")";
}

std::string DateTimeToText(TDateTime Value, bool WithTime) {
  int Day;
  TTimeParts T;
  DecodeDateTime(Value, Day, T);
  const TDateParts D = DecodeDate(Day);
  // The fixed format has room for four year digits, and TextToDateTime reads back exactly that
  // width. Other years give an empty text.
  if (D.Year < 1 || D.Year > 9999) return {};
  char Buf[32];
  if (WithTime)
    std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d %02d:%02d:%02d", D.Year, D.Month, D.Day, T.Hour, T.Minute,
                  T.Second);
  else
    std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d", D.Year, D.Month, D.Day);
  return Buf;
}

namespace {

// Digits only; false for anything else, so a damaged text reads as no date at all.
bool Number(const std::string& Text, size_t Pos, size_t Len, int& Value) {
  // Text must reach at least to Pos + Len; the length check in TextToDateTime sees to that.
  // Leading zeros do no harm: "07" gives 0 * 10 + 7 = 7.
  Value = 0;
  for (size_t I = Pos; I < Pos + Len; ++I) {
    if (Text[I] < '0' || Text[I] > '9') return false;
    Value = Value * 10 + (Text[I] - '0');
  }
  return true;
}

}  // namespace

TDateTime TextToDateTime(const std::string& Text) {
  // The length alone tells a date with time (19) from a bare date (10), and the fixed offsets
  // below depend on it. The separators between the numbers are not compared. A result of 0 stands
  // for no date.
  if (Text.size() != 19 && Text.size() != 10) return 0;
  int Y, M, D, DayNumber;
  if (!Number(Text, 0, 4, Y) || !Number(Text, 5, 2, M) || !Number(Text, 8, 2, D) ||
      !TryEncodeDate(Y, M, D, DayNumber))
    return 0;
  if (Text.size() == 10) return DayNumber;
  int H, N, S;
  // Time is a fraction of a day, 0.25 for 06:00. Day 2 at that time gives 2.25, and day -2 gives
  // -2 - 0.25 = -2.25.
  TDateTime Time;
  if (!Number(Text, 11, 2, H) || !Number(Text, 14, 2, N) || !Number(Text, 17, 2, S) ||
      !TryEncodeTime(H, N, S, 0, Time))
    return 0;
  // Delphi's convention for days before 1899-12-30: the time counts away from zero.
  return DayNumber >= 0 ? DayNumber + Time : DayNumber - Time;
}

std::string QuoteSQL(const std::string& Text) { return QuotedByDoubling(Text, '\''); }
