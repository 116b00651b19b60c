/*
 * Reads the stored dial-up sessions and prepares them for a list. Loading returns the sessions of
 * one or all connections together with one extra item that holds their sums. That item travels in
 * the same vector as the sessions, so the text and sort functions have to tell it apart with
 * IsDialupTotal.
 */
#include "stats/DialupSessions.h"

#include <algorithm>

#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "common/FormatDateTime.h"
#include "common/Language.h"
#include "common/Utf.h"
#include "platform/Collation.h"
#include "stats/QueryScope.h"
#include "stats/SortState.h"

std::vector<std::string> DialupFilterEntries(TDiskDB& DB) {
  std::vector<std::string> Entries{Translate("All Dial-up Connections")};
  TQueryScope Scope(DB);
  DB.OpenQuery("SELECT DISTINCT CONN_NAME FROM dialup");
  while (DB.Next()) Entries.push_back(DB.GetFieldAsString(0));
  return Entries;
}

std::vector<TRasItem> LoadDialupSessions(TSQLiteDB& DB, const TDialupListOptions& Options) {
  std::vector<TRasItem> Items;
  TRasItem Total;
  Total.ConnectTime = 0;
  {
    TQueryScope Scope(DB);
    // Ordered by the end of each session (the modifier needs the blank before its unit, or the
    // library reads it as no time at all).
    DB.OpenQuery(std::string("SELECT CONN_NAME, SINCE, DURATION, DATA_IN, DATA_OUT FROM dialup ") +
                 (Options.Connection.empty() ? "" : "WHERE CONN_NAME = ? ") +
                 "ORDER BY datetime(SINCE,'+' || DURATION || ' seconds')");
    // The placeholder exists only when a connection was chosen, so the name is bound under the
    // same condition as the WHERE clause.
    if (!Options.Connection.empty()) DB.SetParamAsString(1, Options.Connection);
    while (DB.Next()) {
      TRasItem& I = Items.emplace_back();
      I.EntryName = DB.GetFieldAsString(0);
      I.ConnectTime = DB.GetFieldAsDateTime(1);
      I.Duration = DB.GetFieldAsInt(2);
      I.BytesIn = static_cast<uint64_t>(DB.GetFieldAsInt64(3));
      I.BytesOut = static_cast<uint64_t>(DB.GetFieldAsInt64(4));
      Total.Duration += I.Duration;
      Total.BytesIn += I.BytesIn;
      Total.BytesOut += I.BytesOut;
    }
  }
  // Reversed before the total is inserted, so that the direction doesn't move the total to the
  // other end.
  if (Options.Descending) std::reverse(Items.begin(), Items.end());
  // Added even when no session was found; the list then holds just a total of zeros.
  Items.insert(Options.TotalOnTop ? Items.begin() : Items.end(), Total);
  return Items;
}

TListItemModel DialupRowTexts(const TRasItem& Item, const TUnitFormat& Format) {
  TListItemModel M;
  std::string Date;
  // The total has no start time to show, so its date column stays empty.
  if (IsDialupTotal(Item)) {
    M.Caption = Translate("Total");
  } else {
    M.Caption = Item.EntryName;
    int Day;
    TTimeParts T;
    DecodeDateTime(Item.ConnectTime, Day, T);
    const TDateParts D = DecodeDate(Day);
    const auto F = Format.Formats ? Format.Formats : Locale().Formats();
    const TLocalTime L{D.Year, D.Month, D.Day, T.Hour, T.Minute, T.Second, 0};
    Date = FormatDateTimePicture(F->ShortDateFormat, L, *F) + " " + FormatDateTimePicture(F->ShortTimeFormat, L, *F);
  }
  // A negative duration is shown as 0; the cast to unsigned would make it a very long time.
  M.SubItems = {Date, FormatDuration(Format, static_cast<uint32_t>(std::max(Item.Duration, 0))),
                FormatVolume(Format, Item.BytesIn), FormatVolume(Format, Item.BytesOut),
                FormatVolume(Format, Item.GetTotalBytes())};
  return M;
}

void DialupColumnClick(int32_t& State, int Column) { ClickSortColumn(State, Column, false); }

void SortDialupSessions(std::vector<TRasItem>& Items, int32_t State, bool TotalOnTop) {
  // The sign of State is the direction and its size the column, counted from 1: -3 sorts by
  // duration in the opposite direction to 3. A State of 0 counts as column 1.
  const int32_t Column = State < 0 ? -State : (State == 0 ? 1 : State);
  TFX_ASSERT(Column >= 1 && Column <= 6);
  SortReportRows(Items, State, TotalOnTop, IsDialupTotal, [](const TRasItem& A, const TRasItem& B, int32_t K) {
    switch (K) {
      // Names follow the user's locale, while the other columns compare the raw values and not
      // their texts, so 900 bytes come before 2 KB.
      case 1: return CompareTextByLocale(clUserLocale, false, Utf8ToUtf16(A.EntryName), Utf8ToUtf16(B.EntryName));
      case 2: return CompareValues(A.ConnectTime, B.ConnectTime);
      case 3: return CompareValues(A.Duration, B.Duration);
      case 4: return CompareValues(A.BytesIn, B.BytesIn);
      case 5: return CompareValues(A.BytesOut, B.BytesOut);
      // Only column 6 gets here, as the range was checked above.
      default: return CompareValues(A.GetTotalBytes(), B.GetTotalBytes());
    }
  });
}
