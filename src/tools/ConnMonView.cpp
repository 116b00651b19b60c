/*
 * Turns monitor data into display text and reads, counts and clears the event table. The text
 * functions work from their arguments and touch no database; the log functions hold the database
 * lock for their whole run and format each row through the same line function.
 */
#include "tools/ConnMonView.h"

#include "common/FormatDateTime.h"
#include "common/IcmpEcho.h"
#include "common/IniFile.h"
#include "common/Language.h"

std::string ConnMonHostFromInput(const std::string& Text) {
  static const std::string Scheme = "http://";
  // The size test comes first, so shorter text is returned as it is. Other schemes and anything
  // after the host name stay in the result.
  if (Text.size() >= Scheme.size() && SameTextAscii(Text.substr(0, Scheme.size()), Scheme))
    return Text.substr(Scheme.size());
  return Text;
}

std::string ConnMonStatusText(const TConnMonHostItem& Host) {
  // State decides how LastResult is read: 23 is "23 ms" for a reachable host but a status code for
  // an unreachable one.
  switch (Host.State) {
    case hstReachable: return std::to_string(Host.LastResult) + " " + Translate("ms");
    case hstUnreachable: return IcmpStatusToStr(Host.LastResult);
    default: return {};
  }
}

std::string ConnMonDurationText(const TConnMonHostItem& Host, bool MonitorEnabled, const TUnitFormat& Format) {
  if (!MonitorEnabled) return {};
  const uint64_t Seconds = Host.SecondsSinceChange();
  // Clamped before narrowing; a plain cast would turn 4294967296 seconds into 0.
  return FormatDuration(Format, Seconds > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(Seconds));
}

std::string ConnMonEventLine(TDateTime When, const std::string& EventType, const TLocaleFormats& Formats) {
  int Day;
  TTimeParts T;
  DecodeDateTime(When, Day, T);
  const TDateParts D = DecodeDate(Day);
  const TLocalTime L{D.Year, D.Month, D.Day, T.Hour, T.Minute, T.Second, T.Millisecond};
  return FormatDateTimePicture(Formats.ShortDateFormat, L, Formats) + " " +
         FormatDateTimePicture(Formats.ShortTimeFormat, L, Formats) + " " +
         Translate(EventType == "E" ? "Offline" : "Online");
}

namespace {
struct TQueryEnd {
  TSQLiteDB& DB;
  ~TQueryEnd() { DB.FreeQuery(); }
};
}  // namespace

std::vector<std::string> LoadConnMonLog(TSQLiteDB& DB, const TLocaleFormats& Formats) {
  TSQLiteLock L(DB);
  // Declared after the lock, so the query is freed before the lock is released, also when reading
  // a row throws.
  TQueryEnd End{DB};
  std::vector<std::string> Lines;
  DB.OpenQuery("SELECT * FROM event ORDER BY EVENT_DATE DESC");
  while (DB.Next())
    Lines.push_back(ConnMonEventLine(DB.GetFieldByNameAsDateTime("EVENT_DATE"),
                                     DB.GetFieldByNameAsString("EVENT_TYPE"), Formats));
  return Lines;
}

int CountConnMonLog(TSQLiteDB& DB) {
  TSQLiteLock L(DB);
  TQueryEnd End{DB};
  DB.OpenQuery("SELECT COUNT(*) FROM event");
  return DB.Next() ? DB.GetFieldAsInt(0) : 0;
}

void ClearConnMonLog(TSQLiteDB& DB) {
  TSQLiteLock L(DB);
  DB.ExecSQL("DELETE FROM event");
}
