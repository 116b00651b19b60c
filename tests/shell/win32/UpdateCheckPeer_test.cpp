// The update check through the system's internet functions against the version-file server of
// http/run_with_http_peer.sh on 127.0.0.1: an answer, a redirect, a server that stalls (the wait
// window's close ends the check at once, and the program goes on handling its messages meanwhile),
// a proxy challenge and a refused connection.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/ClosedPort.h"
#include "engine/Settings.h"
#include "shell/win32/UpdateCheckWindows.h"
#include "ui/win32/Application.h"
#include "ui/win32/ProgressWindow.h"
#include "ui/win32/Timer.h"

namespace {

std::string PeerFolder() {
  const char* F = std::getenv("TRAFNIX_HTTP_PEER");
  return F && *F ? std::string("Z:") + F : std::string();  // Wine's drive for the Unix root
}

std::string ReadPeerFile(const std::string& Name) {
  std::ifstream In(PeerFolder() + "/" + Name);
  std::ostringstream S;
  S << In.rdbuf();
  return S.str();
}

// The host's windows, written down instead of shown.
class TRecordingHost : public TWin32UpdateCheckHost {
public:
  using TWin32UpdateCheckHost::TWin32UpdateCheckHost;
  std::vector<std::string> Shown;
  void ShowUpdateFound(const std::string& Local, const std::string& Remote, const std::string&) override {
    Shown.push_back("found " + Local + " " + Remote);
  }
  void ShowMessage(const std::string& Text, TMsgDlgType Type) override {
    Shown.push_back((Type == mtError ? "error " : "info ") + Text);
  }
};

class UpdateCheckPeer : public ::testing::Test {
protected:
  void SetUp() override {
    if (PeerFolder().empty()) GTEST_SKIP() << "runs under http/run_with_http_peer.sh";
    Application().Initialize();
    Saved = UpdateServerURL;
    UpdateServerURL = "http://127.0.0.1:" + ReadPeerFile("port");
  }
  void TearDown() override {
    if (!PeerFolder().empty()) UpdateServerURL = Saved;
  }
  // The check on demand of the version file at Path, with this test program's version 6.2.0.9.
  std::vector<std::string> Run(const std::string& Path, bool Expected) {
    Host.Shown.clear();
    Check.FVersionFileURL = Path;
    EXPECT_EQ(Check.CheckNow(Host, false), Expected);
    return Host.Shown;
  }
  std::string Saved;
  TUpdateCheck Check{"", "/info"};
  TRecordingHost Host{nullptr, Check};
};

const std::string CannotRead = "error Unable to read remote version information: ";

}  // namespace

TEST_F(UpdateCheckPeer, AnAnswerDirectlyOrAfterARedirect) {
  EXPECT_EQ(Run("/answer/6.3?6.2.0", true), (std::vector<std::string>{"found 6.2 6.3"}));
  EXPECT_EQ(Run("/redirect/answer/6.2?6.2.0", true),
            (std::vector<std::string>{"info No new version is available at this time. You are using the latest version."}));
  const std::string Requests = ReadPeerFile("requests");
  EXPECT_NE(Requests.find("/answer/6.3?6.2.0\n/redirect/answer/6.2?6.2.0\n/answer/6.2?6.2.0\n"), std::string::npos)
      << Requests;
  EXPECT_EQ(Run("/missing", false), (std::vector<std::string>{CannotRead + "The server has returned an unrecognized answer: HTTP 404"}));
}

TEST_F(UpdateCheckPeer, ClosingTheWaitWindowEndsAStalledCheckAtOnceWhileTheProgramRuns) {
  // A window of the program, disabled while the wait window is up.
  TForm Other;
  Other.Create();
  Other.Show();
  int Ticks = 0;
  bool OtherDisabled = false;
  std::chrono::steady_clock::time_point Closed{};
  TTimer Timer;
  Timer.SetInterval(20);
  Timer.OnTimer = [&] {
    ++Ticks;
    if (!Host.Wait() || Closed != std::chrono::steady_clock::time_point{}) return;
    // Ten ticks of the program's own while the server holds the request.
    if (Ticks < 10 || ReadPeerFile("stalled").empty()) return;
    // The server holds the request: the user closes the wait window.
    OtherDisabled = !IsWindowEnabled(Other.Handle());
    Closed = std::chrono::steady_clock::now();
    PostMessageW(Host.Wait()->Form().Handle(), WM_CLOSE, 0, 0);
  };
  Timer.SetEnabled(true);
  EXPECT_TRUE(Run("/stall/version.txt", false).empty());  // a cancel says nothing
  const auto Took = std::chrono::steady_clock::now() - Closed;
  Timer.SetEnabled(false);
  ASSERT_NE(Closed, std::chrono::steady_clock::time_point{});
  // Well before the server's own end of the request or any time-out.
  EXPECT_LT(Took, std::chrono::seconds(10));
  EXPECT_GE(Ticks, 10);
  EXPECT_TRUE(OtherDisabled);
  EXPECT_TRUE(IsWindowEnabled(Other.Handle()));
  EXPECT_EQ(Host.Wait(), nullptr);
}

TEST_F(UpdateCheckPeer, AProxyChallengeAsksTheProxyDialogAndRetriesAsItSays) {
  std::vector<DWORD> Answers;
  int Asked = 0;
  Host.ProxyDialog = [&](HINTERNET) { return Answers.at(Asked++); };
  Answers = {ERROR_INTERNET_FORCE_RETRY, ERROR_CANCELLED};
  EXPECT_EQ(Run("/proxy/a", false),
            (std::vector<std::string>{CannotRead + "The server has returned an unrecognized answer: HTTP 407"}));
  EXPECT_EQ(Asked, 2);
  Asked = 0;
  Answers = {ERROR_SUCCESS};
  EXPECT_EQ(Run("/proxy/b", false), (std::vector<std::string>{CannotRead + "No proxy user name and password specified"}));
  EXPECT_EQ(Asked, 1);
  const std::string Requests = ReadPeerFile("requests");
  EXPECT_NE(Requests.find("/proxy/a\n/proxy/a\n/proxy/b\n"), std::string::npos) << Requests;
}

TEST_F(UpdateCheckPeer, ARefusedConnectionShowsTheSystemsText) {
  UpdateServerURL = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort());
  EXPECT_EQ(Run("/answer/6.3", false),
            (std::vector<std::string>{CannotRead + "The attempt to connect to the server failed."}));
}
