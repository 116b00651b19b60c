/*
 * Loads and saves the settings that are lists, and corrects the graph window and the custom date
 * range. Host and report lists are stored as a count with numbered keys; their loaders fill a
 * local vector and move it in under a lock, so a reader holding that lock finds the old list or
 * the new one, not a half-filled one. The two correction routines change only the variables passed
 * to them.
 */
#include "engine/SettingsLists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/Settings.h"

TMemIniFile ColumnWidthIni;
TSyncWithHosts SyncWithHosts;
std::vector<TAutoReportItem> AutoReportList;

int64_t ReadCount(TCustomIniFile& Store, const std::string& Section) {
  // The clamp keeps a negative or huge stored count from driving the loops that use it.
  return std::clamp<int64_t>(Store.ReadInteger(Section, "Count", 0), 0, MaxListItems);
}

namespace {

const char ColumnsSection[] = "Columns";

std::string Numbered(const char* Prefix, size_t I) { return Prefix + std::to_string(I); }

// Whole days from A to B rounded down, for day numbers of either sign.
int64_t FloorDiv(int64_t A, int64_t B) {
  int64_t Q = A / B;
  // Division in C++ rounds towards zero: -5 / 7 is 0 with a remainder, so 1 is taken off to give
  // -1.
  if ((A % B != 0) && ((A < 0) != (B < 0))) --Q;
  return Q;
}

}  // namespace

void LoadColumns(TCustomIniFile& Store) {
  // Without the erase, widths from an earlier load would remain for columns the store no longer
  // lists.
  ColumnWidthIni.EraseSection(ColumnsSection);
  TStrings Keys;
  Store.ReadSection(ColumnsSection, Keys);
  for (const auto& K : Keys) ColumnWidthIni.WriteInteger(ColumnsSection, K, Store.ReadInteger(ColumnsSection, K, 0));
}

void SaveColumns(TCustomIniFile& Store) {
  TStrings Keys;
  ColumnWidthIni.ReadSection(ColumnsSection, Keys);
  for (const auto& K : Keys) Store.WriteInteger(ColumnsSection, K, ColumnWidthIni.ReadInteger(ColumnsSection, K, 0));
}

void LoadSyncWith(TCustomIniFile& Store) {
  std::vector<TSyncWithHost> Items;
  const int64_t Count = ReadCount(Store, "SyncWith");
  for (int64_t I = 0; I < Count; ++I)
    Items.push_back({static_cast<uint32_t>(Store.ReadInteger("SyncWith", Numbered("Computer-", I), 0)), {}});
  std::lock_guard<std::mutex> G(SyncWithHosts.Lock);
  SyncWithHosts.Items = std::move(Items);
}

void SaveSyncWith(TCustomIniFile& Store) {
  std::vector<TSyncWithHost> Items;
  {
    std::lock_guard<std::mutex> G(SyncWithHosts.Lock);
    Items = SyncWithHosts.Items;
  }
  Store.WriteInteger("SyncWith", "Count", static_cast<int64_t>(Items.size()));
  for (size_t I = 0; I < Items.size(); ++I)
    Store.WriteInteger("SyncWith", Numbered("Computer-", I), static_cast<int32_t>(Items[I].Address));
}

void LoadAutoReports(TCustomIniFile& Store) {
  const char* S = "AutoReports";
  std::vector<TAutoReportItem> Items;
  const int64_t Count = ReadCount(Store, S);
  for (int64_t I = 0; I < Count; ++I) {
    TAutoReportItem R;
    // An entry whose ID cannot be parsed is dropped, so the list can be shorter than Count; a save
    // numbers the entries anew from 0.
    if (!TryStringToGUID(Store.ReadString(S, Numbered("ID-", I), ""), R.ID)) continue;
    auto Byte = [&](const char* Prefix, uint8_t Last) {
      // Cut to a byte first, then checked: a stored 257 gives 1, while 3 for Period- exceeds 2 and
      // gives 0.
      const int64_t V = Store.ReadInteger(S, Numbered(Prefix, I), 0) & 0xFF;
      return static_cast<uint8_t>(V <= Last ? V : 0);
    };
    R.Period = Byte("Period-", 2);
    R.Output = Byte("Output-", 1);
    R.Target = Store.ReadString(S, Numbered("Target-", I), "");
    R.Format = Byte("Format-", 1);
    R.LastRun = Store.ReadDate(S, Numbered("LastRun-", I), 0);
    Items.push_back(std::move(R));
  }
  std::lock_guard<std::mutex> G(SettingsLock);
  AutoReportList = std::move(Items);
}

void SaveAutoReports(TCustomIniFile& Store) {
  const char* S = "AutoReports";
  const auto Items = CopySetting(AutoReportList);
  Store.WriteInteger(S, "Count", static_cast<int64_t>(Items.size()));
  for (size_t I = 0; I < Items.size(); ++I) {
    const auto& R = Items[I];
    Store.WriteString(S, Numbered("ID-", I), GUIDToString(R.ID));
    Store.WriteInteger(S, Numbered("Period-", I), R.Period);
    Store.WriteInteger(S, Numbered("Output-", I), R.Output);
    Store.WriteInteger(S, Numbered("Format-", I), R.Format);
    Store.WriteString(S, Numbered("Target-", I), R.Target);
    Store.WriteDate(S, Numbered("LastRun-", I), R.LastRun);
  }
}

void CheckGraphPosition(TGraphBounds& B, const TScreenInfo& Screen) {
  auto Overlaps = [](int64_t A, int64_t ALen, int64_t C, int64_t CLen) { return A < C + CLen && C < A + ALen; };
  const bool LeftOk = std::any_of(Screen.Monitors.begin(), Screen.Monitors.end(), [&](const TScreenRect& M) {
    return Overlaps(B.Left, B.Width, M.Left, M.Width);
  });
  if (!LeftOk) B.Left = Screen.PrimaryWidth / 2 - B.Width / 2;
  // Needs the corrected Left, because a monitor counts here only if the window overlaps it in both
  // directions.
  const bool TopOk = std::any_of(Screen.Monitors.begin(), Screen.Monitors.end(), [&](const TScreenRect& M) {
    return Overlaps(B.Left, B.Width, M.Left, M.Width) && Overlaps(B.Top, B.Height, M.Top, M.Height);
  });
  if (!TopOk) B.Top = Screen.PrimaryHeight / 2 - B.Height / 2;
}

void ShiftCustomDateRange(int32_t& From, int32_t& To, TDateTime Now) {
  const int64_t Today = static_cast<int64_t>(std::floor(Now));
  if (To < From) {
    From = IncMonth(static_cast<int>(Today), -1);
    To = static_cast<int32_t>(Today);
    return;
  }
  const int64_t L = int64_t(To) - From + 1;
  if (Today < From || Today > To) {
    // Moves by whole lengths until the range contains today: 100 to 106 with today 120 gives L = 7
    // and FloorDiv(20, 7) = 2, hence 114 to 120.
    const int64_t F = From + L * FloorDiv(Today - From, L);
    From = static_cast<int32_t>(F);
    To = static_cast<int32_t>(F + L - 1);
  }
  constexpr double YearOfMonths = 12 * 30.4375;
  // The range contains today by now, so pulling an end more than 365.25 days away to today keeps
  // From at or before To.
  if (std::fabs(Now - From) > YearOfMonths) From = static_cast<int32_t>(Today);
  if (std::fabs(Now - To) > YearOfMonths) To = static_cast<int32_t>(Today);
}
