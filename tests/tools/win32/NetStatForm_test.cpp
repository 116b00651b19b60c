#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/TempFolder.h"
#include "../../common/win32/ChildProcess.h"
#include "../NetStatFixture.h"
#include "../../ui/win32/MessagePump.h"
#include "common/IPAddr.h"
#include "common/win32/Wide.h"
#include "engine/Settings.h"
#include "platform/Process.h"
#include "tools/NetStatTables.h"
#include "tools/win32/NetStatForm.h"
#include "ui/win32/Application.h"
#include "ui/win32/Clipboard.h"

namespace {

// Started as a child of the tests with this variable set, the program only waits until it is
// ended, so the tests have a process of their own to terminate.
struct TWaitingChild {
  TWaitingChild() {
    if (!std::getenv("TRAFNIX_NETSTAT_CHILD")) return;
    Sleep(60000);
    ExitProcess(3);  // the test ends it sooner, with exit code 0
  }
} WaitingChild;

// A TCP listener of this process on 127.0.0.1, its port in network order.
class TListener {
public:
  TListener() {
    WSADATA Data;
    WSAStartup(MAKEWORD(2, 2), &Data);
    FSocket = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(FSocket, reinterpret_cast<sockaddr*>(&A), sizeof A);
    listen(FSocket, 1);
    int Length = sizeof A;
    getsockname(FSocket, reinterpret_cast<sockaddr*>(&A), &Length);
    Port = A.sin_port;
  }
  ~TListener() {
    if (FClient != INVALID_SOCKET) closesocket(FClient);
    if (FAccepted != INVALID_SOCKET) closesocket(FAccepted);
    closesocket(FSocket);
  }
  // A client connection to the listener, accepted: two established rows.
  void Connect() {
    FClient = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in A{};
    A.sin_family = AF_INET;
    A.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    A.sin_port = Port;
    ASSERT_EQ(connect(FClient, reinterpret_cast<sockaddr*>(&A), sizeof A), 0);
    FAccepted = accept(FSocket, nullptr, nullptr);
    ASSERT_NE(FAccepted, INVALID_SOCKET);
  }
  uint16_t Port = 0;

private:
  SOCKET FSocket = INVALID_SOCKET, FClient = INVALID_SOCKET, FAccepted = INVALID_SOCKET;
};


std::string PortText(uint16_t NetPort) { return std::to_string(ByteSwap16(NetPort)); }

class NetStatFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application().Initialize();
    Application().OnException = [this](const std::string& M) { Caught.push_back(M); };
    NetStatResolveHost = false;
    NetStatOnlyEstablished = false;
  }
  void TearDown() override {
    if (TNetStatForm* F = Screen().FindForm<TNetStatForm>()) F->Close();
    PumpUntil([] { return !Screen().FindForm<TNetStatForm>(); });
    Application().OnException = nullptr;
  }
  // The row whose local address text is Text, or -1.
  static int RowOf(TNetStatForm& F, const std::string& LocalText) {
    for (size_t I = 0; I < F.Rows().size(); ++I)
      if (!F.Rows()[I].IsApp() && F.Texts.GetCellText(ncLocalAddress, F.Rows()[I]) == LocalText)
        return static_cast<int>(I);
    return -1;
  }
  // A refresh and the wait for its tables, read on the window's reader thread (seconds under Wine).
  static void RefreshNow(TNetStatForm& F) {
    F.RefreshIfVisible();
    const uint64_t Asked = F.RefreshesAsked();
    EXPECT_TRUE(PumpUntil([&] { return F.RefreshesShown() >= Asked; }, 60000));
  }
  static void HoldForALook() {
    if (const char* Hold = std::getenv("TRAFNIX_HOLD_WINDOW_MS")) PumpUntil([] { return false; }, std::atoi(Hold));
  }
  std::vector<std::string> Caught;
  // Shared with the window and its reading thread.
  const std::shared_ptr<TScriptedNetStatTables> Scripted = std::make_shared<TScriptedNetStatTables>();
};

}  // namespace

TEST(NetStatTables, TheSystemTableListsAListenerAndAConnectionOfThisProcess) {
  TListener Listener;
  Listener.Connect();
  // Wine lists the tables but lacks the owner lookups, so the rows come without module names; the
  // tables are read all the same.
  const INetStatTables& Tables = *SystemNetStatTables();
  EXPECT_TRUE(Tables.Available());
  for (TNetStatTable T : {ntTcp4, ntUdp4, ntTcp6, ntUdp6}) EXPECT_TRUE(Tables.HasTable(T)) << T;
  std::vector<TNetStatRow> Rows;
  ASSERT_TRUE(Tables.Read(ntTcp4, false, Rows));
  int Listening = 0, Established = 0;
  for (const TNetStatRow& R : Rows) {
    // Wine does not know the owners of sockets and gives 0.
    if (R.PID != GetCurrentProcessId() && R.PID != 0) continue;
    if (R.LocalPort == Listener.Port && R.State == 2) {
      ++Listening;
      EXPECT_EQ(R.LocalAddr.ToString(), "127.0.0.1");
      EXPECT_EQ(R.RemotePort, 0);
    }
    if (R.State == TcpStateEstablished && (R.LocalPort == Listener.Port || R.RemotePort == Listener.Port)) ++Established;
    // Where the system names the owner, it names this program.
    if (!R.ModuleName.empty()) {
      EXPECT_NE(ProgramPath().find(R.ModuleName), std::string::npos) << R.ModuleName;
    }
  }
  EXPECT_EQ(Listening, 1);
  EXPECT_EQ(Established, 2);

  // Only established rows, when asked, before their owners are looked up.
  ASSERT_TRUE(Tables.Read(ntTcp4, true, Rows));
  for (const TNetStatRow& R : Rows) EXPECT_EQ(R.State, TcpStateEstablished);
}

TEST_F(NetStatFormTest, TheWindowShowsThisProcessWithItsListenerAndFollowsTheOptions) {
  TListener Listener;
  Listener.Connect();
  NetStatOnlyEstablished = false;
  TNetStatForm* F = ShowSelfFreeingForm<TNetStatForm>(SystemNetStatTables());
  EXPECT_EQ(ShowNetStatForm(), F);  // one window
  RefreshNow(*F);
  const std::string Local = "127.0.0.1: " + PortText(Listener.Port);
  int Row = RowOf(*F, Local);
  ASSERT_GE(Row, 0);
  const uint32_t Owner = F->Rows()[Row].App->PID;
  EXPECT_TRUE(Owner == GetCurrentProcessId() || Owner == 0) << Owner;
  EXPECT_EQ(F->vstApps.ItemText(Row, ncRemoteAddress), "0.0.0.0: 0");
  EXPECT_EQ(F->vstApps.ItemText(Row, ncState), "LISTENING");
  EXPECT_EQ(F->vstApps.ItemText(Row, ncProtocol), "TCP");
  EXPECT_FALSE(F->lblCaptureHint.Text().empty());

  // Copy Row and Copy All use the same cell texts.
  F->SelectNode(F->Rows()[Row]);
  F->ActionCopyRowExecute();
  EXPECT_EQ(GetClipboardText(F->Handle()), "\tTCP\t" + Local + "\t0.0.0.0: 0\tLISTENING\t\t\t\r\n");
  EXPECT_FALSE(F->ActionTerminateApplicationUpdate());  // a connection row
  F->ActionCopyAllExecute();
  EXPECT_NE(GetClipboardText(F->Handle()).find(Local), std::string::npos);

  // The selection stays on its node through a refresh and a sort.
  F->SortBy(ncLocalAddress, false);
  RefreshNow(*F);
  ASSERT_NE(F->SelectedNode(), nullptr);
  EXPECT_EQ(F->Texts.GetCellText(ncLocalAddress, *F->SelectedNode()), Local);

  // Only established connections: the listener goes, the two ends of the connection stay.
  F->cbOnlyEstablished.SetChecked(true);
  F->cbOnlyEstablishedClick();
  const uint64_t Asked = F->RefreshesAsked();
  ASSERT_TRUE(PumpUntil([&] { return F->RefreshesShown() >= Asked; }, 60000));
  EXPECT_EQ(F->SelectedNode(), nullptr);  // its listener went
  int Established = 0;
  for (const TNetStatNode& N : F->Rows())
    if (!N.IsApp()) {
      EXPECT_EQ(N.Detail->State, TcpStateEstablished);
      if (N.Detail->LocalPort == Listener.Port || N.Detail->RemotePort == Listener.Port) ++Established;
    }
  EXPECT_EQ(Established, 2);

  // Closing keeps the check boxes in the settings.
  F->Close();
  PumpUntil([] { return !Screen().FindForm<TNetStatForm>(); });
  EXPECT_TRUE(NetStatOnlyEstablished);
  EXPECT_FALSE(NetStatResolveHost);
  EXPECT_TRUE(Caught.empty());
}

// The options' frame does not paint its inside: widening the window must not leave its old right
// edge standing in the frame.
TEST_F(NetStatFormTest, WideningTheWindowLeavesNoOldEdgeInTheOptionsFrame) {
  TNetStatForm* F = ShowSelfFreeingForm<TNetStatForm>(Scripted);
  UpdateWindow(F->Handle());
  RECT Frame, Window;
  GetWindowRect(F->GroupBoxPreferences.Handle(), &Frame);
  GetWindowRect(F->Handle(), &Window);
  SetWindowPos(F->Handle(), nullptr, 0, 0, Window.right - Window.left + 60, Window.bottom - Window.top,
               SWP_NOMOVE | SWP_NOZORDER);
  RECT Wider;
  GetWindowRect(F->GroupBoxPreferences.Handle(), &Wider);
  ASSERT_GT(Wider.right, Frame.right + 2);
  // Both lines of the old etched edge, half-way down the frame, clear of the check boxes.
  const int Y = (Frame.top + Frame.bottom) / 2;
  auto ScreenPixel = [Y](int X) {
    HDC Screen = GetDC(nullptr);
    const COLORREF C = GetPixel(Screen, X, Y);
    ReleaseDC(nullptr, Screen);
    return C;
  };
  const COLORREF Face = GetSysColor(COLOR_BTNFACE);
  EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(Frame.right - 1) == Face && ScreenPixel(Frame.right - 2) == Face; },
                        5000))
      << std::hex << ScreenPixel(Frame.right - 2) << " " << ScreenPixel(Frame.right - 1) << " face " << Face;
}

TEST_F(NetStatFormTest, SavingWritesEveryRowInTheChosenFormat) {
  TListener Listener;
  TNetStatForm* F = ShowSelfFreeingForm<TNetStatForm>(SystemNetStatTables());
  RefreshNow(*F);
  const std::string Local = "127.0.0.1: " + PortText(Listener.Port);
  TTempFolder Folder;
  const struct {
    int Filter;
    const char* Name;
    const char* Marker;
  } Cases[] = {{1, "n.htm", "<table"}, {2, "n.txt", "Remote Address"}, {3, "n.csv", "Remote Address"}};
  for (const auto& C : Cases) {
    const std::string Path = Folder.File(C.Name);
    F->SaveToFile(Path, C.Filter);
    std::ifstream In(Path, std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    EXPECT_NE(S.str().find(Local), std::string::npos) << C.Name;
    EXPECT_NE(S.str().find(C.Marker), std::string::npos) << C.Name;
    EXPECT_NE(S.str().find("Trafnix Netstat at "), std::string::npos) << C.Name;
  }
  EXPECT_TRUE(Caught.empty());
}

TEST_F(NetStatFormTest, TerminatingAsksFirstThenEndsOnlyTheChosenProcess) {
  // A child of this test that listens on the loopback address.
  SetEnvironmentVariableW(L"TRAFNIX_NETSTAT_CHILD", L"1");
  TChildProcess Child(ToWide(ProgramPath()), L"--gtest_list_tests");
  SetEnvironmentVariableW(L"TRAFNIX_NETSTAT_CHILD", nullptr);
  ASSERT_TRUE(Child.Started) << "system error " << Child.Error;

  // Wine does not name the owners of sockets: the child's endpoint is scripted.
  TScriptedNetStatTables& Tables = *Scripted;
  TNetStatRow Listening = TcpRow(Child.Pid(), "127.0.0.1", 5000, "0.0.0.0", 0, 2, "child.exe");
  Listening.ModulePath = ProgramPath();  // the child runs this test program
  TNetStatRow Connected = Listening;
  Connected.RemoteAddr = StrToIPAddr("127.0.0.1");
  Connected.RemotePort = NetPort(50123);
  Connected.State = 5;
  Tables.Rows[ntTcp4] = {Listening, Connected,
                         TcpRow(4, "0.0.0.0", 445, "0.0.0.0", 0, 2, ""),
                         TcpRow(1200, "10.0.0.5", 50200, "192.0.2.10", 443, 5, "browser.exe"),
                         TcpRow(1200, "10.0.0.5", 50201, "192.0.2.11", 80, 11, "browser.exe")};
  Tables.Rows[ntUdp4] = {UdpRow(4, "0.0.0.0", 137, ""), UdpRow(1200, "0.0.0.0", 5353, "browser.exe")};
  Tables.Rows[ntTcp6] = {TcpRow(1200, "::", 8080, "::", 0, 2, "browser.exe")};
  // With the LAN traffic left out the capture can measure rates, so no hint is needed.
  IgnoreLAN = true;
  TNetStatForm* F = ShowSelfFreeingForm<TNetStatForm>(Scripted);
  IgnoreLAN = false;
  EXPECT_FALSE(F->lblCaptureHint.Visible());
  RefreshNow(*F);
  HoldForALook();
  auto AppRow = [&](uint32_t PID) -> int {
    for (size_t I = 0; I < F->Rows().size(); ++I)
      if (F->Rows()[I].IsApp() && F->Rows()[I].App->PID == PID) return static_cast<int>(I);
    return -1;
  };
  ASSERT_GE(AppRow(4), 0);
  F->SelectNode(F->Rows()[AppRow(4)]);
  EXPECT_FALSE(F->ActionTerminateApplicationUpdate());  // the kernel's
  ASSERT_GE(AppRow(Child.Pid()), 0);
  F->SelectNode(F->Rows()[AppRow(Child.Pid())]);
  EXPECT_TRUE(F->ActionTerminateApplicationUpdate());

  std::vector<std::string> Questions;
  F->OnConfirm = [&](const std::string& Q) {
    Questions.push_back(Q);
    return Questions.size() > 1;  // no the first time, yes the second
  };
  F->ActionTerminateApplicationExecute();
  DWORD Code = 99;
  EXPECT_FALSE(Child.Ends(200, Code));
  F->ActionTerminateApplicationExecute();
  EXPECT_TRUE(Child.Ends(10000, Code));
  EXPECT_EQ(Code, 0u);
  ASSERT_EQ(Questions.size(), 2u);
  EXPECT_NE(Questions[0].find("child.exe"), std::string::npos) << Questions[0];
  EXPECT_TRUE(Caught.empty());
  F->Close();
  PumpUntil([] { return !Screen().FindForm<TNetStatForm>(); });
}

TEST(NetStatTerminate, OnlyAProcessThatStillRunsTheListedProgramIsEnded) {
  // No process has an identifier that is not a multiple of 4.
  EXPECT_THROW(TerminateApplication(0xFFFFFFF1u, "C:\\Apps\\x.exe"), std::exception);
  // Never this program itself.
  EXPECT_THROW(TerminateApplication(GetCurrentProcessId(), ProgramPath()), Exception);
  // An identifier that now belongs to another program, or whose program is not known.
  SetEnvironmentVariableW(L"TRAFNIX_NETSTAT_CHILD", L"1");
  TChildProcess Child(ToWide(ProgramPath()), L"--gtest_list_tests");
  SetEnvironmentVariableW(L"TRAFNIX_NETSTAT_CHILD", nullptr);
  ASSERT_TRUE(Child.Started) << "system error " << Child.Error;
  for (const std::string& Listed : {std::string("C:\\Apps\\browser.exe"), std::string()}) {
    try {
      TerminateApplication(Child.Pid(), Listed);
      ADD_FAILURE() << "terminated as " << Listed;
    } catch (const Exception& E) {
      EXPECT_NE(E.Message().find("nothing was terminated"), std::string::npos) << E.Message();
    }
  }
  DWORD Code = 99;
  EXPECT_FALSE(Child.Ends(200, Code));
  TerminateApplication(Child.Pid(), ProgramPath());
  EXPECT_TRUE(Child.Ends(10000, Code));
}
