#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "../ConnMonFixture.h"
#include "../../ui/win32/MessagePump.h"
#include "common/IcmpEcho.h"
#include "common/Thread.h"
#include "engine/DiskDB.h"
#include "tools/ConnMonHosts.h"
#include "tools/ConnMonThread.h"
#include "tools/ConnMonView.h"
#include "tools/win32/ConnMonForm.h"
#include "ui/win32/Application.h"
#include "ui/win32/InputQuery.h"

// The window over the process's host list and an in-memory usage database; echoes go only to the
// loopback address.
class ConnMonFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application().Initialize();
    Application().OnException = [this](const std::string& M) { Caught.push_back(M); };
    DiskDB = std::make_unique<TDiskDB>(":memory:");
    DiskDB->Open();
    ResetConnMonHosts();
  }
  void TearDown() override {
    if (TfmConnMon* F = Screen().FindForm<TfmConnMon>()) F->Close();
    PumpUntil([] { return !Screen().FindForm<TfmConnMon>(); });
    ResetConnMonHosts();
    DiskDB.reset();
    Application().OnException = nullptr;
    EXPECT_TRUE(Caught.empty()) << Caught.front();
  }
  static std::vector<std::string> Row(TfmConnMon& F, int I) {
    return {F.lvHosts.ItemText(I, 0), F.lvHosts.ItemText(I, 1), F.lvHosts.ItemText(I, 2)};
  }
  static void HoldForALook() {
    if (const char* Hold = std::getenv("TRAFNIX_HOLD_WINDOW_MS")) PumpUntil([] { return false; }, std::atoi(Hold));
  }
  std::vector<std::string> Caught;
};

TEST_F(ConnMonFormTest, AddingAHostPingsItAndTheSwitchShowsTheDuration) {
  TfmConnMon* F = ShowConnMonForm();
  EXPECT_EQ(ShowConnMonForm(), F);  // one window
  EXPECT_EQ(F->lvHosts.ItemCount(), 0);
  EXPECT_FALSE(F->btPingNow.Enabled());
  EXPECT_FALSE(F->btnDelete.Enabled());

  int Asked = 0;
  F->OnInputHostName = [&](std::string& Host) {
    ++Asked;
    Host = Asked == 1 ? "HTTP://127.0.0.1" : "";
    return Asked <= 2;  // the third time the user cancels
  };
  F->acAddExecute();
  ASSERT_EQ(F->lvHosts.ItemCount(), 1);
  // Pinged at once, the answer shown when the worker ends.
  ASSERT_TRUE(PumpUntil([&] { return !F->Pinging(); }, 10000));
  const std::vector<std::string> First = Row(*F, 0);
  EXPECT_EQ(First[0], "127.0.0.1");
  EXPECT_NE(First[1].find(" ms"), std::string::npos) << First[1];
  EXPECT_EQ(First[2], "");  // no duration while monitoring is off
  EXPECT_TRUE(F->btPingNow.Enabled());

  F->acAddExecute();  // an empty name is added too
  EXPECT_EQ(F->lvHosts.ItemCount(), 2);
  ASSERT_TRUE(PumpUntil([&] { return !F->Pinging(); }, 10000));
  F->acAddExecute();
  EXPECT_EQ(F->lvHosts.ItemCount(), 2);

  F->cbGoneOffline.SetChecked(true);
  F->cbGoneOfflineClick();
  EXPECT_TRUE(ConnMonHosts.Enabled.load());
  EXPECT_NE(Row(*F, 0)[2], "");
  HoldForALook();

  // Deleting needs a selection and removes that host.
  F->lvHosts.SetSelectedIndex(0);
  PumpUntil([&] { return F->btnDelete.Enabled(); }, 1000);
  EXPECT_TRUE(F->btnDelete.Enabled());
  F->acDeleteExecute();
  ASSERT_EQ(F->lvHosts.ItemCount(), 1);
  EXPECT_EQ(Row(*F, 0)[0], "");

  // Closing hands the switch back to the monitor, unticked here.
  F->cbGoneOffline.SetChecked(false);
  F->Close();
  PumpUntil([] { return !Screen().FindForm<TfmConnMon>(); });
  EXPECT_FALSE(ConnMonHosts.Enabled.load());
  TConnMonLock L(ConnMonHosts);
  EXPECT_EQ(ConnMonHosts.Count(), 1u);  // the host list outlives the window
}

// A name server that does not answer: Ping Now returns at once and the window keeps working; the
// rows follow the answers, a click meanwhile asks once more, and a window closed during a lookup
// goes at once while its worker ends alone.
TEST_F(ConnMonFormTest, PingNowWaitsForTheNameServerOffTheWindowsThread) {
  TScriptedNetwork Net;
  Net.Host("up.example", "127.0.0.1", 3);
  std::mutex Lock;
  std::condition_variable Released;
  bool Go = false;
  Net.DuringResolve = [&](const std::string&) {
    std::unique_lock L(Lock);
    Released.wait(L, [&] { return Go; });
  };
  SetConnMonNetwork(&Net);
  const auto Release = [&] {
    {
      std::lock_guard L(Lock);
      Go = true;
    }
    Released.notify_all();
  };
  {
    TConnMonLock L(ConnMonHosts);
    ConnMonHosts.AddHost("up.example");
  }
  TfmConnMon* F = ShowConnMonForm();
  F->acPingNowExecute();
  EXPECT_TRUE(F->Pinging());
  F->acPingNowExecute();  // asked again while the first waits
  int Ticks = 0;
  TTimer Beat;
  Beat.SetInterval(20);
  Beat.OnTimer = [&] { ++Ticks; };
  Beat.SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return Ticks >= 5; }, 10000));
  EXPECT_EQ(Row(*F, 0)[1], ConnMonStatusText(TConnMonHostItem("up.example")));  // nothing known yet
  Release();
  ASSERT_TRUE(PumpUntil([&] { return !F->Pinging(); }, 10000));
  EXPECT_EQ(Net.AskedCount(), 2u);  // the second click's round followed the first
  EXPECT_NE(Row(*F, 0)[1].find(" ms"), std::string::npos) << Row(*F, 0)[1];

  {
    std::lock_guard L(Lock);
    Go = false;
  }
  F->acPingNowExecute();
  F->Close();
  EXPECT_TRUE(PumpUntil([] { return !Screen().FindForm<TfmConnMon>(); }, 2000));
  Release();
  // The worker uses the scripted network: it ends before the network goes.
  EXPECT_TRUE(WaitForAbandonedThreads(10000));
  SetConnMonNetwork(nullptr);
}

TEST_F(ConnMonFormTest, TheLogFollowsTheTableAndClearsAfterTheQuestion) {
  TFakeClock Clock{TLocalTime{2024, 6, 15, 12, 0, 0, 0}};
  TScopedClock UseClock{Clock};
  TConnMonThread::LogEvent('E');
  TfmConnMon* F = ShowConnMonForm();
  EXPECT_EQ(F->LogLineCount(), 1);
  EXPECT_NE(F->mmLog.Text().find("Offline"), std::string::npos);

  // A row the monitor writes shows up at the next timer pass, newest first.
  Clock.Set(TLocalTime{2024, 6, 15, 12, 5, 0, 0});
  TConnMonThread::LogEvent('S');
  ASSERT_TRUE(PumpUntil([&] { return F->LogLineCount() == 2; }, 5000));
  const std::string Log = F->mmLog.Text();
  EXPECT_LT(Log.find("Online"), Log.find("Offline")) << Log;

  std::vector<std::string> Questions;
  F->OnConfirm = [&](const std::string& Q) {
    Questions.push_back(Q);
    return Questions.size() > 1;
  };
  F->btnClearClick();
  EXPECT_EQ(CountConnMonLog(*DiskDB), 2);
  F->btnClearClick();
  EXPECT_EQ(Questions, (std::vector<std::string>(2, "Clear the connection uptime log?")));
  EXPECT_EQ(CountConnMonLog(*DiskDB), 0);
  EXPECT_EQ(F->mmLog.Text(), "");
  EXPECT_EQ(DiskDB->LockCount(), 0);
}

TEST(InputQuery, OkGivesTheEditedTextAndCancelKeepsTheOld) {
  Application().Initialize();
  for (const bool Ok : {true, false}) {
    std::string Value = "old";
    // The box is modal: the answer comes from a timer that finds it.
    TTimer Answer;
    Answer.SetInterval(50);
    Answer.OnTimer = [&] {
      TInputQueryForm* Form = Screen().FindForm<TInputQueryForm>();
      if (!Form || !Form->Visible()) return;
      Answer.OnTimer = nullptr;
      EXPECT_EQ(Form->PromptLabel.Text(), "Enter a host name");
      Form->ValueEdit.SetText("example.org");
      (Ok ? Form->ModalCtrl.OKButton : Form->ModalCtrl.CancelButton).Click();
    };
    EXPECT_EQ(InputQuery(nullptr, "Host Name", "Enter a host name", Value), Ok);
    EXPECT_EQ(Value, Ok ? "example.org" : "old");
  }
}
