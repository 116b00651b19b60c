#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "../../ui/win32/MessagePump.h"
#include "../StatsDBFixture.h"
#include "common/Language.h"
#include "engine/Shared.h"
#include "engine/SharedRoutines.h"
#include "stats/UsageExport.h"
#include "stats/win32/AtGlancePage.h"
#include "stats/win32/DialupSessionsPage.h"
#include "stats/win32/HourlyRatesPage.h"
#include "stats/win32/ResetInitForm.h"
#include "stats/win32/UsageCommands.h"

namespace {

// The statistics window's page area: a plain window the page fills.
class TPageHost {
public:
  // A page must be declared after its host: locals are destroyed in reverse order, so the page
  // goes while its parent window still exists.
  explicit TPageHost(const wchar_t* Caption)
      : FFrame(CreateWindowExW(0, L"STATIC", Caption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 640, 420, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr)) {
    RECT R;
    // The 640 by 420 above include the caption and borders; the page gets the client area that
    // remains.
    GetClientRect(FFrame, &R);
    FPage = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, R.right, R.bottom, FFrame,
                            nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  // Destroying the frame destroys its child FPage as well, so FPage needs no call of its own.
  ~TPageHost() { DestroyWindow(FFrame); }
  HWND Handle() const { return FPage; }
  // With TRAFNIX_SCREENSHOT_DIR set, the window stays up a while for a screenshot of the display.
  void KeepOnScreen() {
    if (!std::getenv("TRAFNIX_SCREENSHOT_DIR")) return;
    ShowWindow(FFrame, SW_SHOW);
    // The condition never becomes true, so the pump runs for its full time and the window keeps
    // painting meanwhile.
    PumpUntil([] { return false; }, 4000);
  }

private:
  HWND FFrame, FPage;
};

// A notice from a list view as its parent gets it.
LRESULT NotifyParent(HWND List, NMHDR& Header) {
  Header.hwndFrom = List;
  Header.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(List));
  // Header has to be the first member of whatever structure the notice uses, because the receiver
  // casts this pointer back to the larger type, such as NMLISTVIEW or NMLVCUSTOMDRAW. The result
  // is the parent's own answer, which the custom draw check needs.
  return SendMessageW(GetParent(List), WM_NOTIFY, Header.idFrom, reinterpret_cast<LPARAM>(&Header));
}

void ClickColumn(HWND List, int Column) {
  NMLISTVIEW N{};
  N.hdr.code = LVN_COLUMNCLICK;
  N.iSubItem = Column;
  NotifyParent(List, N.hdr);
}

// Takes the captions from the model in row order, so a comparison checks the sorting and the place
// of the total rows too.
std::vector<std::string> Captions(const TListView& L) {
  std::vector<std::string> C;
  for (const auto& I : L.Model().Items) C.push_back(I.Caption);
  return C;
}

// A list's export rows, made apart from the window, hold what the list shows, in both units.
template <class TPage> void ExpectExportRowsAsShown(TPage& Page) {
  const auto Lines = [](const TListViewModel& M) {
    std::vector<std::string> L{"|"};
    for (const std::string& C : M.Columns) L[0] += C + "|";
    for (const TListItemModel& I : M.Items) {
      L.push_back(I.Caption);
      for (const std::string& T : I.SubItems) L.back() += "|" + T;
    }
    return L;
  };
  for (const bool Raw : {false, true}) {
    Page.SetRawNumbers(Raw);
    EXPECT_EQ(Lines(Page.ExportRows()(Raw)), Lines(Page.ListView().Model())) << Raw;
  }
  Page.SetRawNumbers(false);
}

// A page's rows are read on a worker; they arrive through the call queue.
template <class TPage> void RefreshAndWait(TPage& Page) {
  Page.Refresh();
  ASSERT_TRUE(PumpUntil([&] { return !Page.Loading(); }, 20000));
}

// Puts the fixture's database where the pages look for it. DB stays empty between helper calls,
// and each helper swaps the two pointers, runs the base method and swaps back. DiskDB is empty
// during that call, so no page may refresh inside it.
class StatsPagesTest : public StatsDBTest {
protected:
  void SetUp() override {
    StatsDBTest::SetUp();
    DiskDB = std::move(DB);
    DB.reset();
  }
  void TearDown() override {
    DiskDB.reset();
    // The sort states are globals that column clicks change; without this, one test's order would
    // carry over into the next page.
    DialupSortState = HourlySortState = 0;
    DialupLoggingAvailable = false;
    StatsDBTest::TearDown();
  }
  TDiskDB& Data() { return *DiskDB; }
  void Put(const std::string& User, int32_t Day, int Hour, int64_t In, int64_t Out) {
    DB.swap(DiskDB);
    Usage(User, Day, Hour, In, Out);
    DB.swap(DiskDB);
  }
  void Log(const std::string& Conn, const std::string& Since, int Duration, int64_t In, int64_t Out) {
    DB.swap(DiskDB);
    Session(Conn, Since, Duration, In, Out);
    DB.swap(DiskDB);
  }
  std::string UsageRows() {
    DB.swap(DiskDB);
    std::string R = Rows();
    DB.swap(DiskDB);
    return R;
  }
};

TEST_F(StatsPagesTest, TheListsFollowTheGridLinesSetting) {
  TPageHost Host(L"Grid");
  for (const bool On : {true, false}) {
    EnableGridLines = On;
    TAtGlancePage Glance(Host.Handle());
    TDialupSessionsPage Dialup(Host.Handle());
    THourlyRatesPage Hourly(Host.Handle());
    for (const HWND List : {Glance.ListView().Handle(), Dialup.ListView().Handle(), Hourly.ListView().Handle()}) {
      const auto Style = SendMessageW(List, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
      EXPECT_EQ((Style & LVS_EX_GRIDLINES) != 0, On);
    }
  }
  EnableGridLines = true;
}

TEST_F(StatsPagesTest, AtAGlanceShowsGroupsSortsOnColumnClicksAndDrawsTotalsBold) {
  ShowPeakHrFeatures = true;
  ShowDialupFeatures = false;
  Put("bob", Friday, 10, 500, 0);
  Put("alice", Friday, 10, 100, 0);
  TPageHost Host(L"At a Glance");
  TAtGlancePage Page(Host.Handle());
  RefreshAndWait(Page);
  const HWND List = Page.ListView().Handle();
  EXPECT_EQ(Captions(Page.ListView()), (std::vector<std::string>{"alice", "bob", "Total", "alice", "bob", "Total",
                                                                "Total"}));
  ClickColumn(List, 1);  // today, ascending: the total after the values
  ClickColumn(List, 1);  // descending
  EXPECT_EQ(Page.SortTag(), -2);
  EXPECT_EQ(Captions(Page.ListView())[0], "Total");
  EXPECT_EQ(Captions(Page.ListView())[1], "bob");

  // The total row is drawn in bold, the others not.
  HDC DC = CreateCompatibleDC(nullptr);
  auto DrawCell = [&](int Row) {
    NMLVCUSTOMDRAW D{};
    D.nmcd.hdr.code = NM_CUSTOMDRAW;
    D.nmcd.dwDrawStage = CDDS_ITEMPREPAINT | CDDS_SUBITEM;
    D.nmcd.dwItemSpec = static_cast<DWORD_PTR>(Row);
    D.nmcd.hdc = DC;
    D.iSubItem = 1;
    EXPECT_EQ(NotifyParent(List, D.nmcd.hdr), CDRF_NEWFONT);
    LOGFONTW F{};
    GetObjectW(GetCurrentObject(DC, OBJ_FONT), sizeof F, &F);
    return F.lfWeight;
  };
  EXPECT_EQ(DrawCell(0), FW_BOLD);
  EXPECT_LT(DrawCell(1), FW_BOLD);
  DeleteDC(DC);
  Host.KeepOnScreen();
}

TEST_F(StatsPagesTest, DialupPageFiltersByConnectionAndReadsItsVirtualRows) {
  DialupLoggingAvailable = true;
  DescendingOrderInReports = false;
  Log("Work", "2024-03-14 08:00:00", 600, 2048, 1024);
  Log("Home", "2024-03-14 20:00:00", 3600, 4096, 512);
  TPageHost Host(L"Dial-up Sessions");
  TDialupSessionsPage Page(Host.Handle());
  const auto Arrived = [&] { return PumpUntil([&] { return !Page.Loading(); }, 20000); };
  ASSERT_TRUE(Arrived());
  EXPECT_EQ(Page.ConnectionFilter().Count(), 3);
  EXPECT_EQ(Captions(Page.ListView()), (std::vector<std::string>{"Work", "Home", "Total"}));
  EXPECT_TRUE(Page.ListView().Enabled());
  // Choosing a connection reloads the list.
  Page.ConnectionFilter().SetItemIndex(2);
  SendMessageW(GetParent(Page.ConnectionFilter().Handle()), WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(Page.ConnectionFilter().Handle()));
  ASSERT_TRUE(Arrived());
  EXPECT_EQ(Captions(Page.ListView()), (std::vector<std::string>{Page.ConnectionFilter().Item(2), "Total"}));
  Page.ConnectionFilter().SetItemIndex(0);
  RefreshAndWait(Page);
  ClickColumn(Page.ListView().Handle(), 3);  // received, ascending
  EXPECT_EQ(Captions(Page.ListView()), (std::vector<std::string>{"Work", "Home", "Total"}));
  ClickColumn(Page.ListView().Handle(), 3);
  EXPECT_EQ(Captions(Page.ListView()), (std::vector<std::string>{"Home", "Work", "Total"}));
  ExpectExportRowsAsShown(Page);
  Page.SetRawNumbers(true);
  EXPECT_EQ(Page.ListView().Model().Items[0].SubItems[2], "4096");
  Page.SetRawNumbers(false);
  Host.KeepOnScreen();
}

TEST_F(StatsPagesTest, HourlyPageLoadsTheGraphAndScrollsItToTheSelectedDay) {
  DescendingOrderInReports = true;
  for (int D : {0, 1, 3}) Put("alice", Friday - D, 9 + D, 36000 * (D + 1), 3600);
  Put("bob", Friday, 12, 7200, 0);
  TPageHost Host(L"Hourly Rates");
  THourlyRatesPage Page(Host.Handle());
  // A worker reads the rows; the page fills when they arrive.
  const auto Refresh = [&](bool On, const char* User) {
    Page.Refresh(On, User);
    ASSERT_TRUE(PumpUntil([&] { return !Page.Loading(); }, 20000));
  };
  Refresh(false, "");
  EXPECT_EQ(Page.ListView().ItemCount(), 5);
  EXPECT_EQ(Page.HourlyChart().SampleCount(), 72);
  EXPECT_EQ(Page.DayAxis().AxisDays(), (std::vector<int32_t>{Friday, Friday - 1, Friday - 3}));
  // The third distinct day from the top.
  LVITEMW Item{};
  Item.stateMask = Item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(Page.ListView().Handle(), LVM_SETITEMSTATE, 3, reinterpret_cast<LPARAM>(&Item));
  EXPECT_EQ(Page.DayAxis().FirstIndex(), 2);
  EXPECT_EQ(Page.HourlyChart().HistoryOffset(), 48);
  // Dragging the splitter up 30 pixels gives the graph 30 more.
  auto ChartHeight = [&] {
    RECT R;
    GetWindowRect(Page.ChartPanel(), &R);
    return R.bottom - R.top;
  };
  const int Before = ChartHeight();
  const HWND Bar = Page.Splitter().Handle();
  SendMessageW(Bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 1));
  SendMessageW(Bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, static_cast<WORD>(-29)));
  SendMessageW(Bar, WM_LBUTTONUP, 0, MAKELPARAM(5, static_cast<WORD>(-29)));
  EXPECT_EQ(ChartHeight(), Before + 30);
  // The user filter narrows the list.
  Refresh(true, "bob");
  EXPECT_EQ(Captions(Page.ListView()).size(), 2u);
  // A read that a later refresh replaced is dropped, whenever it ends.
  Page.Refresh(true, "bob");
  Refresh(false, "");
  PumpUntil([] { return false; }, 300);
  EXPECT_EQ(Page.ListView().ItemCount(), 5);
  SendMessageW(Page.ListView().Handle(), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&Item));
  EXPECT_EQ(Page.HourlyChart().HistoryOffset(), 0);
  Host.KeepOnScreen();
  // A page that goes while its rows are read takes no answer.
  auto Gone = std::make_unique<THourlyRatesPage>(Host.Handle());
  Gone->Refresh(false, "");
  EXPECT_TRUE(Gone->Loading());
  Gone.reset();
  PumpUntil([] { return false; }, 300);
}

TEST_F(StatsPagesTest, ResetDialogMultipliesByTheChosenUnit) {
  VolumeMult = 0;
  TfmResetInit Form(nullptr, "O'Neil");
  Form.Create();
  // The quote inside the name is doubled in the warning.
  EXPECT_EQ(Form.lbWarning.Text(), "Are you sure you want to reset all statistics for 'O''Neil'?");
  EXPECT_EQ(Form.Received(), 0u);
  Form.leBytesIn.SetText("2");
  Form.cmbBytesUnitIn.SetItemIndex(2);
  Form.leBytesOut.SetText("3");
  // 2 * 1024^3 is 2^31, one more than a signed 32-bit number can hold. The unit for sent bytes is
  // left as VolumeMult = 0 sets it, which gives 1048576 for each unit.
  EXPECT_EQ(Form.Received(), 2147483648u);
  EXPECT_EQ(Form.Sent(), 3u * 1048576);
  if (std::getenv("TRAFNIX_SCREENSHOT_DIR")) {
    Form.Show();
    PumpUntil([] { return false; }, 4000);
  }
}

// The commands with dialogs that answer as a user would.
class UsageCommandsTest : public StatsPagesTest {
protected:
  std::string ChosenFile;
  int ChosenType = 1;
  bool Bytes = false, PasswordOk = true;
  uint64_t StartIn = 0;
  std::vector<std::string> Errors;
  TUsageCommandUI UI{
      [this](TFileDialogOptions& O, std::string& Name) {
        Name = ChosenFile;
        O.FilterIndex = ChosenType;
        return !Name.empty();
      },
      [this] {
        if (!PasswordOk) throw EAbort();
      },
      [this] { return Bytes; },
      [this](const std::string&, uint64_t& In, uint64_t& Out) {
        In = StartIn;
        Out = 0;
        return true;
      },
      [this](const std::string& Text, bool WithCaption) { Errors.push_back((WithCaption ? "T:" : "") + Text); }};
  TUsageCommandHooks Hooks;
  // The most times the shared connection's lock was held while a job ran apart.
  int MostLocks = 0;
  // Runs Job on a thread of the test's own as the program runs it apart, watching the shared lock.
  std::exception_ptr RunOnAThread(const std::function<void()>& Job) {
    std::exception_ptr Error;
    std::atomic<bool> Done{false};
    std::thread Worker([&] {
      try {
        Job();
      } catch (...) {
        Error = std::current_exception();
      }
      Done = true;
    });
    while (!Done) MostLocks = std::max(MostLocks, DiskDB->LockCount());
    Worker.join();
    return Error;
  }
  static std::string Read(const std::string& File) {
    std::ifstream In(File, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    return S.str();
  }
};

TEST_F(UsageCommandsTest, ExportInBytesWritesPlainNumbersThenTheListHasItsTextsBack) {
  Put("alice", Friday, 10, 3 * 1048576, 0);
  TPageHost Host(L"Export");
  TAtGlancePage Page(Host.Handle());
  RefreshAndWait(Page);
  const std::string Shown = Page.ListView().Model().Items[0].SubItems[0];
  ChosenFile = Temp.File("glance");
  ChosenType = efCSV;
  Bytes = true;
  ExportPage(UI, Page.ListView(), "At a Glance", [&](bool Raw) { Page.SetRawNumbers(Raw); });
  EXPECT_NE(Read(ChosenFile + ".csv").find("3145728"), std::string::npos);
  EXPECT_EQ(Page.ListView().Model().Items[0].SubItems[0], Shown);
  EXPECT_NE(Shown, "3145728");
  EXPECT_EQ(ReportSaveFormat, efCSV);
  EXPECT_TRUE(Errors.empty());
  // A file that cannot be made is an error box.
  ChosenFile = Temp.File("no-such-folder/x.htm");
  ExportPage(UI, Page.ListView(), "At a Glance", nullptr);
  EXPECT_EQ(Errors.size(), 1u);
}

TEST_F(UsageCommandsTest, ANameTypedWithoutExtensionGetsTheTypesAndReplacesOnlyWhenAllowed) {
  Put("alice", Friday, 10, 100, 0);
  TPageHost Host(L"Export");
  TAtGlancePage Page(Host.Handle());
  RefreshAndWait(Page);
  std::vector<std::string> Asked;
  bool Replace = false;
  UI.AskReplace = [&](const std::string& Name) {
    Asked.push_back(Name);
    return Replace;
  };
  ChosenFile = Temp.File("report");
  ChosenType = efText;
  std::ofstream(ChosenFile + ".txt") << "keep";
  ExportPage(UI, Page.ListView(), "At a Glance", nullptr);
  EXPECT_EQ(Asked, std::vector<std::string>{ChosenFile + ".txt"});
  EXPECT_EQ(Read(ChosenFile + ".txt"), "keep");
  EXPECT_FALSE(std::filesystem::exists(ChosenFile));
  Replace = true;
  ExportPage(UI, Page.ListView(), "At a Glance", nullptr);
  EXPECT_NE(Read(ChosenFile + ".txt").find("Trafnix At a Glance"), std::string::npos);
  // A name with its extension was already asked about by the dialog; a new file needs no question.
  Asked.clear();
  for (const std::string& Name : {ChosenFile + ".txt", Temp.File("fresh")}) {
    ChosenFile = Name;
    ExportPage(UI, Page.ListView(), "At a Glance", nullptr);
  }
  EXPECT_TRUE(Asked.empty());
  EXPECT_TRUE(std::filesystem::exists(Temp.File("fresh.txt")));
  EXPECT_TRUE(Errors.empty());
}

TEST_F(UsageCommandsTest, RestoreAndImportReportBadFilesAndKeepTheData) {
  Put("alice", Friday, 10, 100, 0);
  const std::string Before = UsageRows();
  std::ofstream(Temp.File("bad.DB")) << "no database";
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // command reads it.
  std::ofstream(Temp.File("bad.sqbackup")) << "2024130101,1,2,3\n";
  for (auto [File, Type] : {std::pair{"bad.DB", 1}, std::pair{"bad.sqbackup", 2}}) {
    ChosenFile = Temp.File(File);
    ChosenType = Type;
    RestoreUsageCommand(UI, Hooks);
    EXPECT_EQ(UsageRows(), Before) << File;
  }
  ASSERT_EQ(Errors.size(), 2u);
  EXPECT_EQ(Errors[1], "T:Line 1: Inconsistent data encountered");
  // A refused password ends the command before any dialog.
  PasswordOk = false;
  ChosenFile = "";
  EXPECT_FALSE(RestoreUsageCommand(UI, Hooks));
  // The start values would be confirmed by the fixture, so it is the refused password that stops
  // the reset.
  EXPECT_FALSE(ResetUsageCommand(UI, Hooks, false, "", "All Users Combined"));
  EXPECT_EQ(UsageRows(), Before);
}

// An import writes through a connection of its own on a worker: the shared one is never locked for it,
// and the tick stays detached until the rows stand.
TEST_F(UsageCommandsTest, AnImportRunsApartFromTheSharedConnection) {
  Put("alice", Friday, 10, 100, 0);
  std::vector<std::string> Steps;
  Hooks.SetSamplingEnabled = [&](bool On) { Steps.push_back(On ? "tick on" : "tick off"); };
  UI.RunApart = [&](const std::function<void()>& Job) {
    Steps.push_back("apart");
    if (const std::exception_ptr Error = RunOnAThread(Job)) std::rethrow_exception(Error);
  };
  const std::string Me = GetCurrentUserName();
  std::ofstream(Temp.File("hours.sqbackup")) << "2024031514,1000,2000,60\n";
  ChosenFile = Temp.File("hours.sqbackup");
  ChosenType = rfDUMeter;
  ASSERT_TRUE(RestoreUsageCommand(UI, Hooks));
  EXPECT_EQ(UsageRows(), Me + ":45366:14:2000:1000:60");  // the day replaced by the file's hour
  EXPECT_EQ(Steps, (std::vector<std::string>{"tick off", "apart", "tick on"}));
  EXPECT_EQ(MostLocks, 0);
  // The worker's failure reaches the error box, and nothing changes.
  std::ofstream(Temp.File("bad.sqbackup")) << "2024130101,1,2,3\n";
  ChosenFile = Temp.File("bad.sqbackup");
  RestoreUsageCommand(UI, Hooks);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "T:Line 1: Inconsistent data encountered");
  EXPECT_EQ(UsageRows(), Me + ":45366:14:2000:1000:60");
}

// The hourly list is exported from its records on a worker, with the texts the list shows, also in bytes.
TEST_F(UsageCommandsTest, TheHourlyExportIsMadeApartWithTheListsTexts) {
  for (int H : {9, 10}) Put("alice", Friday, H, 3 * 1048576 + H, 7200);
  TPageHost Host(L"Hourly Rates");
  THourlyRatesPage Page(Host.Handle());
  Page.Refresh(false, "");
  ASSERT_TRUE(PumpUntil([&] { return !Page.Loading(); }, 20000));
  ExpectExportRowsAsShown(Page);
  int Apart = 0;
  UI.RunApart = [&](const std::function<void()>& Job) {
    ++Apart;
    std::thread(Job).join();
  };
  ChosenFile = Temp.File("hours.csv");
  ChosenType = efCSV;
  Bytes = true;
  const std::string Shown = Page.ListView().Model().Items[0].SubItems[3];
  // Rows that arrive while the file dialog is up are the ones written.
  Put("alice", Friday, 8, 123456789, 0);
  Page.Refresh(false, "");
  const auto Prompt = UI.PromptForFile;
  UI.PromptForFile = [&](TFileDialogOptions& O, std::string& Name) {
    PumpUntil([&] { return !Page.Loading(); }, 20000);
    return Prompt(O, Name);
  };
  ExportPage(UI, Page.ListView(), "Hourly Rates", nullptr, [&] { return Page.ExportRows(); });
  EXPECT_EQ(Apart, 1);
  EXPECT_NE(Read(ChosenFile).find(std::to_string(3 * 1048576 + 9)), std::string::npos);
  EXPECT_NE(Read(ChosenFile).find("123456789"), std::string::npos);
  EXPECT_EQ(Page.ListView().Model().Items[0].SubItems[3], Shown);  // the list keeps its texts
  // The window reads again when the dialog closes (its activation): the export waits for those rows.
  Put("alice", Friday, 7, 987654321, 0);
  UI.PromptForFile = [&](TFileDialogOptions& O, std::string& Name) {
    Page.Refresh(false, "");
    return Prompt(O, Name);
  };
  ExportPage(UI, Page.ListView(), "Hourly Rates", nullptr, [&] { return Page.ExportRows(); });
  EXPECT_NE(Read(ChosenFile).find("987654321"), std::string::npos);
  EXPECT_NE(Read(ChosenFile).find("123456789"), std::string::npos);
  EXPECT_TRUE(Errors.empty());
}

// A reset deletes through a connection of its own on a worker; the shared connection's pending and
// session totals go only once the rows are gone.
TEST_F(UsageCommandsTest, AResetRunsApartAndDropsThePendingTotalsOnlyWhenDone) {
  Put("alice", Friday, 10, 100, 0);
  Put("bob", Friday, 10, 50, 0);
  const auto Pending = [] {
    TSQLiteLock L(*DiskDB);
    return DiskDB->PendingIn();
  };
  {
    TSQLiteLock L(*DiskDB);
    DiskDB->AddTraffic(7, 7, 0, true);
  }
  int Apart = 0;
  UI.RunApart = [&](const std::function<void()>& Job) {
    ++Apart;
    const std::exception_ptr Error = RunOnAThread(Job);
    EXPECT_EQ(Pending(), 7u);  // still there while the rows go
    if (Error) std::rethrow_exception(Error);
  };
  // A refused starting value changes nothing.
  StartIn = uint64_t{1} << 50;
  EXPECT_THROW(ResetUsageCommand(UI, Hooks, true, "bob", "All Users Combined"), Exception);
  EXPECT_EQ(Pending(), 7u);
  StartIn = 5;
  ASSERT_TRUE(ResetUsageCommand(UI, Hooks, true, "bob", "All Users Combined"));
  EXPECT_EQ(Apart, 2);
  EXPECT_EQ(MostLocks, 0);
  EXPECT_EQ(UsageRows(), "alice:45366:10:100:0:0 bob:45366:0:5:0:0");
  EXPECT_EQ(Pending(), 0u);
}

// A backup and its restore copy through connections of their own on a worker: the shared one is never
// locked for them; the restore detaches the tick, and the shared totals and settings follow its end.
TEST_F(UsageCommandsTest, ABackupAndItsRestoreRunApartFromTheSharedConnection) {
  Put("alice", Friday, 10, 100, 0);
  ShowTotalOnTop = true;
  SaveConfig(csTable, "");
  const std::string Before = UsageRows();
  std::vector<std::string> Steps;
  Hooks.SetSamplingEnabled = [&](bool On) { Steps.push_back(On ? "tick on" : "tick off"); };
  Hooks.SettingsRestored = [&] { Steps.push_back("settings"); };
  UI.RunApart = [&](const std::function<void()>& Job) {
    Steps.push_back("apart");
    if (const std::exception_ptr Error = RunOnAThread(Job)) std::rethrow_exception(Error);
  };
  ChosenFile = Temp.File("saved.DB");
  BackupUsageCommand(UI, Hooks);
  EXPECT_EQ(Steps, std::vector<std::string>{"apart"});
  Put("bob", Friday, 10, 50, 0);
  ShowTotalOnTop = false;
  {
    TSQLiteLock L(*DiskDB);
    DiskDB->AddTraffic(7, 7, 0, true);
  }
  Steps.clear();
  ChosenType = rfBackup;
  ASSERT_TRUE(RestoreUsageCommand(UI, Hooks));
  EXPECT_EQ(Steps, (std::vector<std::string>{"tick off", "apart", "tick on", "settings"}));
  EXPECT_EQ(MostLocks, 0);
  EXPECT_EQ(UsageRows(), Before);
  EXPECT_TRUE(ShowTotalOnTop);
  TSQLiteLock L(*DiskDB);
  EXPECT_EQ(DiskDB->PendingIn(), 0u);
  EXPECT_TRUE(Errors.empty());
}

// The program's way apart: the owner is disabled while the job runs, as under a modal dialog.
TEST_F(UsageCommandsTest, TheWindowsJobApartDisablesItsOwner) {
  TPageHost Host(L"Owner");
  const HWND Owner = GetParent(Host.Handle());
  TUsageCommandUI Real = WindowCommandUI(Owner);
  std::atomic<bool> WasEnabled{true};
  Real.RunApart([&] { WasEnabled = IsWindowEnabled(Owner) != FALSE; });
  EXPECT_FALSE(WasEnabled);
  EXPECT_TRUE(IsWindowEnabled(Owner));
  EXPECT_THROW(Real.RunApart([] { throw EConvertError("bad"); }), EConvertError);
  EXPECT_TRUE(IsWindowEnabled(Owner));
}

TEST_F(UsageCommandsTest, BackupThenResetThenRestore) {
  Put("alice", Friday, 10, 100, 0);
  const std::string Before = UsageRows();
  ChosenFile = Temp.File("saved.DB");
  int Flushes = 0, Restored = 0;
  Hooks.FlushUsage = [&] { ++Flushes; };
  Hooks.SettingsRestored = [&] { ++Restored; };
  BackupUsageCommand(UI, Hooks);
  EXPECT_EQ(Flushes, 1);
  StartIn = 5;
  ASSERT_TRUE(ResetUsageCommand(UI, Hooks, false, "", "All Users Combined"));
  EXPECT_NE(UsageRows(), Before);
  ChosenType = rfBackup;
  ASSERT_TRUE(RestoreUsageCommand(UI, Hooks));
  EXPECT_EQ(UsageRows(), Before);
  EXPECT_EQ(Restored, 0);  // the backup held no settings: the main window keeps its own
  // A backup that holds settings hands them to the main window.
  SaveConfig(csTable, "");
  BackupUsageCommand(UI, Hooks);
  ChosenType = rfBackup;
  ASSERT_TRUE(RestoreUsageCommand(UI, Hooks));
  EXPECT_EQ(Restored, 1);
  EXPECT_TRUE(Errors.empty()) << Errors[0];
}

}  // namespace
