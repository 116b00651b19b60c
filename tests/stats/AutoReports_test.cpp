#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include "../common/TempFolder.h"
#include "ReportWorld.h"
#include "SmtpPeer.h"
#include "common/CallQueue.h"
#include "common/DateTime.h"
#include "common/ReportCSV.h"
#include "common/ReportHTML.h"
#include "common/Socket.h"
#include "common/Thread.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "engine/SettingsLists.h"
#include "platform/FakeClock.h"
#include "stats/AutoReports.h"
#include "stats/EmailAccount.h"
#include "ui/SettingsSaver.h"

namespace {

bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// Binary mode keeps the CR LF line ends, which the expected report texts contain.
std::string ReadFile(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

TAutoReportItem Report(uint8_t Period, uint8_t Output = aoFile, uint8_t Format = afCSV, std::string Target = {}) {
  return MakeReport(Output, Period, Format, std::move(Target));
}

// Wednesday 2024-06-12, 10:20:30; weeks start on Monday and months on the 1st; a US locale.
class AutoReportsTest : public ::testing::Test {
protected:
  // The context points at this fixture's database, so DB has to be open before a report is built
  // and must outlive the context's use.
  void SetUp() override {
    DB.Open();
    Context.DB = &DB;
    Context.Units = CurrentUnits();
    Context.Today = Wednesday;
  }
  // Returns a snapshot of the global VolumeUnit. A test that changes the unit must assign the
  // result to Context.Units again, or reports keep the old one.
  TUnitFormat CurrentUnits() {
    TUnitFormat U;
    U.VolumeUnit = VolumeUnit;
    U.Formats = Fixed.Formats();
    return U;
  }
  // The lock is held from opening the query to freeing it, because the parameters and the
  // execution belong to one shared statement. Parameters count from 1.
  void AddUsage(const std::string& User, int32_t Day, int Hour, int64_t In, int64_t Out) {
    TSQLiteLock L(DB);
    DB.OpenQuery("INSERT INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) VALUES (?, ?, ?, ?, ?, 0)");
    DB.SetParamAsString(1, User);
    DB.SetParamAsInt(2, Day);
    DB.SetParamAsInt(3, Hour);
    DB.SetParamAsInt64(4, In);
    DB.SetParamAsInt64(5, Out);
    DB.Exec();
    DB.FreeQuery();
  }
  // Attaches the traffic to the usage row with the highest ID, so AddUsage has to be called first,
  // and the most recently added row is the one that gets it.
  void AddAppUsage(const std::string& Image, int64_t In, int64_t Out) {
    TSQLiteLock L(DB);
    DB.ExecSQL("INSERT OR IGNORE INTO appname (IMAGE_NAME) VALUES (" + QuoteSQL(Image) + ")");
    DB.ExecSQL("INSERT INTO appusage (USAGE_ID, IMAGE_ID, DATA_IN, DATA_OUT) SELECT MAX(u.ID), n.ID, " +
               std::to_string(In) + ", " + std::to_string(Out) + " FROM usage u, appname n WHERE n.IMAGE_NAME = " +
               QuoteSQL(Image));
  }
  // The inner block destroys the writer before the stream is read, so that anything it still
  // writes at its end is part of the result.
  std::string CSV(const TAutoReportItem& Item, int32_t First, int32_t Last) {
    TMemoryStream S;
    {
      TCSVReportWriter W(S, Fixed.Formats());
      BuildAutoReport(W, Item, First, Last, Context);
    }
    return S.Data();
  }

  const int32_t Wednesday = EncodeDate(2024, 6, 12);
  TReportWorld World{TLocalTime{2024, 6, 12, 10, 20, 30, 0}};
  // Refers into World, so World has to stay declared before it: members are initialised in the
  // order of their declaration.
  TFixedLocale& Fixed = World.Fixed;
  TDiskDB DB{":memory:"};
  TAutoReportContext Context;
};

// The due date is the first day after the period that contains today. On Wednesday 12 June the
// weekly report covers Monday 3 to Sunday 9, and the next one is due on Monday 17.
TEST_F(AutoReportsTest, PeriodsAreTheLastCompleteOnesAndDueAfterTheCurrentOne) {
  struct Case {
    uint8_t Period;
    int32_t First, Last, Due;
  } Cases[] = {
      {0, EncodeDate(2024, 6, 11), EncodeDate(2024, 6, 11), EncodeDate(2024, 6, 13)},
      {1, EncodeDate(2024, 6, 3), EncodeDate(2024, 6, 9), EncodeDate(2024, 6, 17)},
      {2, EncodeDate(2024, 5, 1), EncodeDate(2024, 5, 31), EncodeDate(2024, 7, 1)},
  };
  for (const auto& C : Cases) {
    int32_t First = 0, Last = 0;
    GetReportPeriod(Report(C.Period), First, Last, Wednesday);
    EXPECT_EQ(First, C.First) << int(C.Period);
    EXPECT_EQ(Last, C.Last) << int(C.Period);
    EXPECT_EQ(GetDueDate(Report(C.Period), Wednesday), C.Due) << int(C.Period);
  }
  // A month that starts on the 31st starts on the last day of shorter months.
  MonthStartsOn = 31;
  int32_t First = 0, Last = 0;
  // February 2024 has 29 days, so its period starts on the 29th and is still running on 5 March.
  // The last complete period therefore goes from 31 January to 28 February.
  GetReportPeriod(Report(2), First, Last, EncodeDate(2024, 3, 5));
  EXPECT_EQ(First, EncodeDate(2024, 1, 31));
  EXPECT_EQ(Last, EncodeDate(2024, 2, 28));
}

TEST_F(AutoReportsTest, AWeeklyReportIsDueOncePerWeek) {
  TAutoReportItem R = Report(1);
  EXPECT_TRUE(IsReportDue(R, Wednesday));  // never run: due at once
  R.LastRun = EncodeDate(2024, 6, 10);     // this week's Monday
  EXPECT_FALSE(IsReportDue(R, Wednesday));
  EXPECT_FALSE(IsReportDue(R, EncodeDate(2024, 6, 16)));
  EXPECT_TRUE(IsReportDue(R, EncodeDate(2024, 6, 17)));
  // LastRun carries the time of day as a fraction, here 18:00, which must not change the answer
  // for that day.
  R.LastRun = EncodeDate(2024, 6, 10) + 0.75;  // the same calendar day
  EXPECT_FALSE(IsReportDue(R, Wednesday));
}

TEST_F(AutoReportsTest, MacrosTakeTheTimeOfTheRunInAnyLetterCase) {
  // Month, day, hour, minute and second have one digit each, so padded and unpadded macros give
  // different texts.
  const TLocalTime T{2024, 6, 2, 7, 5, 9, 0};  // a Sunday
  const TLocaleFormats F;
  // Minutes are written with n, as m means the month in either letter case. Unknown names such as
  // %yyy% and a lone percent sign stay in the text unchanged.
  struct Case {
    const char *Text, *Expanded;
  } Cases[] = {
      {"C:\\r\\%YYYY%-%MM%-%dd%.csv", "C:\\r\\2024-06-02.csv"},
      {"%y%|%yy%|%m%|%mmm%|%MMMM%", "24|24|6|Jun|June"},
      {"%d%|%ddd%|%dddd%", "2|Sun|Sunday"},
      {"%h%:%n%:%s% %hh%%nn%%ss%", "7:5:9 070509"},
      {"no macros 100%", "no macros 100%"},
      {"%x% %yyy% %%", "%x% %yyy% %%"},
      {"C:\\plain.csv", "C:\\plain.csv"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ExpandMacros(C.Text, T, F), C.Expanded) << C.Text;
}

// A file target has to be a full path that ends in a file name. Macros may still be in it, since
// they are expanded at the time of the run.
TEST_F(AutoReportsTest, TargetsMustBeAddressesOrFullPaths) {
  EXPECT_TRUE(IsReportTargetValid(aoEmail, "me@x.lan"));
  EXPECT_FALSE(IsReportTargetValid(aoEmail, "me"));
  EXPECT_FALSE(IsReportTargetValid(aoEmail, ""));
  EXPECT_FALSE(IsReportTargetValid(aoFile, ""));
  EXPECT_FALSE(IsReportTargetValid(aoFile, "report.csv"));
  EXPECT_FALSE(IsReportTargetValid(aoFile, "reports\\%yyyy%.csv"));
#ifdef _WIN32
  EXPECT_TRUE(IsReportTargetValid(aoFile, "C:\\reports\\%yyyy%.csv"));
  EXPECT_TRUE(IsReportTargetValid(aoFile, "\\\\server\\share\\r.csv"));
  // A drive letter without a backslash is relative to the current folder of that drive, so it is
  // refused like a bare file name.
  EXPECT_FALSE(IsReportTargetValid(aoFile, "C:report.csv"));
  EXPECT_FALSE(IsReportTargetValid(aoFile, "C:\\reports\\"));
#else
  EXPECT_TRUE(IsReportTargetValid(aoFile, "/srv/reports/%yyyy%.csv"));
  EXPECT_FALSE(IsReportTargetValid(aoFile, "/srv/reports/"));
#endif
}

TEST_F(AutoReportsTest, TheTargetHintFollowsOutputAndFormat) {
  EXPECT_EQ(ReportTargetHint(aoEmail, afCSV, "C:\\Docs"), "someone@example.com");
  EXPECT_EQ(ReportTargetHint(aoFile, afCSV, "C:\\Docs"), "C:\\Docs\\example.csv");
  // A folder that already ends in a backslash must not get a second one.
  EXPECT_EQ(ReportTargetHint(aoFile, afHTML, "C:\\Docs\\"), "C:\\Docs\\example.html");
}

TEST_F(AutoReportsTest, ADailyReportListsUsersWithTotalsAndTheMonth) {
  VolumeUnit = 4;  // bytes
  Context.Units = CurrentUnits();
  const int32_t Yesterday = Wednesday - 1;
  AddUsage("bob", Yesterday, 10, 1000, 100);
  AddUsage("bob", Yesterday, 11, 2000, 200);
  AddUsage("alice", Yesterday, 12, 5, 7);
  AddUsage("alice", Wednesday, 12, 1, 1);  // outside the period
  AddUsage("alice", EncodeDate(2024, 6, 1), 12, 40000, 4);  // the same month
  // The month line covers June so far, including today and the 1st, although the report itself
  // covers yesterday: 3005 + 1 + 40000 = 43006 received and 307 + 1 + 4 = 312 sent. Users come by
  // name, not in the order they were added.
  const std::string Text = CSV(Report(0), Yesterday, Yesterday);
  EXPECT_EQ(Text,
            "6/11/2024\r\n"
            "\"User name\",\"Date\",\"Received\",\"Sent\",\"Total\"\r\n"
            "alice,6/11/2024,5,7,12\r\n"
            "bob,6/11/2024,3000,300,3300\r\n"
            ",,3005,307,3312\r\n"
            "\"This month\",\"June 2024\",43006,312,43318\r\n");
}

TEST_F(AutoReportsTest, AnEmptyPeriodStillHasItsTotalsAndAWeekHasTwoDates) {
  VolumeUnit = 4;
  Context.Units = CurrentUnits();
  const std::string Daily = CSV(Report(0), Wednesday - 1, Wednesday - 1);
  EXPECT_EQ(Daily,
            "6/11/2024\r\n"
            "\"User name\",\"Date\",\"Received\",\"Sent\",\"Total\"\r\n"
            ",,0,0,0\r\n"
            "\"This month\",\"June 2024\",0,0,0\r\n");
  const std::string Weekly = CSV(Report(1), EncodeDate(2024, 6, 3), EncodeDate(2024, 6, 9));
  // Searching backwards from position 0 can match only at the start of the text, so this is a test
  // for a prefix.
  EXPECT_TRUE(Weekly.rfind("6/3/2024-6/9/2024\r\n", 0) == 0) << Weekly;
  // The line for the month belongs to the daily report; a weekly one ends without it.
  EXPECT_FALSE(Contains(Weekly, "This month"));
  // Other units write volume texts.
  VolumeUnit = 0;
  Context.Units = CurrentUnits();
  AddUsage("bob", Wednesday - 1, 10, 3 * 1024 * 1024, 0);
  EXPECT_TRUE(Contains(CSV(Report(0), Wednesday - 1, Wednesday - 1), "3.00 MB")) ;
}

TEST_F(AutoReportsTest, HtmlListsApplicationsWhenLocalTrafficIsIgnored) {
  VolumeUnit = 4;
  Context.Units = CurrentUnits();
  const int32_t Yesterday = Wednesday - 1;
  AddUsage("bob", Yesterday, 10, 1000, 100);
  AddAppUsage("C:\\apps\\browser.exe", 600, 60);
  AddAppUsage("C:\\apps\\mail.exe", 400, 40);
  // An empty description stands for a program that has none.
  Context.AppDescription = [](const std::string& Image) {
    return Image == "C:\\apps\\browser.exe" ? std::string("Web Browser") : std::string();
  };
  // Reads Context anew on each call, so the flags changed between the calls below take effect.
  auto Html = [&] {
    TMemoryStream S;
    {
      THTMLReportWriter W(S, Fixed.Formats());
      BuildAutoReport(W, Report(0, aoFile, afHTML), Yesterday, Yesterday, Context);
    }
    return S.Data();
  };
  EXPECT_FALSE(Contains(Html(), "Application"));
  // Applications are listed only with this flag on; the same data gave no such list just before.
  Context.IgnoreLAN = true;
  const std::string Text = Html();
  ASSERT_TRUE(Contains(Text, "Application"));
  // Biggest first; a program without a description by its file name.
  EXPECT_LT(Text.find("Web Browser"), Text.find("C:\\apps\\mail.exe"));
  EXPECT_EQ(Text.find("<table"), Text.rfind("<table"));  // one table for both lists
  Context.ShowFileNamesForApps = true;
  EXPECT_TRUE(Contains(Html(), "C:\\apps\\browser.exe"));
}

TEST_F(AutoReportsTest, AFileReportReplacesItsFileAndABadPathFails) {
  TTempFolder Folder;
  const std::string Target = Folder.File("usage-%yyyy%%mm%%dd%.csv");
  const std::string Written = Folder.File("usage-20240612.csv");
  std::ofstream(Written) << "old content that is longer than the report";
  std::string Error;
  EXPECT_TRUE(RunAutoReport(Report(1, aoFile, afCSV, Target), Context, &Error)) << Error;
  const std::string Text = ReadFile(Written);
  EXPECT_TRUE(Text.rfind("6/3/2024-6/9/2024\r\n", 0) == 0) << Text;

  struct Case {
    std::string Target, Why;
  } Bad[] = {{"usage.csv", "relative"}, {Folder.File("missing/usage.csv"), "no folder"}, {Folder.Path().string(), "a folder"}};
  for (const auto& C : Bad) {
    Error.clear();
    EXPECT_FALSE(RunAutoReport(Report(0, aoFile, afCSV, C.Target), Context, &Error)) << C.Why;
    EXPECT_FALSE(Error.empty()) << C.Why;
  }
  Context.DB = nullptr;
  EXPECT_FALSE(RunAutoReport(Report(0, aoFile, afCSV, Folder.File("x.csv")), Context, &Error));
  EXPECT_EQ(Error, "The usage database is not open");
}

#ifndef _WIN32
TEST_F(AutoReportsTest, AFailedWriteKeepsTheEarlierReport) {
  TTempFolder Folder;
  const std::string Target = Folder.File("usage.csv");
  std::ofstream(Target) << "earlier";
  // A disk that fills up during the write: no file may grow past a few bytes for the run.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit Old{};
  getrlimit(RLIMIT_FSIZE, &Old);
  rlimit Small = Old;
  Small.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &Small);
  std::string Error;
  const bool Ok = RunAutoReport(Report(1, aoFile, afCSV, Target), Context, &Error);
  setrlimit(RLIMIT_FSIZE, &Old);
  EXPECT_FALSE(Ok);
  EXPECT_NE(Error.find("Cannot write to file"), std::string::npos) << Error;
  EXPECT_EQ(ReadFile(Target), "earlier");
  EXPECT_FALSE(std::filesystem::exists(Target + ".tmp"));
}
#endif

TEST_F(AutoReportsTest, TheSchedulerRunsEachDueReportOnceAndRecordsSuccess) {
  // The scheduler needs a GUI thread to hand its results to; this test plays that part and gives
  // it up at the end.
  GuiCallQueue().SetGuiThread(std::this_thread::get_id());
  int Saves = 0;
  SetSettingsSaver([&] { ++Saves; });
  TAutoReportItem Weekly = Report(1), Failing = Report(0), Done = Report(2);
  // The 1st is the first day of the current month, so this monthly report counts as done and two
  // of the three are due.
  Done.LastRun = EncodeDate(2024, 6, 1);
  AutoReportList = {Weekly, Failing, Done};
  // Runs is counted before the wait and Release opens it. Both are atomic because the callback
  // runs on other threads: were it called on this one, it would wait forever for a flag set
  // further down.
  std::atomic<int> Runs{0};
  std::atomic<bool> Release{false};
  std::vector<TGuid> Ran;
  std::mutex RanLock;
  {
    // The enclosing block destroys the scheduler before the saver and the GUI thread are reset, so
    // no run can outlast them.
    TAutoReportScheduler S(
        [&](const TAutoReportItem& I, const TAutoReportContext&) {
          ++Runs;
          while (!Release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          std::lock_guard<std::mutex> G(RanLock);
          Ran.push_back(I.ID);
          // The copies in the list keep their IDs, so this makes the weekly run succeed and the
          // daily one fail.
          return I.ID == Weekly.ID;
        },
        [&] { return Context; });
    S.RunAsyncIfDue();
    EXPECT_EQ(S.RunningCount(), 2u);
    S.RunAsyncIfDue();  // still running: not started again
    EXPECT_EQ(S.RunningCount(), 2u);
    // The page changes a running report: the run keeps its own copy.
    AutoReportList[0].Target = "changed";
    Release = true;
    // LastRun is read only after this wait, when both results have been recorded.
    S.WaitForAll();
    EXPECT_EQ(Runs, 2);
    // The stored date is the start of the current period, not Wednesday the 12th. The changed
    // Target did not keep the result from reaching its list item.
    EXPECT_EQ(AutoReportList[0].LastRun, EncodeDate(2024, 6, 10));  // this week's first day
    EXPECT_EQ(AutoReportList[1].LastRun, 0);                        // failed: tried again next time
    EXPECT_EQ(Saves, 1);
    // Release is still true, so this round does not block. The weekly report now has its date and
    // stays out.
    S.RunAsyncIfDue();
    S.WaitForAll();
    EXPECT_EQ(Runs, 3);  // only the failed one again
  }
  SetSettingsSaver(nullptr);
  GuiCallQueue().SetGuiThread(std::thread::id());
}

// The program ends while a report's mail waits for a server that never answers: the end goes on at
// once, the run is left to end alone, and the report is not taken for sent.
TEST_F(AutoReportsTest, TheEndLeavesARunWhoseMailServerNeverAnswers) {
  GuiCallQueue().SetGuiThread(std::this_thread::get_id());
  int Saves = 0;
  SetSettingsSaver([&] { ++Saves; });
  TSocket Server(TSocket::skTcp);
  Server.Bind({0x0100007F, 0});  // 127.0.0.1
  Server.Listen(1);
  Context.Account = {"127.0.0.1:" + std::to_string(Server.LocalAddress().Port), "", "", "", ecRegular};
  AutoReportList = {Report(0, aoEmail, afCSV, "boss@x.lan")};
  auto S = std::make_unique<TAutoReportScheduler>(nullptr, [&] { return Context; });
  S->RunAsyncIfDue();
  TSocket Held = Server.Accept(10000);
  ASSERT_TRUE(Held.Valid());
  S.reset();
  // The run still waits for the greeting: its connection is open.
  EXPECT_FALSE(Held.WaitReadable(0));
  Held = TSocket();
  EXPECT_TRUE(WaitForAbandonedThreads(10000));
  GuiCallQueue().Process();
  EXPECT_EQ(AutoReportList[0].LastRun, 0);
  EXPECT_EQ(Saves, 0);
  SetSettingsSaver(nullptr);
  GuiCallQueue().SetGuiThread(std::thread::id());
}

// Mail to the SMTP servers of smtp/run_with_peer.sh.
class SmtpPeerAutoReport : public AutoReportsTest {
protected:
  // The base SetUp comes first because it prepares the context that receives the account. Without
  // the servers the account stays empty.
  void SetUp() override {
    AutoReportsTest::SetUp();
    if (TSmtpPeer::Running()) Context.Account = {TSmtpPeer::Server("plain"), "", "mailer", "s3cret", ecRegular};
  }
  // The message the peers received for one run, or an empty one.
  TPeerMail Run(const TAutoReportItem& Item, bool& Ok) {
    // The count before the run tells a new message from one left by an earlier run. If it has not
    // grown, the result is an empty mail and not the previous one.
    const int Before = TSmtpPeer::Count();
    Ok = RunAutoReport(Item, Context);
    return TSmtpPeer::Count() > Before ? TSmtpPeer::Mail(TSmtpPeer::Count()) : TPeerMail{};
  }
};

TEST_F(SmtpPeerAutoReport, CsvIsAnAttachedFileAndHtmlTheMessagesRendering) {
  SKIP_WITHOUT_SMTP_PEER();
  bool Ok = false;
  // The format decides the structure: CSV travels as an attachment in multipart/mixed, while HTML
  // is a second rendering beside the plain text in multipart/alternative.
  TPeerMail M = Run(Report(0, aoEmail, afCSV, "boss@x.lan"), Ok);
  EXPECT_TRUE(Ok);
  EXPECT_EQ(M.To, std::vector<std::string>{"boss@x.lan"});
  EXPECT_TRUE(Contains(M.Data, "multipart/mixed")) << M.Data;
  EXPECT_TRUE(Contains(M.Data, "Trafnix.csv"));
  EXPECT_TRUE(Contains(M.Data, "text/csv"));

  M = Run(Report(1, aoEmail, afHTML, "boss@x.lan"), Ok);
  EXPECT_TRUE(Ok);
  EXPECT_TRUE(Contains(M.Data, "multipart/alternative")) << M.Data;
  EXPECT_TRUE(Contains(M.Data, "text/plain"));
  EXPECT_TRUE(Contains(M.Data, "text/html"));
}

TEST_F(SmtpPeerAutoReport, ARefusedLoginOrRecipientFailsTheRun) {
  SKIP_WITHOUT_SMTP_PEER();
  // Starts as true so that the run itself has to report the failure.
  bool Ok = true;
  Context.Account.Password = "wrong";
  EXPECT_EQ(Run(Report(0, aoEmail, afCSV, "boss@x.lan"), Ok).Kind, "");
  EXPECT_FALSE(Ok);
  // With the login valid again, the second failure can come only from the refused recipient.
  Context.Account.Password = "s3cret";
  Run(Report(0, aoEmail, afCSV, "refused@x.lan"), Ok);
  EXPECT_FALSE(Ok);
}

}  // namespace
