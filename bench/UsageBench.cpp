// Period sums on ten years of hourly rows (the local user plus four LAN peers): the plain statement
// (weekday by strftime, range on the hour index) beside the database's own sums, side by side.
//   cmake --build --preset host --target usage_bench && build/host/bench/usage_bench
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "UsageFixture.h"
#include "common/DateTime.h"
#include "engine/DiskDB.h"
#include "engine/PeriodBounds.h"
#include "engine/Settings.h"
#include "platform/FakeClock.h"

namespace {

using namespace usagefixture;

constexpr int Years = 10;
const int32_t LastDay = EncodeDate(2024, 6, 19);
const int32_t FirstDay = LastDay - Years * 365;

TFakeClock BenchClock(TLocalTime{2024, 6, 19, 15, 30, 0});
TDiskDB* DB = nullptr;

struct TPeriod {
  const char* Name;
  uint8_t Kind;
  int32_t From, To;
};

std::vector<TPeriod> Periods() {
  std::vector<TPeriod> P;
  int32_t S, E;
  GetPeriodBounds(ptDay, S, E);
  P.push_back({"day", rkDays, S, E});
  GetPeriodBounds(ptWeek, S, E);
  P.push_back({"week", rkDays, S, E});
  GetPeriodBounds(ptMonth, S, E);
  P.push_back({"month", rkDays, S, E});
  const int Year = DecodeDate(LastDay).Year;
  P.push_back({"year", rkDays, EncodeDate(Year, 1, 1), EncodeDate(Year, 12, 31)});
  const int32_t NowHour = LastDay * 24 + 15;
  P.push_back({"sliding720h", rkHours, NowHour - 720, NowHour});
  P.push_back({"alltime", rkEverything, 0, 0});
  return P;
}

const char* FilterName(uint8_t F) { return F == sfAll ? "all" : F == sfOnPeak ? "peak" : "offpeak"; }

void Plain(benchmark::State& State, TPeriod P, uint8_t Filter, bool Total) {
  for (auto _ : State) benchmark::DoNotOptimize(PlainSum(*DB, Total, P.Kind, P.From, P.To, Filter, ""));
}

void Built(benchmark::State& State, TPeriod P, uint8_t Filter, bool Total) {
  SyncInstances = Total;
  TSQLiteLock L(*DB);
  for (auto _ : State) {
    if (P.Kind == rkEverything)
      benchmark::DoNotOptimize(DB->GetUsageByStatus(rkDays, INT32_MIN, INT32_MAX, Filter));
    else
      benchmark::DoNotOptimize(DB->GetUsageByStatus(P.Kind, P.From, P.To, Filter));
  }
  SyncInstances = false;
}

// Opening the file: set-up, and the check of the summed tables against the rows.
void Open(benchmark::State& State, std::string File) {
  for (auto _ : State) benchmark::DoNotOptimize(TDiskDB::OpenDatabase(File));
}

// One flush of a minute's bytes into an existing hour row (the sums follow by trigger).
void Flush(benchmark::State& State) {
  TSQLiteLock L(*DB);
  for (auto _ : State) {
    DB->AddTraffic(1000, 100, 0, true);
    DB->FlushUsage();
  }
}

// The rebuild that follows a change of the hour map.
void Rebuild(benchmark::State& State) {
  TSQLiteLock L(*DB);
  for (auto _ : State) {
    DB->ExecSQL("UPDATE hour SET STATUS = STATUS WHERE WEEK_DAY = 0 AND HOUR_DAY = 0");
    benchmark::DoNotOptimize(DB->GetDailyUsage());
  }
}

}  // namespace

int main(int argc, char** argv) {
  SetClock(&BenchClock);
  WeekStartsOn = 1;
  const auto File = std::filesystem::temp_directory_path() / "trafnix-usage-bench.db";
  const bool Fresh = !std::filesystem::exists(File);
  std::unique_ptr<TDiskDB> Owner = TDiskDB::OpenDatabase(File.string());
  DB = Owner.get();
  if (Fresh) {
    std::fprintf(stderr, "generating %d years of hourly rows in %s\n", Years, File.string().c_str());
    Generate(*DB, "alice", 4, FirstDay, LastDay);
    TSQLiteLock L(*DB);
    DB->ExecSQL("PRAGMA wal_checkpoint(TRUNCATE)");
  }
  if (const char* Pragma = std::getenv("BENCH_PRAGMA")) {
    TSQLiteLock L(*DB);
    DB->ExecSQL(Pragma);
  }
  CreatePlainViews(*DB);
  for (const bool Total : {false, true})
    for (const TPeriod& P : Periods())
      for (const uint8_t F : {sfAll, sfOnPeak, sfOffPeak}) {
        const std::string Name = std::string(Total ? "peers/" : "local/") + P.Name + "/" + FilterName(F);
        benchmark::RegisterBenchmark((Name + "/plain").c_str(), Plain, P, F, Total)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((Name + "/built").c_str(), Built, P, F, Total)->Unit(benchmark::kMillisecond);
      }
  benchmark::RegisterBenchmark("open", Open, File.string())->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("flush", Flush)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("rebuild", Rebuild)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Owner.reset();
  SetClock(nullptr);
  return 0;
}
