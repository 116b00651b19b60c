#pragma once
// The usage database: hourly usage rows of this computer and its LAN peers, dial-up sessions, the
// peak-hour map and the per-application tables, in one SQLite file brought to the current schema at
// every open; the pending totals of the sampling tick and the period sums read from it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "common/SQLiteDB.h"
#include "engine/HourStatus.h"

constexpr int DiskDBVersion = 5;
// The most bytes one usage row may hold when it comes from outside (a peer, an imported file):
// 4 TiB, beyond what a desktop's link carries in a day, and low enough that the sums of years of
// rows stay far inside a 64-bit integer.
constexpr int64_t MaxUsageRowBytes = int64_t(1) << 42;
// The first day a usage row may have (31 December 1899): day 0 stands for today in the period
// sums, and no meter counted anything before.
constexpr int32_t FirstUsageRowDay = 1;

// Range kinds of the sums: a day range or an hour-index range, both inclusive.
enum TRangeKind : uint8_t { rkDays = 0, rkHours = 1 };
// Status filters of the sums: every counted hour, on-peak hours only, off-peak hours only.
enum TStatusFilter : uint8_t { sfAll = 0, sfOnPeak = 1, sfOffPeak = 2 };

// A period sum in display form (adjusted and swapped), with the period it covers.
struct TUsageSum {
  uint64_t In = 0, Out = 0;
  int32_t DialupSeconds = 0;
  int32_t StartDay = 0, EndDay = 0;
  // The period as the user reads it (a date, a week, a month, a year), the first day of the
  // all-time sum, or the session's duration; the sliding window's text is its quota's.
  std::string Caption;
};

// Bytes and seconds counted but not yet written, for one hour and one user.
struct TPendingTotals {
  uint64_t In = 0, Out = 0;
  uint32_t DialupSeconds = 0;
};

// One finished dial-up session.
struct TDialupSession {
  std::string EntryName;
  TDateTime Since = 0;
  uint32_t DurationSeconds = 0;
  uint64_t In = 0, Out = 0;
};

class TDiskDB : public TSQLiteDB {
public:
  explicit TDiskDB(std::string FileName);

  // Opens FileName, or, when that fails, shows Warning's text and opens an in-memory database.
  static std::unique_ptr<TDiskDB> OpenDatabase(const std::string& FileName);
  // The program's path with the extension ".db".
  static std::unique_ptr<TDiskDB> Create();
  // "Trafnix.db" in Folder, which is created with its parents when missing.
  static std::unique_ptr<TDiskDB> CreateInFolder(const std::string& Folder);

  // The peak mask of PeakHourFrom to PeakHourTo, both inclusive, wrapping past midnight; bit n is hour n.
  static uint32_t BuildPeakHourMask();

  // --- pending and session totals (all under the lock)
  // Session totals grow always; with Pending the bytes also wait for the next flush, dated by the
  // adjusted hour in which they were added and owned by the row user of that moment.
  void AddTraffic(uint64_t In, uint64_t Out, uint32_t DialupSeconds, bool Pending);
  // The user whose rows receive the traffic from now on: the Windows user, or the translated
  // "Router" while a router is monitored. Empty: the Windows user.
  void SetRowUser(std::string UserName);
  // The name the local rows are written under.
  std::string RowUser() const;
  void ClearPending();
  void ResetSession();
  // Writes every pending total into its own hour row in one transaction; a failure keeps them.
  void FlushUsage();
  // The same, waiting at most BusyWaitMs for a write of another process; while that still holds the
  // database the totals are kept for the next flush and the result is false. Other failures raise.
  bool TryFlushUsage(int BusyWaitMs);
  // How long a statement waits for another process's lock.
  static constexpr int BusyTimeoutMs = 10000;
  // For a caller that needs the totals written (shutdown, a backup) but must not stop its thread for
  // long: attempts of at most AttemptWaitMs, Between running after each that found the database busy
  // (its caller's messages), until TotalWaitMs have passed; then busy raises, with the totals kept.
  // Called without the lock, which each attempt takes and releases, so that others get it in between.
  void FlushUsageInSteps(int AttemptWaitMs, const std::function<void()>& Between, int TotalWaitMs = BusyTimeoutMs);
  // Adds to (Update) or replaces the row of a user, day and hour; inside a transaction.
  void FlushData(const std::string& UserName, int32_t Day, int32_t Hour, uint64_t In, uint64_t Out,
                 uint32_t DialupSeconds, bool Update);
  void WipeDay(int32_t Day);
  void LogDialupSession(const TDialupSession& Session);

  uint64_t PendingIn() const;
  uint64_t PendingOut() const;
  uint32_t PendingDialupSeconds() const;
  // The pending totals by (hour index, user).
  const std::map<std::pair<int32_t, std::string>, TPendingTotals>& Pending() const { return FPending; }
  uint64_t SessionIn = 0, SessionOut = 0;
  int32_t SessionDialupSeconds = 0;
  TDateTime SessionStart = 0;

  // --- reads (all under the lock)
  // The status of the current local hour in the peak-hour map; a missing row counts as ignored.
  THourStatus GetCurrentHourStatus();
  // The status of one hour index in the peak-hour map.
  THourStatus GetHourStatus(int32_t HourIndex);
  // The core period sums, with the pending totals whose hour, user and status the query admits.
  TUsageSum GetUsageByStatus(uint8_t RangeKind, int32_t From, int32_t To, uint8_t StatusFilter,
                             const std::string& UserName = "");
  TUsageSum GetUsage(uint8_t RangeKind, int32_t From, int32_t To, const std::string& UserName = "");
  // Every row; FirstDay is the first day with a row, or today.
  TUsageSum GetAllTimeUsage(int32_t& FirstDay, const std::string& UserName = "");
  // The session totals in display form; Seconds since the session start.
  TUsageSum GetSessionUsage(int64_t& Seconds);

  TUsageSum GetDailyUsage(const std::string& UserName = "");
  TUsageSum GetDailyUsageByStatus(uint8_t StatusFilter, const std::string& UserName = "");
  TUsageSum GetWeeklyUsage(const std::string& UserName = "");
  TUsageSum GetWeeklyUsageByStatus(uint8_t StatusFilter, const std::string& UserName = "");
  TUsageSum GetMonthlyUsage(int32_t Day = 0, const std::string& UserName = "");
  TUsageSum GetMonthlyUsageByStatus(uint8_t StatusFilter, int32_t Day = 0, const std::string& UserName = "");
  TUsageSum GetYearlyUsage(const std::string& UserName = "");
  // A sliding window of hour indexes, both included.
  TUsageSum GetSlidingWindowUsage(int32_t FromHour, int32_t ToHour, const std::string& UserName = "");
  TUsageSum GetSlidingWindowUsageByStatus(int32_t FromHour, int32_t ToHour, uint8_t StatusFilter,
                                          const std::string& UserName = "");
  // Whether usage_day_sum and usage_block_sum hold the current sums, rebuilt first when the hour map
  // changed; false in a file of a later version, whose reads go to the rows. Their columns: PEER (1
  // for peer_usage), USER_NAME (as total_usage names it), UNIT (day, or day >> 5), STATUS (the hour
  // map's letter, '-' for an hour it lacks), DATA_IN, DATA_OUT, DIALUP_DURATION and ROW_COUNT (the
  // rows summed; 0 once they are all gone).
  bool SummaryReady();

protected:
  void AfterOpen() override;
  const char* ClassName() const override { return "TDiskDB"; }
  void CheckBackup(TSQLiteDB& Source) override;

private:
  void UpgradeSchema(int Version);
  // The per-day and per-block sums that long periods are read from.
  void CreateSummary();
  bool SummaryStale();
  bool SummaryMatchesRows();
  void RebuildSummary();
  // Parts of a sum: a day range from the summary, an hour range from the rows.
  void SumDays(int64_t From, int64_t To, const char* const Status[2], const std::string& User, TUsageSum& S);
  void SumUnits(const char* Table, int64_t From, int64_t To, const char* const Status[2], const std::string& User,
                TUsageSum& S);
  void AddQueryRow(TUsageSum& S);
  void SumHours(int64_t From, int64_t To, const char* const Status[2], const std::string& User, TUsageSum& S);
  void CreateViews();
  void CreateHourMap();
  // The user a sum is filtered by: the named one, or the Windows user with LoggedUserUsageOnly.
  static std::string UserFilter(const std::string& UserName);
  TUsageSum Sum(uint8_t RangeKind, int32_t From, int32_t To, uint8_t StatusFilter, const std::string& UserName,
                bool WithStatus, int32_t* FirstDay = nullptr);
  TUsageSum PeriodSum(uint8_t PeriodType, int32_t Day, bool WithStatus, uint8_t StatusFilter,
                      const std::string& UserName);
  void AddPending(TUsageSum& S, uint8_t RangeKind, int32_t From, int32_t To, uint8_t StatusFilter,
                  const std::string& User);

  std::map<std::pair<int32_t, std::string>, TPendingTotals> FPending;
  std::string FRowUser;
  bool FSummary = false;  // the summed tables exist (not in a file of a later version)
};

// While it lives, DB waits at most Ms for another connection's write (negative: the usage database's
// own wait stays), then TDiskDB::BusyTimeoutMs again.
class TBusyWait {
public:
  TBusyWait(TSQLiteDB& DB, int Ms);
  ~TBusyWait();
  TBusyWait(const TBusyWait&) = delete;
  TBusyWait& operator=(const TBusyWait&) = delete;

private:
  TSQLiteDB& FDB;
  bool FSet;
};

// A second connection to a usage database's file, for reading on a worker thread: no set-up, nothing
// written, and none of the shared connection's lock (WAL lets it read while that one writes). Not for
// an in-memory database, which another connection cannot reach.
class TUsageReader : public TSQLiteDB {
public:
  explicit TUsageReader(std::string FileName) : TSQLiteDB(std::move(FileName), false) {}
  // Whether the database of that file name can be read through a second connection.
  static bool Reaches(const std::string& FileName);
  // Whether the day and block sums hold the current sums, so that reads may use them (as the shared
  // connection's SummaryReady, which rebuilds them first where they lag; this one only reads).
  bool SummaryCurrent();

protected:
  void AfterOpen() override;
  const char* ClassName() const override { return "TDiskDB"; }
};

// Shown when the database cannot be opened; a message box in the program, replaceable by tests.
using TDiskDBWarning = std::function<void(const std::string& Text)>;
void SetDiskDBWarning(TDiskDBWarning Handler);

// The one usage database of the process, from the main unit's start to its end.
extern std::unique_ptr<TDiskDB> DiskDB;
// DBLocation: the [DB] Location value of the INI file beside the program (empty when none).
void OpenDiskDB(const std::string& DBLocation);
// The file OpenDiskDB opens for DBLocation: "Trafnix.db" in that folder, or beside the program with
// the extension ".db" when DBLocation is blank.
std::string DiskDBFileName(const std::string& DBLocation);
void CloseDiskDB();
