#pragma once
// Scheduled reports: the usage of the last complete day, week or month, as HTML or CSV, mailed or
// written to a file once per period. The reports themselves (TAutoReportItem, AutoReportList) are
// kept and stored with the settings (engine/SettingsLists.h); here are their periods, their content,
// their delivery and the scheduler that starts due ones on worker threads.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Conversion.h"
#include "common/Thread.h"
#include "common/Report.h"
#include "engine/SettingsLists.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "stats/EmailAccount.h"

class TDiskDB;

enum : uint8_t { aoEmail = 0, aoFile = 1 };
enum : uint8_t { afHTML = 0, afCSV = 1 };

// The period of Item.Period that holds Day (0: today by the adjusted clock).
void GetCurrentPeriod(const TAutoReportItem& Item, int32_t& FirstDay, int32_t& LastDay, int32_t Day = 0);
// The last complete period: the one before the current period.
void GetReportPeriod(const TAutoReportItem& Item, int32_t& FirstDay, int32_t& LastDay, int32_t Day = 0);
// The day after the current period ends.
int32_t GetDueDate(const TAutoReportItem& Item, int32_t Day = 0);
// Not yet run in the current period: LastRun is not the current period's first day.
bool IsReportDue(const TAutoReportItem& Item, int32_t Day = 0);

// Every "%token%" of the date and time tokens (y, yy, yyyy, m, mm, mmm, mmmm, d, dd, ddd, dddd, h, hh,
// n, nn, s, ss), in any letter case, replaced by that part of Time; m is the month and n the minute.
std::string ExpandMacros(const std::string& Text, const TLocalTime& Time, const TLocaleFormats& Formats);
// With the local time now and the user's locale.
std::string ExpandMacros(const std::string& Text);

// Whether a file target (after its macros) names a file by a full path: a drive letter and a
// backslash, a network share, or on the host lane a path from the root. A relative name would land
// in whatever folder the program happens to run in.
bool IsUsableReportPath(const std::string& FileName);
// The editor's rule on the Reports page: a target, and for mail one that holds "@"; a file target
// must be a full path.
bool IsReportTargetValid(uint8_t Output, const std::string& Target);

// The grey hint of the target field: a sample address for mail, a file in the documents folder for
// file output ("example." and the format's name in lower case).
std::string ReportTargetHint(uint8_t Output, uint8_t Format, const std::string& DocumentsFolder);

// What a run reads of the settings, copied on the GUI thread before the run starts, so that a worker
// never reads settings that the GUI thread may be writing.
struct TAutoReportContext {
  TUnitFormat Units;               // VolumeUnit 4 writes byte counts as plain integers
  bool IgnoreLAN = false;          // HTML reports then also list the applications
  bool ShowFileNamesForApps = false;
  TEmailAccount Account;           // server, user name, password and connection; Target is the recipients
  TDiskDB* DB = nullptr;
  // The description of a program file, or empty; the image name is shown without one.
  std::function<std::string(const std::string& ImageName)> AppDescription;
  // Today's day number, for the report period.
  int32_t Today = 0;
  // Called on the run's thread once the report is built, before it is delivered: from then on the
  // run uses no database, only the network or a file.
  std::function<void()> Delivering;

  // From the settings, the usage database and the system's file descriptions.
  static TAutoReportContext FromSettings();
};

// The group caption: the first day in the short date format, or first and last day joined by "-".
std::string ReportPeriodCaption(int32_t FirstDay, int32_t LastDay, const TLocaleFormats& Formats);
// Writes the whole report of FirstDay ... LastDay with Writer (header to footer), under the database
// lock for the queries.
void BuildAutoReport(IReportWriter& Writer, const TAutoReportItem& Item, int32_t FirstDay, int32_t LastDay,
                     const TAutoReportContext& Context);
// Builds and delivers the report of the last complete period now, on the calling thread. False on
// any failure (database, writer, mail refused, file not writable), with the reason in Error.
bool RunAutoReport(const TAutoReportItem& Item, const TAutoReportContext& Context, std::string* Error = nullptr);

// Starts due reports on worker threads, one per report; a report still running is not started again.
// LastRun changes, and the settings are saved, on the GUI thread through a queued call once a run
// succeeded; the report counts as running until then.
class TAutoReportScheduler {
public:
  using TRun = std::function<bool(const TAutoReportItem& Item, const TAutoReportContext& Context)>;
  using TContextSource = std::function<TAutoReportContext()>;
  // Without arguments: RunAutoReport over the settings' context.
  explicit TAutoReportScheduler(TRun Run = nullptr, TContextSource Context = nullptr);
  // GUI thread: waits (serving the GUI call queue) for the runs still reading the database, records
  // the ones that succeeded, and leaves those still delivering to end alone: a mail server may take
  // minutes to answer.
  ~TAutoReportScheduler();
  TAutoReportScheduler(const TAutoReportScheduler&) = delete;
  TAutoReportScheduler& operator=(const TAutoReportScheduler&) = delete;

  // GUI thread: every report of AutoReportList that is due and not running starts; each run has its
  // own copy of the report, so a change or delete on the Reports page does not disturb it.
  void RunAsyncIfDue();
  size_t RunningCount();
  // GUI thread: waits until no report runs, serving the calls of the workers.
  void WaitForAll();

private:
  struct TOutcome {
    std::atomic<bool> Delivering{false}, Ok{false};
  };
  struct TJob {
    TGuid ID;
    int32_t First = 0;  // the current period's first day when the run started
    std::shared_ptr<TOutcome> Outcome;
    TAbandonableThread Thread;
  };
  // Records the runs that ended (LastRun of the successful ones, then one settings save) and drops them.
  void Reap();
  TRun FRun;
  TContextSource FContext;
  std::vector<TJob> FJobs;  // GUI thread only
  // Lets a run's queued end reach the scheduler only while it exists.
  std::shared_ptr<TAutoReportScheduler*> FSelf = std::make_shared<TAutoReportScheduler*>(this);
};
