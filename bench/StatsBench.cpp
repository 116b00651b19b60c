// The statistics window's pages on ten years of hourly rows of five users (the local one and four LAN
// peers) with a dial-up session a day: what each page computes when it is shown or refreshed.
//   cmake --build --preset host --target stats_bench && build/host/bench/stats_bench
// The host lane runs under the sanitizers; for figures without them:
//   cmake -S . -B build/bench-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRAFNIX_SANITIZE=OFF
//   cmake --build build/bench-release --target stats_bench && build/bench-release/bench/stats_bench
// The database is made once in the temporary folder and kept for later runs; the actions that write
// (import, the rebuild after an hour-map change) work on a copy that goes at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <filesystem>
#include <memory>

#include "UsageFixture.h"
#include "common/DateTime.h"
#include "engine/DiskDB.h"
#include "engine/PeriodBounds.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "engine/UnitFormat.h"
#include "platform/FakeClock.h"
#include "stats/AtGlance.h"
#include "stats/DialupSessions.h"
#include "stats/HourlyRates.h"
#include "stats/Quota.h"
#include "stats/TotalsDays.h"
#include "stats/TotalsView.h"
#include "stats/UsageExport.h"
#include "stats/UsageImport.h"
#include "stats/UsageReset.h"

namespace {

constexpr int Years = 10;
const int32_t LastDay = EncodeDate(2024, 6, 19);
const int32_t FirstDay = LastDay - Years * 365;

TFakeClock BenchClock(TLocalTime{2024, 6, 19, 15, 30, 0});
TDiskDB* DB = nullptr;
TDiskDB* Work = nullptr;  // the copy that the writing actions change
std::filesystem::path WorkFile, ImportFileName, ExportFileName_;

void AddDialupSessions(TDiskDB& D) {
  TSQLiteLock L(D);
  D.BeginTrans();
  D.OpenQuery("INSERT INTO dialup (CONN_NAME, SINCE, DURATION, DATA_IN, DATA_OUT) VALUES (?, ?, ?, ?, ?)");
  for (int32_t Day = FirstDay; Day <= LastDay; ++Day) {
    D.SetParamAsString(1, Day % 3 ? "Provider" : "Backup line");
    D.SetParamAsDateTime(2, Day + 0.4);
    D.SetParamAsInt(3, 1800 + Day % 600);
    D.SetParamAsInt64(4, 1000000 + Day);
    D.SetParamAsInt64(5, 100000 + Day);
    D.Exec();
  }
  D.FreeQuery();
  D.CommitTrans();
}

TDaysQuery DaysQuery(bool UserFilter) {
  TDaysQuery Q;
  Q.SyncInstances = true;
  Q.UserFilterOn = UserFilter;
  Q.UserName = UserFilter ? "PC1\\user1" : "";
  return Q;
}

std::vector<TDayRecord> Days(bool UserFilter = false) {
  std::vector<TDayRecord> D;
  LoadDays(*DB, DaysQuery(UserFilter), LastDay, D);
  return D;
}

TAtGlanceOptions GlanceOptions() {
  TAtGlanceOptions O;
  O.Today = LastDay;
  O.PeakHours = true;
  O.Dialup = true;
  O.Format = CurrentUnitFormat();
  return O;
}

THourlyOptions HourlyOptions(bool UserFilter) {
  THourlyOptions O;
  O.SyncInstances = true;
  O.UserFilterOn = UserFilter;
  O.UserFilterName = "PC1\\user1";
  O.Now = Now();
  return O;
}

void DayList(benchmark::State& S) {
  for (auto _ : S) benchmark::DoNotOptimize(Days());
}

void WeekList(benchmark::State& S) {
  for (auto _ : S) benchmark::DoNotOptimize(GroupDays(Days(), false, true));
}

void MonthList(benchmark::State& S) {
  for (auto _ : S) benchmark::DoNotOptimize(GroupDays(Days(), true, true));
}

void CustomList(benchmark::State& S) {
  int32_t From, To;
  CustomMonthRange(LastDay, From, To);
  for (auto _ : S) benchmark::DoNotOptimize(DaysInRange(Days(), From, To));
}

void AtGlance(benchmark::State& S) {
  const TAtGlanceOptions O = GlanceOptions();
  for (auto _ : S) benchmark::DoNotOptimize(BuildAtGlance(*DB, O));
}

// The page's halves: the read on a worker, the texts on the GUI thread.
void AtGlanceRead(benchmark::State& S) {
  const TAtGlanceOptions O = GlanceOptions();
  TUsageReader Reader(DB->FileName());
  Reader.Open();
  for (auto _ : S) benchmark::DoNotOptimize(ReadAtGlance(Reader, Reader.SummaryCurrent(), O, AtGlancePeriods(O.Today)));
}

void AtGlanceTexts(benchmark::State& S) {
  const TAtGlanceOptions O = GlanceOptions();
  std::vector<TAtGlanceRow> Read;
  {
    TSQLiteLock L(*DB);
    Read = ReadAtGlance(*DB, DB->SummaryReady(), O, AtGlancePeriods(O.Today));
  }
  for (auto _ : S) benchmark::DoNotOptimize(AtGlanceRowsOf(Read, O));
}

void DialupList(benchmark::State& S) {
  for (auto _ : S) {
    benchmark::DoNotOptimize(DialupFilterEntries(*DB));
    benchmark::DoNotOptimize(LoadDialupSessions(*DB, {}));
  }
}

void Hourly(benchmark::State& S, bool UserFilter) {
  const THourlyOptions O = HourlyOptions(UserFilter);
  for (auto _ : S) benchmark::DoNotOptimize(LoadHourlyRates(*DB, O));
}

// The page's two halves: the read on a worker through a connection of its own, and what the GUI thread
// does with its answer.
void HourlyRead(benchmark::State& S, bool UserFilter) {
  const THourlyOptions O = HourlyOptions(UserFilter);
  TUsageReader Reader(DB->FileName());
  Reader.Open();
  for (auto _ : S) benchmark::DoNotOptimize(ReadHourlySums(Reader, O));
}

void HourlyFill(benchmark::State& S, bool UserFilter) {
  const THourlyOptions O = HourlyOptions(UserFilter);
  THourlySums Sums;
  {
    TSQLiteLock L(*DB);
    Sums = ReadHourlySums(*DB, O);
  }
  for (auto _ : S) benchmark::DoNotOptimize(BuildHourlyData(Sums, O));
}

void UsersMenu(benchmark::State& S, bool Sync) {
  for (auto _ : S) benchmark::DoNotOptimize(BuildUsersMenu(*DB, Sync, "All Users Combined", "alice", false, ""));
}

// A DU Meter backup of the last year's hours, imported over the same days of the copy.
void WriteImportFile() {
  std::ofstream F(ImportFileName, std::ios::binary);
  for (int32_t Day = LastDay - 365; Day <= LastDay; ++Day) {
    const TDateParts P = DecodeDate(Day);
    for (int H = 0; H < 24; ++H) {
      char Line[64];
      std::snprintf(Line, sizeof Line, "%04d%02d%02d%02d,%d,%d,0\r\n", P.Year, P.Month, P.Day, H, 1000 + H, 50000 + Day % 1000);
      F << Line;
    }
  }
}

void Import(benchmark::State& S) {
  for (auto _ : S) ImportFile(*Work, ImportFileName.string(), ikDUMeter, "alice", {});
}

// The export of the Hourly Rates list as HTML: the rows' texts, made once a row as the list makes them on
// demand (on the GUI thread), and the file written from them (on a worker).
TListViewModel HourlyModel(const THourlyData& D) {
  const TUnitFormat Format = CurrentUnitFormat();
  TListViewModel M;
  M.Columns = {"Date", "Time", "Avg DL Rate", "Avg UL Rate", "DL Volume", "UL Volume", "Total"};
  for (const THourlyRecord& R : D.Records) M.Items.push_back(HourlyRowTexts(R, Format, 0));
  return M;
}

void ExportHourlyRows(benchmark::State& S) {
  const THourlyData D = LoadHourlyRates(*DB, HourlyOptions(false));
  for (auto _ : S) benchmark::DoNotOptimize(HourlyModel(D));
  S.counters["rows"] = static_cast<double>(D.Records.size());
}

void ExportHourlyWrite(benchmark::State& S) {
  const TListViewModel M = HourlyModel(LoadHourlyRates(*DB, HourlyOptions(false)));
  for (auto _ : S) ExportList(M, ExportFileName_.string(), efHTML, "Hourly Rates");
}

// A reset of one peer user, and then of every user: on the copy, once each (the rows are gone after).
void Reset(benchmark::State& S, bool Everyone) {
  TResetRequest R;
  R.UserFilterOn = !Everyone;
  R.UserName = "PC1\\user1";
  R.WindowsUser = "alice";
  R.Today = LastDay;
  for (auto _ : S) ResetUsage(*Work, R, {});
}

// Opening the ten-year file: set-up and the check of the sums against the rows.
void Open(benchmark::State& S) {
  for (auto _ : S) benchmark::DoNotOptimize(TDiskDB::OpenDatabase(WorkFile.string()));
}

// A change of the hour map and the rebuild of the sums that the next read runs.
void Rebuild(benchmark::State& S) {
  for (auto _ : S) {
    TSQLiteLock L(*Work);
    Work->ExecSQL("UPDATE hour SET STATUS = STATUS WHERE WEEK_DAY = 0 AND HOUR_DAY = 0");
    benchmark::DoNotOptimize(Work->SummaryReady());
  }
}

// The General page's two panes in their default modes (today and "Since"), for one user.
void General(benchmark::State& S) {
  const TQuotaSetup Quota;
  for (auto _ : S)
    for (const uint8_t Mode : {GeneralLeftPaneMode, GeneralRightPaneMode})
      benchmark::DoNotOptimize(PaneModeUsage(*DB, Mode, "PC1\\user1", Quota));
}

// A pick in the users menu refreshes every page: both General panes, the day list, the weeks and
// months, Hourly Rates, At a Glance, the custom range and the dial-up log. What the GUI thread runs:
// the rows of Hourly Rates, At a Glance and the dial-up log are read on workers (hourly/oneuser/worker,
// atglance/worker, dialup), the thread makes the pages from their answers.
void UserFilterChange(benchmark::State& S) {
  const TQuotaSetup Quota;
  const TAtGlanceOptions G = GlanceOptions();
  const THourlyOptions H = HourlyOptions(true);
  THourlySums Hours;
  std::vector<TAtGlanceRow> Glance;
  {
    TSQLiteLock L(*DB);
    Hours = ReadHourlySums(*DB, H);
    Glance = ReadAtGlance(*DB, DB->SummaryReady(), G, AtGlancePeriods(G.Today));
  }
  int32_t From, To;
  CustomMonthRange(LastDay, From, To);
  for (auto _ : S) {
    for (const uint8_t Mode : {GeneralLeftPaneMode, GeneralRightPaneMode})
      benchmark::DoNotOptimize(PaneModeUsage(*DB, Mode, "PC1\\user1", Quota));
    const std::vector<TDayRecord> D = Days(true);
    benchmark::DoNotOptimize(GroupDays(D, false, true));
    benchmark::DoNotOptimize(GroupDays(D, true, true));
    benchmark::DoNotOptimize(BuildHourlyData(Hours, H));
    benchmark::DoNotOptimize(AtGlanceRowsOf(Glance, G));
    benchmark::DoNotOptimize(DaysInRange(D, From, To));
  }
}

}  // namespace

int main(int argc, char** argv) {
  SetClock(&BenchClock);
  ResetSettingsToDefaults();
  WeekStartsOn = 1;
  SyncInstances = true;
  const auto File = std::filesystem::temp_directory_path() / "trafnix-stats-bench.db";
  const bool Fresh = !std::filesystem::exists(File);
  std::unique_ptr<TDiskDB> Owner = TDiskDB::OpenDatabase(File.string());
  DB = Owner.get();
  DB->SetRowUser("alice");
  if (Fresh) {
    std::fprintf(stderr, "generating %d years of hourly rows in %s\n", Years, File.string().c_str());
    usagefixture::Generate(*DB, "alice", 4, FirstDay, LastDay);
    AddDialupSessions(*DB);
    TSQLiteLock L(*DB);
    DB->ExecSQL("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  {
    TSQLiteLock L(*DB);
    DB->ExecSQL("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  const auto Temp = std::filesystem::temp_directory_path();
  WorkFile = Temp / "trafnix-stats-bench-work.db";
  ImportFileName = Temp / "trafnix-stats-bench.sqbackup";
  ExportFileName_ = Temp / "trafnix-stats-bench.htm";
  std::filesystem::copy_file(File, WorkFile, std::filesystem::copy_options::overwrite_existing);
  std::unique_ptr<TDiskDB> WorkOwner = TDiskDB::OpenDatabase(WorkFile.string());
  Work = WorkOwner.get();
  WriteImportFile();
  const std::pair<const char*, void (*)(benchmark::State&)> Pages[] = {
      {"general", General}, {"days", DayList},           {"weeks", WeekList},   {"months", MonthList},
      {"custom", CustomList},      {"atglance", AtGlance}, {"atglance/worker", AtGlanceRead},
      {"atglance/gui", AtGlanceTexts}, {"dialup", DialupList},
      {"userfilterchange", UserFilterChange}, {"import/year", Import}, {"export/hourly/rows", ExportHourlyRows},
      {"export/hourly/write", ExportHourlyWrite},
      {"open", Open}, {"rebuild", Rebuild}};
  for (const auto& [Name, Fn] : Pages) benchmark::RegisterBenchmark(Name, Fn)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("usersmenu", UsersMenu, true)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("usersmenu/local", UsersMenu, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("hourly", Hourly, false)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("hourly/oneuser", Hourly, true)->Unit(benchmark::kMillisecond);
  for (const bool One : {false, true}) {
    benchmark::RegisterBenchmark(One ? "hourly/oneuser/worker" : "hourly/worker", HourlyRead, One)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(One ? "hourly/oneuser/gui" : "hourly/gui", HourlyFill, One)
        ->Unit(benchmark::kMillisecond);
  }
  // Last: they empty the copy.
  benchmark::RegisterBenchmark("reset/oneuser", Reset, false)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::RegisterBenchmark("reset/everyone", Reset, true)->Unit(benchmark::kMillisecond)->Iterations(1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  WorkOwner.reset();
  for (const auto& F : {WorkFile, ImportFileName, ExportFileName_}) std::filesystem::remove(F);
  for (const char* Suffix : {"-wal", "-shm"}) std::filesystem::remove(WorkFile.string() + Suffix);
  Owner.reset();
  SetClock(nullptr);
  return 0;
}
