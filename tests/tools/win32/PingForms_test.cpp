#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../PingFixture.h"
#include "../../ui/win32/MessagePump.h"
#include "../../ui/win32/OwnDialog.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "engine/SettingsLists.h"
#include "tools/win32/PingForm.h"
#include "tools/win32/TraceRouteForm.h"
#include "ui/win32/Application.h"
#include "ui/win32/Clipboard.h"
#include "ui/win32/Timer.h"

// The two windows as the tray menu opens them, run for real: echoes go only to the loopback
// address, or to a scripted network where a run must be slow.
class PingFormsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application().Initialize();
    Application().OnException = [this](const std::string& M) { Caught.push_back(M); };
    PingHostName = "";
    PingEchoPackets = 3;
    PingTimeOut = 1000;
    TraceRouteHostName = "";
    TraceRouteEnableResolving = true;
    TraceRouteTimeOut = 1000;
  }
  void TearDown() override {
    for (TForm* F : std::vector<TForm*>(Screen().Forms()))
      if (dynamic_cast<TEchoToolForm*>(F)) F->Close();
    PumpUntil([] { return !Screen().FindForm<TEchoToolForm>(); });
    SetPingNetworkFactory(nullptr);
    Application().OnException = nullptr;
    EXPECT_TRUE(Caught.empty()) << Caught.front();
  }
  // Starts the form's run on Host and waits until it ended by itself.
  static void RunTo(TEchoToolForm& F, const std::string& Host) {
    F.cmbHostName.SetText(Host);
    F.StartButton.Click();
    ASSERT_TRUE(F.Running());
    EXPECT_EQ(F.StartButton.Text(), "Stop");
    ASSERT_TRUE(PumpUntil([&] { return !F.Running(); }, 20000));
    EXPECT_EQ(F.StartButton.Text(), "Start");
  }
  // Keeps the window up for a screenshot when asked to.
  static void HoldForALook() {
    if (const char* Hold = std::getenv("TRAFNIX_HOLD_WINDOW_MS")) PumpUntil([] { return false; }, std::atoi(Hold));
  }
  std::vector<std::string> Caught;
};

TEST_F(PingFormsTest, PingOfTheLoopbackAddressListsEveryEcho) {
  PingHostName = "old.example";
  PingEchoPackets = 4;
  TPingForm* F = ShowPingForm();
  EXPECT_EQ(ShowPingForm(), F);  // one window of a kind
  EXPECT_EQ(F->SpinAttempts.GetValue(), 4);
  EXPECT_EQ(F->HostHistory(), (std::vector<std::string>{"old.example"}));
  RunTo(*F, "127.0.0.1");
  const TListViewModel M = F->ListView.Model();
  EXPECT_EQ(M.Columns, (std::vector<std::string>{"#", "IP address", "Response Time", "TTL"}));
  ASSERT_EQ(M.Items.size(), 4u);
  for (size_t I = 0; I < 4; ++I) {
    EXPECT_EQ(M.Items[I].Caption, std::to_string(I + 1));
    EXPECT_EQ(M.Items[I].SubItems[0], "127.0.0.1");
    EXPECT_NE(M.Items[I].SubItems[1].find(" ms"), std::string::npos);
    EXPECT_EQ(M.Items[I].SubItems[2], "64");
  }
  // Copy All and Copy Row put the list's text on the clipboard.
  HoldForALook();
  F->ActionCopyAllExecute();
  EXPECT_EQ(GetClipboardText(F->Handle()).rfind("#\tIP address\tResponse Time\tTTL\r\n", 0), 0u);
  EXPECT_FALSE(F->ActionCopyLineUpdate());
  F->ListView.SetSelectedIndex(1);
  ASSERT_TRUE(F->ActionCopyLineUpdate());
  F->ActionCopyLineExecute();
  EXPECT_EQ(GetClipboardText(F->Handle()).rfind("2\t127.0.0.1\t", 0), 0u);
  // A URL is pinged at its host part; the history keeps what was typed, newest first.
  F->SpinAttempts.SetValue(1);
  RunTo(*F, "http://127.0.0.1/some/path");
  ASSERT_EQ(F->ListView.ItemCount(), 1);
  EXPECT_EQ(F->ListView.Item(0).SubItems[0], "127.0.0.1");
  F->SpinTimeOut.SetValue(2500);
  F->Close();
  ASSERT_TRUE(PumpUntil([] { return !Screen().FindForm<TPingForm>(); }));
  EXPECT_EQ(CommaTextToList(PingHostName),
            (std::vector<std::string>{"http://127.0.0.1/some/path", "127.0.0.1", "old.example"}));
  EXPECT_EQ(PingEchoPackets, 1);
  EXPECT_EQ(PingTimeOut, 2500);
  EXPECT_TRUE(ColumnWidthIni.ValueExists("Columns", "PingForm.ListView.Column-3"));
}

TEST_F(PingFormsTest, TraceRouteToTheLoopbackAddressIsOneHop) {
  TraceRouteEnableResolving = false;
  TTraceRouteForm* F = ShowTraceRouteForm();
  EXPECT_FALSE(F->cbEnableResolving.Checked());
  RunTo(*F, "127.0.0.1");
  const TListViewModel M = F->ListView.Model();
  EXPECT_EQ(M.Columns, (std::vector<std::string>{"Hop", "IP Address", "Host Name", "Response Time"}));
  ASSERT_EQ(M.Items.size(), 2u);
  EXPECT_EQ(M.Items[0].Caption, "1");
  EXPECT_EQ(M.Items[0].SubItems[0], "127.0.0.1");
  EXPECT_EQ(M.Items[0].SubItems[1], "");
  EXPECT_EQ(M.Items[1].Caption, "");
  EXPECT_EQ(M.Items[1].SubItems[0], "Trace complete");
  F->cbEnableResolving.SetChecked(true);
  RunTo(*F, "127.0.0.1");
  HoldForALook();
  EXPECT_FALSE(F->ListView.Item(0).SubItems[1].empty());  // the loopback address has a name
  F->Close();
  ASSERT_TRUE(PumpUntil([] { return !Screen().FindForm<TTraceRouteForm>(); }));
  EXPECT_TRUE(TraceRouteEnableResolving);
  EXPECT_EQ(TraceRouteHostName, "127.0.0.1");
}

namespace {
// Answers every echo, each after a while, so a run is still going when the test stops it.
void InstallSlowNetwork(std::atomic<int>& Freed) {
  SetPingNetworkFactory([&Freed] {
    auto Net = std::make_unique<TScriptedPingNetwork>();
    Net->Names["slow"] = V4("10.0.0.1");
    Net->Script.assign(255, Answer("10.0.0.2", 5, 11013));
    Net->EchoDelay = std::chrono::milliseconds(20);
    Net->FreedCount = &Freed;
    return Net;
  });
}
}  // namespace

// Stop halts the run behind the wait window without an end message (a box would hold the test);
// closing a window during a run waits for the run, then frees the window.
TEST_F(PingFormsTest, StopAndCloseDuringARun) {
  std::atomic<int> Freed{0};
  InstallSlowNetwork(Freed);
  TPingForm* P = ShowPingForm();
  P->SpinAttempts.SetValue(100);
  P->cmbHostName.SetText("slow");
  P->PingButton.Click();
  ASSERT_TRUE(PumpUntil([&] { return P->ListView.ItemCount() >= 2; }));
  P->PingButton.Click();
  EXPECT_FALSE(P->Running());
  EXPECT_EQ(P->PingButton.Text(), "Start");
  EXPECT_EQ(Freed, 1);
  const int Rows = P->ListView.ItemCount();
  EXPECT_LT(Rows, 100);
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(P->ListView.ItemCount(), Rows);

  TTraceRouteForm* T = ShowTraceRouteForm();
  T->cmbHostName.SetText("slow");
  T->TraceButton.Click();
  ASSERT_TRUE(PumpUntil([&] { return T->ListView.ItemCount() >= 2; }));
  T->Close();
  ASSERT_TRUE(PumpUntil([] { return !Screen().FindForm<TTraceRouteForm>(); }));
  EXPECT_EQ(Freed, 2);
}

// A new last row scrolls the list only when the view stood at its end.
TEST_F(PingFormsTest, TheListFollowsNewRowsOnlyFromItsEnd) {
  TPingForm* F = ShowPingForm();
  const HWND L = F->ListView.Handle();
  auto Add = [&] { F->ListView.AddItemFollowing({"x", {"a", "b", "c"}}, tiReply); };
  // Two pages of rows, however many the font's row height lets a page hold.
  const int PerPage = static_cast<int>(SendMessageW(L, LVM_GETCOUNTPERPAGE, 0, 0));
  ASSERT_GT(PerPage, 0);
  for (int I = 0; I < 2 * PerPage; ++I) Add();
  const int Last = F->ListView.ItemCount() - 1;
  EXPECT_GE(SendMessageW(L, LVM_GETTOPINDEX, 0, 0) + PerPage, Last);
  SendMessageW(L, LVM_ENSUREVISIBLE, 0, FALSE);
  Add();
  EXPECT_EQ(SendMessageW(L, LVM_GETTOPINDEX, 0, 0), 0);
}

namespace {

BOOL CALLBACK CollectStaticText(HWND W, LPARAM P) {
  wchar_t Class[16] = {};
  GetClassNameW(W, Class, 16);
  if (_wcsicmp(Class, L"Static") == 0) {
    wchar_t Text[256] = {};
    GetWindowTextW(W, Text, 256);
    *reinterpret_cast<std::wstring*>(P) += Text;
  }
  return TRUE;
}

// Closes the next message box of the process and keeps its caption and text.
class TBoxCloser {
public:
  TBoxCloser() {
    FTimer.SetInterval(50);
    FTimer.OnTimer = [this] {
      const HWND Box = FindOwnDialog();
      if (!Box) return;
      wchar_t Caption[64] = {};
      GetWindowTextW(Box, Caption, 64);
      this->Caption = Caption;
      EnumChildWindows(Box, CollectStaticText, reinterpret_cast<LPARAM>(&Text));
      PostMessageW(Box, WM_COMMAND, IDOK, 0);
    };
  }
  std::wstring Caption, Text;

private:
  TTimer FTimer;  // timers run inside the box's own loop
};

// Every run's echoes go to Log, with the time-out they were sent with.
void InstallLoggingNetwork(std::shared_ptr<std::vector<uint32_t>> Log, bool Resolves, bool Icmp) {
  SetPingNetworkFactory([=] {
    struct TLogging : TScriptedPingNetwork {
      std::shared_ptr<std::vector<uint32_t>> Log;
      TIcmpEchoResult Echo(uint32_t Addr, uint8_t Ttl, uint32_t TimeOut) override {
        Log->push_back(TimeOut);
        return Answer("10.0.0.1", 1);
      }
    };
    auto Net = std::make_unique<TLogging>();
    Net->Log = Log;
    if (Resolves) Net->Names["h"] = V4("10.0.0.1");
    Net->IcmpAvailable = Icmp;
    return Net;
  });
}
}  // namespace

// An empty host asks for one (caption "Trafnix"); a host that does not resolve and a missing ICMP
// handle end the run with their message and no rows, both tools alike.
TEST_F(PingFormsTest, FailuresShowTheirMessage) {
  const struct {
    const char* Host;
    bool Resolves, Icmp;
    const wchar_t* Text;
    bool ProgramCaption;
  } Cases[] = {{"", true, true, L"Please enter a host name or address", true},
               {"h", false, true, L"Unable to resolve the host name", false},
               {"h", true, false, L"Unable to create a socket", false}};
  auto Log = std::make_shared<std::vector<uint32_t>>();
  for (bool Trace : {false, true}) {
    TEchoToolForm* F = Trace ? static_cast<TEchoToolForm*>(ShowTraceRouteForm()) : ShowPingForm();
    for (const auto& C : Cases) {
      SCOPED_TRACE(std::string(Trace ? "trace " : "ping ") + C.Host);
      InstallLoggingNetwork(Log, C.Resolves, C.Icmp);
      TBoxCloser Closer;
      F->cmbHostName.SetText(C.Host);
      F->StartButton.Click();
      ASSERT_TRUE(PumpUntil([&] { return !F->Running() && !Closer.Text.empty(); }));
      EXPECT_EQ(Closer.Text, C.Text);
      EXPECT_EQ(Closer.Caption == L"Trafnix", C.ProgramCaption);
      EXPECT_EQ(F->ListView.ItemCount(), 0);
      EXPECT_EQ(F->StartButton.Text(), "Start");
    }
    EXPECT_TRUE(Log->empty());
    EXPECT_EQ(F->HostHistory(), (std::vector<std::string>{"h"}));  // the empty text never joins it
  }
}

TEST_F(PingFormsTest, EachStartUsesTheTimeOutShownThen) {
  auto Log = std::make_shared<std::vector<uint32_t>>();
  InstallLoggingNetwork(Log, true, true);
  TPingForm* P = ShowPingForm();
  P->SpinAttempts.SetValue(2);
  TTraceRouteForm* T = ShowTraceRouteForm();
  for (TEchoToolForm* F : {static_cast<TEchoToolForm*>(P), static_cast<TEchoToolForm*>(T)}) {
    for (int TimeOut : {300, 7000}) {
      Log->clear();
      F->SpinTimeOut.SetValue(TimeOut);
      RunTo(*F, "h");
      ASSERT_FALSE(Log->empty());
      for (uint32_t Sent : *Log) EXPECT_EQ(Sent, static_cast<uint32_t>(TimeOut));
    }
  }
}
