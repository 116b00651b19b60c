// The Reports settings page in a plain form, driven through its controls.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../common/SilentPeer.h"
#include "../../common/TempFolder.h"
#include "../../ui/win32/PageHostForm.h"
#include "../ReportWorld.h"
#include "common/DateTime.h"
#include "common/win32/Wide.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "engine/SettingsLists.h"
#include "platform/FakeClock.h"
#include "stats/win32/ReportsPage.h"
#include "ui/win32/Application.h"

namespace {

// Asks the window itself, so a control whose parent is disabled still counts as enabled here.
bool Enabled(const TControl& C) { return IsWindowEnabled(C.Handle()) != FALSE; }

// Wednesday 2024-06-12 with weeks from Monday, a US locale.
class ReportsPageWin32 : public ::testing::Test {
protected:
  // An exception that reaches the application's OnException becomes a failure of the running test.
  void SetUp() override {
    Application().Initialize();
    Application().OnException = [](const std::string& M) { ADD_FAILURE() << M; };
    DB.Open();
    // The tests address these two by index: 0 is the weekly e-mail report, 1 the monthly file
    // report.
    AutoReportList = {MakeReport(aoEmail, 1, afCSV, "boss@x.lan", EncodeDate(2024, 6, 10)),
                      MakeReport(aoFile, 2, afHTML, Folder.File("month-%mm%.htm"))};
  }
  void TearDown() override {
    Application().OnException = nullptr;
  }
  // Call this before the page is used: it records each message in Shown in place of a box and
  // expects mtInformation, for a failed run too. Both handlers capture the fixture, so the page
  // must not outlive it.
  void Open(TReportsPage& P) {
    P.OnMessage = [this](const std::string& T, TMsgDlgType Type) {
      Shown.push_back(T);
      EXPECT_EQ(Type, mtInformation);
    };
    P.TestContext = [this] {
      TAutoReportContext C;
      C.DB = &DB;
      C.Units.Formats = Fixed.Formats();
      // A fixed day makes results predictable: %mm% in a file name becomes 06.
      C.Today = EncodeDate(2024, 6, 12);
      return C;
    };
  }
  std::vector<std::string> Row(TReportsPage& P, int I) {
    std::vector<std::string> R;
    for (int C = 0; C < 5; ++C) R.push_back(P.lvReports.ItemText(I, C));
    return R;
  }

  // World has to stay above Fixed, which is bound to one of its members; members are initialised
  // in the order they are declared.
  TReportWorld World{TLocalTime{2024, 6, 12, 9, 0, 0, 0}};
  TFixedLocale& Fixed = World.Fixed;
  TDiskDB DB{":memory:"};
  TTempFolder Folder;
  TPageHostForm Host;
  std::vector<std::string> Shown;
  int Changes = 0;
};

TEST_F(ReportsPageWin32, ListsTheReportsAndCopiesTheSelectedOneIntoTheEditor) {
  TReportsPage P(Host.PageParent(), [&] { ++Changes; });
  Open(P);
  ASSERT_EQ(P.lvReports.ItemCount(), 2);
  // The last column follows from the frequency: after Wednesday 6/12 the next week starts on
  // Monday 6/17, and the next month on 7/1.
  EXPECT_EQ(Row(P, 0), (std::vector<std::string>{"E-mail", "boss@x.lan", "Weekly", "CSV", "6/17/2024"}));
  EXPECT_EQ(Row(P, 1), (std::vector<std::string>{"File", Folder.File("month-%mm%.htm"), "Monthly", "HTML", "7/1/2024"}));
  EXPECT_FALSE(Enabled(P.btnDeleteReport));
  EXPECT_FALSE(Enabled(P.btnTestReport));
  EXPECT_FALSE(Enabled(P.btnAddReport));  // no target yet

  P.lvReports.SetSelectedIndex(1);
  EXPECT_EQ(P.cmbReportOutput.ItemIndex(), aoFile);
  EXPECT_EQ(P.leReportTarget.Text(), Folder.File("month-%mm%.htm"));
  EXPECT_EQ(P.cmbReportFreq.ItemIndex(), 2);
  EXPECT_EQ(P.cmbReportFormat.ItemIndex(), afHTML);
  EXPECT_EQ(P.lblReportTarget.Text(), "File");
  EXPECT_TRUE(Enabled(P.btnDeleteReport));
  EXPECT_TRUE(Enabled(P.btnTestReport));
  EXPECT_TRUE(Enabled(P.btnEditReport));

  P.cmbReportOutput.SetItemIndex(aoEmail);
  // Called by hand because a Win32 combo box sends CBN_SELCHANGE for a user's choice, not for an
  // index set from code.
  P.cmbReportOutputChange();
  EXPECT_EQ(P.lblReportTarget.Text(), "E-mail");
  Host.KeepOnScreen();
}

TEST_F(ReportsPageWin32, AddUpdateAndDeleteChangeTheListAtOnce) {
  TReportsPage P(Host.PageParent(), [&] { ++Changes; });
  Open(P);
  struct Case {
    uint8_t Output;
    const char* Target;
    bool Valid;
  } Cases[] = {{aoEmail, "", false}, {aoEmail, "boss", false}, {aoEmail, "a@b.lan", true},
               {aoFile, "report.csv", false}, {aoFile, "C:\\r\\%yyyy%.csv", true}};
  // The order of the cases matters: the last one stays in the editor and is what AddReport stores
  // below.
  for (const auto& C : Cases) {
    P.cmbReportOutput.SetItemIndex(C.Output);
    P.leReportTarget.SetText(C.Target);
    P.UpdateActions();
    EXPECT_EQ(Enabled(P.btnAddReport), C.Valid) << C.Target;
  }
  P.cmbReportFreq.SetItemIndex(0);
  P.AddReport();
  ASSERT_EQ(CopySetting(AutoReportList).size(), 3u);
  const TAutoReportItem Added = CopySetting(AutoReportList)[2];
  EXPECT_EQ(Added.Target, "C:\\r\\%yyyy%.csv");
  EXPECT_EQ(Added.Output, aoFile);
  EXPECT_EQ(Added.LastRun, 0);
  EXPECT_FALSE(Added.ID == AutoReportList[0].ID);
  EXPECT_EQ(P.lvReports.ItemCount(), 3);
  EXPECT_EQ(Changes, 1);

  // Update keeps the identity and the last run.
  const TAutoReportItem First = CopySetting(AutoReportList)[0];
  // Select first, edit after: selecting a row copies its report into the editor and would
  // overwrite the new texts.
  P.lvReports.SetSelectedIndex(0);
  P.leReportTarget.SetText("team@x.lan");
  P.cmbReportFormat.SetItemIndex(afHTML);
  P.UpdateReport();
  const TAutoReportItem Updated = CopySetting(AutoReportList)[0];
  EXPECT_TRUE(Updated.ID == First.ID);
  EXPECT_EQ(Updated.LastRun, First.LastRun);
  EXPECT_EQ(Updated.Target, "team@x.lan");
  EXPECT_EQ(Updated.Format, afHTML);
  EXPECT_EQ(P.lvReports.ItemText(0, 1), "team@x.lan");

  // Row 1 is the middle of three, so the added report moves up from index 2 to index 1.
  P.lvReports.SetSelectedIndex(1);
  P.DeleteReport();
  const auto Left = CopySetting(AutoReportList);
  ASSERT_EQ(Left.size(), 2u);
  EXPECT_TRUE(Left[1].ID == Added.ID);
  EXPECT_EQ(P.lvReports.ItemCount(), 2);
}

TEST_F(ReportsPageWin32, TestRunsTheSelectedReportAndSaysHowItWent) {
  TReportsPage P(Host.PageParent(), nullptr);
  Open(P);
  P.lvReports.SetSelectedIndex(1);
  P.TestReport();
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0], "The report has been run");
  EXPECT_TRUE(std::filesystem::exists(Folder.File("month-06.htm")));
  EXPECT_EQ(CopySetting(AutoReportList)[1].LastRun, 0);  // a test is no scheduled run

  {
    // The block releases the lock before TestReport runs, since a std::mutex must not be locked
    // again by the thread that holds it.
    std::lock_guard<std::mutex> G(SettingsLock);
    AutoReportList[1].Target = Folder.File("missing\\month.htm");
  }
  P.TestReport();
  ASSERT_EQ(Shown.size(), 2u);
  // rfind with position 0 tests for a prefix; the size check after it wants some detail behind the
  // fixed text.
  EXPECT_EQ(Shown[1].rfind("Error running this report\r\n", 0), 0u) << Shown[1];
  EXPECT_GT(Shown[1].size(), std::string("Error running this report\r\n").size());
}

// While Test waits on a mail server that never answers, the program goes on (the tray, the graph,
// the tick) and the settings window is disabled; a server that then drops the line is an error.
std::function<void()> WhileTesting;
// A timer procedure is a plain function pointer and cannot carry captures, so it goes through the
// global WhileTesting; when that is empty, a tick does nothing.
void CALLBACK TestingTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (WhileTesting) WhileTesting();
}

TEST_F(ReportsPageWin32, TestWaitsForTheMailServerApartFromTheWindow) {
  TReportsPage P(Host.PageParent(), nullptr);
  Open(P);
  auto Peer = std::make_unique<TSilentPeer>();
  const std::string Server = "127.0.0.1:" + std::to_string(Peer->Port());
  // Base is a copy of the context function taken before the assignment, so the new one wraps it
  // instead of calling itself.
  P.TestContext = [Base = P.TestContext, Server] {
    TAutoReportContext C = Base();
    C.Account = {Server, "", "", "", 0};
    return C;
  };
  P.lvReports.SetSelectedIndex(0);  // the e-mail report
  bool SawWait = false, WindowDisabled = false;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Runs on each timer tick. Until the peer has a connection it returns, for 20 seconds at most;
  // then it notes what it sees and drops the peer, which ends the wait. Later ticks find Peer null
  // and leave the results alone.
  WhileTesting = [&] {
    if (!Peer) return;
    const bool Waiting = Peer->Connected();
    if (!Waiting && std::chrono::steady_clock::now() < Deadline) return;
    SawWait = Waiting;
    WindowDisabled = !IsWindowEnabled(GetAncestor(P.Page.Handle(), GA_ROOT));
    Peer.reset();  // the waiting connection is reset
  };
  // With no window, the ticks come through this thread's message loop, so SawWait can become true
  // only if TestReport keeps dispatching messages while it waits.
  const UINT_PTR Timer = SetTimer(nullptr, 0, 20, TestingTimer);
  P.TestReport();
  KillTimer(nullptr, Timer);
  // The function refers to locals of this test and must be cleared before they go.
  WhileTesting = nullptr;
  EXPECT_TRUE(SawWait) << "the program did not go on while the mail server was waited for";
  EXPECT_TRUE(WindowDisabled);
  EXPECT_TRUE(IsWindowEnabled(GetAncestor(P.Page.Handle(), GA_ROOT)));
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_EQ(Shown[0].rfind("Error running this report", 0), 0u) << Shown[0];
}

}  // namespace
