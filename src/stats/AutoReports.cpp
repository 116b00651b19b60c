/*
 * Builds the scheduled usage reports and starts them on worker threads. A check on the GUI thread
 * copies the report list, skips what has run in its current period or is still running, and gives
 * a worker its own copy of the report and of the settings it needs. The worker sums the previous
 * period from the database, writes the document into memory and only then mails it or writes it to
 * a file. Worker and scheduler share just two atomic flags per run. LastRun is changed back on the
 * GUI thread, after a success, so a failed run stays due.
 */
#include "stats/AutoReports.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <optional>

#include "common/CallQueue.h"
#include "common/DateTime.h"
#include "common/FileBytes.h"
#include "common/Exceptions.h"
#include "common/FormatDateTime.h"
#include "common/Language.h"
#include "common/ReportCSV.h"
#include "common/ReportHTML.h"
#include "common/Stream.h"
#include "engine/DiskDB.h"
#include "engine/PeriodBounds.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"
#include "engine/UnitFormat.h"
#include "stats/AppDescription.h"
#include "stats/EmailSettings.h"
#include "ui/SettingsSaver.h"

// Period is 0 for a day, 1 for a week and 2 for a month; callers must rule out larger values
// first.
void GetCurrentPeriod(const TAutoReportItem& Item, int32_t& FirstDay, int32_t& LastDay, int32_t Day) {
  Assert(Item.Period <= 2, "AutoReports", __LINE__);
  GetPeriodBounds(Item.Period, FirstDay, LastDay, Day);
}

void GetReportPeriod(const TAutoReportItem& Item, int32_t& FirstDay, int32_t& LastDay, int32_t Day) {
  int32_t First, Last;
  GetCurrentPeriod(Item, First, Last, Day);
  // The day before the current period lies in the previous one, so looking up that day gives its
  // bounds whatever its length. For a monthly report on 15 March, First is 1 March, the day before
  // is the last of February, and the result is the whole of February.
  GetCurrentPeriod(Item, FirstDay, LastDay, First - 1);
}

int32_t GetDueDate(const TAutoReportItem& Item, int32_t Day) {
  int32_t First, Last;
  GetCurrentPeriod(Item, First, Last, Day);
  return Last + 1;
}

bool IsReportDue(const TAutoReportItem& Item, int32_t Day) {
  int32_t First, Last;
  GetCurrentPeriod(Item, First, Last, Day);
  // LastRun may hold a time of day, so only its whole day counts. The test is for inequality, not
  // for "earlier": with a period starting on day 45000, a LastRun of 45000.6 is not due, while
  // 44993, 45003 and 0 all are.
  return static_cast<int32_t>(std::floor(Item.LastRun)) != First;
}

namespace {

std::string Two(int V) { return (V < 10 ? "0" : "") + std::to_string(V); }

// Only Text is folded to lower case, so Token must already be in lower case.
bool SameTextAt(const std::string& Text, size_t At, const std::string& Token) {
  if (At + Token.size() > Text.size()) return false;
  for (size_t I = 0; I < Token.size(); ++I)
    if (std::tolower(static_cast<unsigned char>(Text[At + I])) != Token[I]) return false;
  return true;
}

// Token must not be empty, as an empty one matches at every position and the text would keep
// growing.
void ReplaceAllNoCase(std::string& Text, const std::string& Token, const std::string& By) {
  for (size_t At = 0; At < Text.size();) {
    if (SameTextAt(Text, At, Token)) {
      Text.replace(At, Token.size(), By);
      // Steps over the inserted value, so that it is not searched for the same token again.
      At += By.size();
    } else {
      ++At;
    }
  }
}

}  // namespace

std::string ExpandMacros(const std::string& Text, const TLocalTime& T, const TLocaleFormats& F) {
  if (Text.find('%') == std::string::npos) return Text;
  const int WeekDay = DayOfWeek(EncodeDate(T.Year, T.Month, T.Day)) - 1;  // 0 Sunday
  const std::string Year2 = Two(T.Year % 100);
  // A token is matched with both its percent signs, so "%m%" cannot hit part of "%mm%" and the
  // shorter tokens may come first. On 5 March 2024 "use-%yyyy%%mm%.csv" becomes "use-202403.csv".
  // An unknown token stays in the text as it is.
  const std::pair<const char*, std::string> Tokens[] = {
      {"y", Year2},
      {"yy", Year2},
      {"yyyy", std::to_string(T.Year)},
      {"m", std::to_string(T.Month)},
      {"mm", Two(T.Month)},
      {"mmm", F.ShortMonthNames[T.Month - 1]},
      {"mmmm", F.LongMonthNames[T.Month - 1]},
      {"d", std::to_string(T.Day)},
      {"dd", Two(T.Day)},
      {"ddd", F.ShortDayNames[WeekDay]},
      {"dddd", F.LongDayNames[WeekDay]},
      {"h", std::to_string(T.Hour)},
      {"hh", Two(T.Hour)},
      {"n", std::to_string(T.Minute)},
      {"nn", Two(T.Minute)},
      {"s", std::to_string(T.Second)},
      {"ss", Two(T.Second)},
  };
  std::string R = Text;
  for (const auto& [Token, Value] : Tokens) ReplaceAllNoCase(R, std::string("%") + Token + "%", Value);
  return R;
}

std::string ExpandMacros(const std::string& Text) { return ExpandMacros(Text, Clock().LocalNow(), *Locale().Formats()); }

bool IsUsableReportPath(const std::string& F) {
#ifdef _WIN32
  // The separator after the colon is required: "C:a.html" would depend on the current folder of
  // that drive.
  const bool Drive = F.size() >= 3 && std::isalpha(static_cast<unsigned char>(F[0])) && F[1] == ':' &&
                     (F[2] == '\\' || F[2] == '/');
  const bool Share = F.size() >= 3 && (F[0] == '\\' || F[0] == '/') && (F[1] == '\\' || F[1] == '/') &&
                     F[2] != '\\' && F[2] != '/';
  // Refuses a path that ends in a separator, such as "C:\Reports\", since it names a folder.
  // Without a separator the search gives npos, and adding 1 wraps that to 0.
  const bool Named = F.find_last_of("\\/") + 1 < F.size();
  return (Drive || Share) && Named;
#else
  return F.size() >= 2 && F[0] == '/' && F.back() != '/';
#endif
}

bool IsReportTargetValid(uint8_t Output, const std::string& Target) {
  if (Target.empty()) return false;
  if (Output == aoEmail) return Target.find('@') != std::string::npos;
  // Tested after expansion, as in Deliver, because the expanded text is what becomes the file
  // name.
  return IsUsableReportPath(ExpandMacros(Target));
}

std::string ReportTargetHint(uint8_t Output, uint8_t Format, const std::string& DocumentsFolder) {
  if (Output != aoFile) return "someone@example.com";
  std::string Folder = DocumentsFolder;
  if (!Folder.empty() && Folder.back() != '\\' && Folder.back() != '/') Folder += '\\';
  return Folder + "example." + (Format == afCSV ? "csv" : "html");
}

// The database is passed as a bare pointer and stays owned elsewhere, so it must outlive the
// building of the report. The other values are taken once, and later changes of the settings don't
// reach a run that has started.
TAutoReportContext TAutoReportContext::FromSettings() {
  TAutoReportContext C;
  C.Units = CurrentUnitFormat();
  C.IgnoreLAN = ::IgnoreLAN;
  C.ShowFileNamesForApps = ::ShowFileNamesForApps;
  C.Account = ReadEmailAccount();
  C.DB = DiskDB.get();
  C.AppDescription = CachedFileDescription;
  C.Today = DayNumberOf(GetAdjustedNow());
  return C;
}

std::string ReportPeriodCaption(int32_t FirstDay, int32_t LastDay, const TLocaleFormats& F) {
  std::string Caption = FormatDayPicture(F.ShortDateFormat, FirstDay, F);
  if (LastDay > FirstDay) Caption += "-" + FormatDayPicture(F.ShortDateFormat, LastDay, F);
  return Caption;
}

namespace {

struct TReportRow {
  std::string Name;
  int32_t Day = 0;
  uint64_t In = 0, Out = 0;
};

// Adds without wrapping: a sum beyond the 64-bit range stays at the largest value instead of
// starting again near zero.
uint64_t Add(uint64_t A, uint64_t B) { return A > std::numeric_limits<uint64_t>::max() - B ? std::numeric_limits<uint64_t>::max() : A + B; }

class TVolumeCells {
public:
  TVolumeCells(IReportWriter& W, const TUnitFormat& U) : FWriter(W), FUnits(U) {}
  void Add(uint64_t V) {
    // The writer takes a signed number, so the volume is capped before the cast; a total held at
    // the unsigned maximum would otherwise be written as -1.
    if (FUnits.VolumeUnit == 4)
      FWriter.AddValue(static_cast<int64_t>(std::min<uint64_t>(V, std::numeric_limits<int64_t>::max())));
    else
      FWriter.AddValue(FormatVolume(FUnits, V));
  }
  // Received, sent and both.
  void AddThree(uint64_t In, uint64_t Out) {
    Add(In);
    Add(Out);
    // The member Add hides the summing function of the same name, hence the qualified call.
    Add(::Add(In, Out));
  }

private:
  IReportWriter& FWriter;
  const TUnitFormat& FUnits;
};

// The rows of a summing query with the bounds bound; the volumes adjusted for display.
std::vector<TReportRow> QueryRows(TDiskDB& DB, const std::string& SQL, int32_t FirstDay, int32_t LastDay) {
  // SQL must select received, sent, name and day in this order, as the fields are read by
  // position, and the caller must hold the database lock.
  std::vector<TReportRow> Rows;
  DB.OpenQuery(SQL);
  DB.SetParamByNameAsInt("DATE_FROM", FirstDay);
  DB.SetParamByNameAsInt("DATE_TO", LastDay);
  while (DB.Next()) {
    TReportRow R;
    // A negative sum counts as 0; cast directly it would turn into a huge volume.
    R.In = static_cast<uint64_t>(std::max<int64_t>(DB.GetFieldAsInt64(0), 0));
    R.Out = static_cast<uint64_t>(std::max<int64_t>(DB.GetFieldAsInt64(1), 0));
    R.Name = DB.GetFieldAsString(2);
    R.Day = DB.GetFieldAsInt(3);
    // Adjusted row by row before WriteRows adds them up, so the total is the sum of the volumes
    // listed above it.
    ApplyUsageAdjustment(R.In, R.Out, true);
    Rows.push_back(std::move(R));
  }
  DB.FreeQuery();
  return Rows;
}

// One table: the rows and their total.
void WriteRows(IReportWriter& W, TVolumeCells& Cells, const std::vector<TReportRow>& Rows,
               const std::function<std::string(const std::string&)>& Name) {
  uint64_t In = 0, Out = 0;
  for (const auto& R : Rows) {
    W.NewRow();
    W.AddValue(Name(R.Name));
    W.AddValue(TReportDate{static_cast<TDateTime>(R.Day)});
    Cells.AddThree(R.In, R.Out);
    W.EndRow();
    In = Add(In, R.In);
    Out = Add(Out, R.Out);
  }
  W.NewTotal();
  // Two empty cells stand in for name and date and keep the sums under their volume columns.
  W.AddValue(std::string());
  W.AddValue(std::string());
  Cells.AddThree(In, Out);
  W.EndTotal();
}

}  // namespace

void BuildAutoReport(IReportWriter& W, const TAutoReportItem& Item, int32_t FirstDay, int32_t LastDay,
                     const TAutoReportContext& C) {
  if (!C.DB) throw Exception(Translate("The usage database is not open"));
  TDiskDB& DB = *C.DB;
  const auto Formats = C.Units.Formats ? C.Units.Formats : Locale().Formats();
  TVolumeCells Cells(W, C.Units);
  W.WriteHeader();
  W.NewGroup(ReportPeriodCaption(FirstDay, LastDay, *Formats));
  {
    // One lock spans all the reads, so the tables and the month's total come from the same state
    // of the database. It is released before the report is finished and delivered.
    TSQLiteLock Lock(DB);
    const auto Users = QueryRows(DB,
                                 "SELECT SUM(DATA_IN) AS DATA_IN, SUM(DATA_OUT) AS DATA_OUT, USER_NAME, DAY FROM "
                                 "total_usage_with_status WHERE DAY BETWEEN :DATE_FROM AND :DATE_TO AND STATUS <> 'I' "
                                 "GROUP BY 3, 4 ORDER BY 3, 4",
                                 FirstDay, LastDay);
    W.AddHeadings({Translate("User name"), Translate("Date"), Translate("Received"), Translate("Sent"), Translate("Total")});
    WriteRows(W, Cells, Users, [](const std::string& N) { return N; });
    // Only a daily report gets the month's total. It is asked for by the reported day, not by
    // today: a run on 1 March passes the last day of February.
    if (Item.Period == 0) {
      const TUsageSum Month = DB.GetMonthlyUsage(FirstDay);
      W.NewTotal();
      W.AddValue(Translate("This month"));
      W.AddValue(Month.Caption);
      Cells.AddThree(Month.In, Month.Out);
      W.EndTotal();
    }
    if (Item.Format == afHTML && C.IgnoreLAN) {
      // Ordered by day and then by falling volume, unlike the users, who are ordered by name and
      // then by day.
      const auto Apps = QueryRows(DB,
                                  "SELECT SUM(DATA_IN) AS DATA_IN, SUM(DATA_OUT) AS DATA_OUT, IMAGE_NAME, DAY FROM "
                                  "appusage_with_status WHERE DAY BETWEEN :DATE_FROM AND :DATE_TO AND STATUS <> 'I' "
                                  "GROUP BY 3, 4 ORDER BY 4, SUM(DATA_IN) + SUM(DATA_OUT) DESC",
                                  FirstDay, LastDay);
      W.AddHeadings({Translate("Application"), Translate("Date"), Translate("Received"), Translate("Sent"),
                     Translate("Total")});
      WriteRows(W, Cells, Apps, [&](const std::string& Image) {
        if (C.ShowFileNamesForApps || !C.AppDescription) return Image;
        const std::string D = C.AppDescription(Image);
        return D.empty() ? Image : D;
      });
    }
  }
  W.EndGroup();
  W.WriteFooter();
}

namespace {

// Throws on failure, which RunAutoReport turns into its false result and error text.
void Deliver(const TAutoReportItem& Item, const TAutoReportContext& C, const TMemoryStream& Report) {
  switch (Item.Output) {
    case aoEmail: {
      // Indexed by the period, which RunAutoReport has checked to be at most 2.
      const char* Periods[] = {"Daily", "Weekly", "Monthly"};
      const std::string Reports = "Trafnix " + Translate("Reports");
      const bool Html = Item.Format == afHTML;
      const TMailFile File(Report, Html ? "Trafnix.htm" : "Trafnix.csv", Html ? "text/html" : "text/csv");
      if (!SendEmail({Reports, Translate(Periods[Item.Period])}, Reports, Item.Target, C.Account.Server,
                     C.Account.UserName, C.Account.Password, C.Account.Connection, {File}, Html))
        throw Exception(Translate("E-mail sending failed"));
      return;
    }
    case aoFile: {
      // The macros take the time of delivery, not the reported period: a daily report on 4 March
      // that runs on 5 March gets "05" for "%dd%".
      const std::string FileName = ExpandMacros(Item.Target);
      if (!IsUsableReportPath(FileName))
        throw Exception(TranslateFormat("The report file name is not a full path: %s", FileName));
      WriteFileBytesReplacing(FileName, Report.Data());
      return;
    }
    default: Assert(false, "AutoReports", __LINE__);
  }
}

}  // namespace

bool RunAutoReport(const TAutoReportItem& Item, const TAutoReportContext& C, std::string* Error) {
  try {
    Assert(Item.Period <= 2, "AutoReports", __LINE__);
    SetReportTitle("Trafnix");
    int32_t First, Last;
    GetReportPeriod(Item, First, Last, C.Today);
    // The document is built whole in memory, so a failing query leaves no half-written file and
    // sends no mail.
    TMemoryStream Report;
    {
      std::unique_ptr<IReportWriter> Writer;
      const auto Formats = C.Units.Formats ? C.Units.Formats : Locale().Formats();
      switch (Item.Format) {
        case afHTML: Writer = std::make_unique<THTMLReportWriter>(Report, Formats); break;
        case afCSV: Writer = std::make_unique<TCSVReportWriter>(Report, Formats); break;
        default: Assert(false, "AutoReports", __LINE__);
      }
      BuildAutoReport(*Writer, Item, First, Last, C);
      if (auto* Html = dynamic_cast<THTMLReportWriter*>(Writer.get())) Html->Close();
    }  // the writer is gone: the document is complete
    // Must stay after the last use of the database: the scheduler's destructor stops waiting for a
    // run once this has been called.
    if (C.Delivering) C.Delivering();
    Deliver(Item, C, Report);
    return true;
  } catch (const std::exception& E) {
    if (Error) *Error = E.what();
    return false;
  }
}

// The lambda is needed because RunAutoReport has a third parameter; the error text is not asked
// for here.
TAutoReportScheduler::TAutoReportScheduler(TRun Run, TContextSource Context)
    : FRun(Run ? std::move(Run) : TRun([](const TAutoReportItem& I, const TAutoReportContext& C) { return RunAutoReport(I, C); })),
      FContext(Context ? std::move(Context) : TContextSource(&TAutoReportContext::FromSettings)) {}

TAutoReportScheduler::~TAutoReportScheduler() {
  try {
    // Calls served during the wait may reap jobs, so the condition looks at the current list each
    // time. A delivering run can be left behind because it owns its copies of the report, context
    // and outcome.
    GuiCallQueue().WaitServing([this] {
      return std::all_of(FJobs.begin(), FJobs.end(), [](const TJob& J) { return J.Thread.Done() || J.Outcome->Delivering; });
    });
  } catch (...) {
  }
  // What still delivers is left to end alone (the exit waits for it a while); a run that ended by
  // now is recorded here, as its queued end no longer reaches the scheduler.
  FSelf.reset();
  // FSelf is already gone at this point, so an end still in the queue finds an expired pointer and
  // does nothing.
  for (TJob& J : FJobs) J.Thread.Abandon();
  try {
    Reap();
  } catch (...) {
  }
}

// May be called at any time on the GUI thread: jobs still running are kept, and a queued call that
// comes after its job was dropped changes nothing.
void TAutoReportScheduler::Reap() {
  bool Recorded = false;
  std::erase_if(FJobs, [&](TJob& J) {
    if (!J.Thread.Done()) return false;
    if (J.Outcome->Ok) {
      // LastRun gets the period in which the run started, not the present one. A daily run started
      // late on day 45000 that ends on 45001 stores 45000, so the report for the new day is still
      // due. A report deleted meanwhile matches no ID.
      std::lock_guard<std::mutex> G(SettingsLock);
      for (auto& R : AutoReportList)
        if (R.ID == J.ID) R.LastRun = J.First;
      Recorded = true;
    }
    return true;
  });
  // Saved once for all the successes found, after the settings lock is released.
  if (Recorded) SaveAllSettings();
}

size_t TAutoReportScheduler::RunningCount() {
  Reap();
  return FJobs.size();
}

void TAutoReportScheduler::RunAsyncIfDue() {
  Reap();
  const auto Items = CopySetting(AutoReportList);
  // Made only when the first due report is found, then shared by the others of this check.
  std::optional<TAutoReportContext> Context;
  for (const TAutoReportItem& Item : Items) {
    if (Item.Period > 2) continue;  // not a period: such a report never runs
    int32_t First, Last;
    GetCurrentPeriod(Item, First, Last);
    // The same test as IsReportDue, written out because First is also kept in the job.
    if (static_cast<int32_t>(std::floor(Item.LastRun)) == First) continue;
    if (std::any_of(FJobs.begin(), FJobs.end(), [&](const TJob& J) { return J.ID == Item.ID; })) continue;
    if (!Context) Context = FContext();
    auto Outcome = std::make_shared<TOutcome>();
    // Copied per run, since the callback set next belongs to one outcome.
    TAutoReportContext C = *Context;
    C.Delivering = [Outcome] { Outcome->Delivering = true; };
    TAbandonableThread T(
        [Run = FRun, Item, C = std::move(C), Outcome] {
          try {
            Outcome->Ok = Run(Item, C);
          } catch (...) {
            // A failed run is tried again at the next check.
          }
        },
        // Not once the scheduler has left the run: a success is recorded by the scheduler's own end then.
        [Self = std::weak_ptr<TAutoReportScheduler*>(FSelf)] {
          // The pointer is locked inside the queued call, on the GUI thread that also destroys the
          // scheduler, so the scheduler cannot vanish while Reap runs.
          Queue([Self] {
            if (auto S = Self.lock()) (*S)->Reap();
          });
        });
    // The worker may have ended already, but its queued Reap needs this same thread and so cannot
    // come before the job is in the list.
    FJobs.push_back({Item.ID, First, std::move(Outcome), std::move(T)});
  }
}

// Waits for deliveries too, unlike the destructor.
void TAutoReportScheduler::WaitForAll() {
  GuiCallQueue().WaitServing([this] {
    return std::all_of(FJobs.begin(), FJobs.end(), [](const TJob& J) { return J.Thread.Done(); });
  });
  // Records the runs whose queued end has not been served yet.
  Reap();
}
