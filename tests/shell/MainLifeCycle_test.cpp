// The main window's life over a fake window that writes down what it is asked to do.
#include "shell/MainLifeCycle.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/Barrier.h"
#include "common/Exceptions.h"
#include "engine/PrivateMessages.h"
#include "engine/Settings.h"
#include "engine/Shared.h"

namespace {

// Indexed by TCreateStep, so each name has to stand at its enum value; step 0 logs as "scale".
const char* const CreateNames[] = {"scale", "hour status", "icon", "hook", "means", "launch list", "month box",
                                   "histogram", "notices", "read-only", "hour display", "launch view", "lan",
                                   "ignore lan", "adapters", "controls", "dialup", "update texts", "wizard",
                                   "tray", "timers", "pages"};
const char* const ApplyNames[] = {"router", "stop capture", "entry", "graph window", "histograms",
                                  "state icon", "graph display", "graph texts", "tray hint"};
const char* const ShutdownNames[] = {"stop timers", "hide tray", "close graph", "columns",
                                     "flush", "save", "free"};
// Only the lengths are checked at compile time. Two names swapped inside a table would still
// compile and give a log that names the wrong step.
static_assert(std::size(CreateNames) == fcCount && std::size(ApplyNames) == asCount &&
              std::size(ShutdownNames) == sdCount);

// Stands in for the main window: requests end in Log under a short name, and tests script failures
// and re-entrant calls by that name. The three queries (IsGraphVisible, AreMeansZero,
// IsCaptureRunning) answer from plain flags and log nothing, so asking them does not disturb an
// expected log.
struct TFakeWindow : IMainFormSteps {
  std::vector<std::string> Log;
  std::set<std::string> Failing;           // steps that raise an Exception
  std::map<std::string, std::function<void()>> During;  // run inside a step
  bool GraphVisible = false, CaptureRunning = false, MeansZero = false;
  int CaptureStartsToFail = 0;

  // Logs first, then runs the hook, then raises, so a failing step still appears in Log and
  // anything its hook causes comes after its name. Callbacks that push to Log directly, such as
  // ShowBalloon, cannot be made to fail.
  void Do(const std::string& Name) {
    Log.push_back(Name);
    if (auto F = During.find(Name); F != During.end()) F->second();
    if (Failing.count(Name)) throw Exception(Name + " failed");
  }
  void RunCreateStep(TCreateStep S) override { Do(CreateNames[S]); }
  void RunApplyStep(TApplyStep S) override { Do(ApplyNames[S]); }
  void RunShutdownStep(TShutdownStep S) override { Do(ShutdownNames[S]); }
  void LanExchangeFailed(const std::string& R) override { Log.push_back("lan failed: " + R); }
  void ShowErrorMessage(const std::string& T) override { Log.push_back("error: " + T); }
  void ShowBalloon(const std::string& T, const std::string& M) override { Log.push_back("balloon: " + T + ": " + M); }
  void PostToMainWindow(uint32_t Msg) override { Log.push_back("post " + std::to_string(Msg)); }
  bool IsGraphVisible() override { return GraphVisible; }
  void ShowHelloBalloon() override { Do("hello"); }
  void CheckUpdatesNow() override { Do("update now"); }
  void CheckUpdatesAuto() override { Do("update auto"); }
  void AutoDial() override { Do("autodial"); }
  void ShowTrayMenu() override { Do("tray menu"); }
  void RoutersChanged() override { Do("routers"); }
  void TickNow() override { Do("tick"); }
  void HideGraphInFullScreen() override { Do("full screen"); }
  void ProcessQuotaOveruse() override { Do("quota"); }
  bool AreMeansZero() override { return MeansZero; }
  bool IsCaptureRunning() override { return CaptureRunning; }
  void StopCapture() override { Do("capture stop"); }
  bool StartCapture() override {
    Do("capture start");
    // Counts down to success while alternating the kind of failure: from 3 the first start leaves
    // 2 and is refused, the second leaves 1 and raises, the third leaves 0 and is refused, the
    // fourth returns true.
    if (CaptureStartsToFail > 0) {
      if (--CaptureStartsToFail % 2) throw Exception("no device");
      return false;
    }
    return true;
  }
  void ScheduleCaptureRetry(uint32_t Ms) override { Log.push_back("retry in " + std::to_string(Ms)); }
  void SetSamplingEnabled(bool E) override { Log.push_back(E ? "sampling on" : "sampling off"); }
  void RestartSampling() override { Do("restart sampling"); }
  void SaveGraphBounds() override { Do("save bounds"); }
  void RestoreGraphBounds() override { Do("restore bounds"); }

  std::vector<std::string> Take() { return std::exchange(Log, {}); }
};

class MainLifeCycle : public ::testing::Test {
protected:
  void SetUp() override {
    // Errors handed to the global handler are kept as text, so a test can tell a reported failure
    // from one that was ignored or shown another way.
    SetExceptionHandler([this](std::exception_ptr P) {
      try {
        std::rethrow_exception(P);
      } catch (const std::exception& E) {
        Reported.push_back(E.what());
      }
    });
    // Creation and shutdown change these globals, so they are set here and again in TearDown to
    // keep one test from affecting the next.
    FormReady = false;
    DialupLoggingAvailable = true;
  }
  void TearDown() override {
    // The handler captures this fixture and must be gone before the fixture is destroyed.
    SetExceptionHandler(nullptr);
    FormReady = false;
    DialupLoggingAvailable = true;
  }
  // Brings Life to the running state and drops the creation log, so a test sees only its own
  // steps.
  void Create(const TCreateOptions& O = {}) {
    Life.FormCreate(O);
    W.Log.clear();
  }

  TFakeWindow W;
  TMainLifeCycle Life{W};
  std::vector<std::string> Reported;
};

using TLog = std::vector<std::string>;

TEST_F(MainLifeCycle, CreationRunsEveryStepInOrderAndPostsWhereTheyStand) {
  Life.FormCreate({.SyncInstances = true, .FirstRun = true, .Hello = true});
  // The posted messages stand among the steps: 1426 after the update texts, 1424 after the wizard,
  // 1432 last. That makes 22 steps and 3 posts.
  EXPECT_EQ(W.Take(), (TLog{"scale", "hour status", "icon", "hook", "means", "launch list", "month box", "histogram",
                            "notices", "read-only", "hour display", "launch view", "lan", "ignore lan", "adapters",
                            "controls", "dialup", "update texts", "post 1426", "wizard", "post 1424", "tray",
                            "timers", "pages", "post 1432"}));
  EXPECT_TRUE(FormReady);
  EXPECT_TRUE(Life.Created());

  // Without the sync option, the first run and "hello", their steps are left out.
  TFakeWindow Plain;
  TMainLifeCycle(Plain).FormCreate({});
  const TLog L = Plain.Take();
  for (const char* Absent : {"lan", "wizard", "post 1424"}) EXPECT_EQ(std::count(L.begin(), L.end(), Absent), 0) << Absent;
  // The 25 entries above less "lan", "wizard" and "post 1424".
  EXPECT_EQ(L.size(), 22u);
  EXPECT_TRUE(Reported.empty());
}

TEST_F(MainLifeCycle, AFailingStepIsReportedAndCreationEndsInARunningProgram) {
  // The six failures take four routes: the LAN and adapter steps have messages of their own,
  // dial-up clears a flag, the tray stays silent, and the histogram and the wizard go to the
  // general handler.
  W.Failing = {"lan", "adapters", "dialup", "tray", "histogram", "wizard"};
  Life.FormCreate({.SyncInstances = true, .FirstRun = true});
  const TLog L = W.Take();
  auto Has = [&](const std::string& S) { return std::find(L.begin(), L.end(), S) != L.end(); };
  EXPECT_TRUE(Has("lan failed: lan failed"));
  EXPECT_TRUE(Has("error: Unable to enumerate network connections: adapters failed"));
  EXPECT_FALSE(DialupLoggingAvailable);
  // The tray icon is retried by the tick: nothing is shown; the others reach the error box.
  EXPECT_EQ(Reported, (TLog{"histogram failed", "wizard failed"}));
  EXPECT_TRUE(Has("timers"));
  EXPECT_EQ(L.back(), "post 1432");
  EXPECT_TRUE(FormReady);
}

TEST_F(MainLifeCycle, MessagesDuringCreationWaitForItsEnd) {
  // A second copy asks for the menu while the wizard is open; its modal loop also sees 1426 and 1432.
  W.During["wizard"] = [&] {
    // True means the message is taken, though its action is put off until creation is over.
    for (uint32_t Msg : {TM_SHOWTRAYMENU, TM_CHECKUPDATESAUTO, TM_TICKNOW}) EXPECT_TRUE(Life.HandlePrivateMessage(Msg));
  };
  Life.FormCreate({.FirstRun = true});
  TLog L = W.Take();
  EXPECT_EQ(std::count(L.begin(), L.end(), "tray menu"), 0);
  EXPECT_EQ(std::count(L.begin(), L.end(), "tick"), 0);
  // The held messages are posted again at the end, here in ascending number although the menu's
  // 1428 arrived first.
  EXPECT_EQ(TLog(L.end() - 3, L.end()), (TLog{"post 1426", "post 1428", "post 1432"}));

  for (uint32_t Msg : {TM_SHOWHELLO, TM_CHECKUPDATESNOW, TM_CHECKUPDATESAUTO, TM_AUTODIAL, TM_SHOWTRAYMENU,
                       TM_ROUTERSCHANGED, TM_TICKNOW})
    EXPECT_TRUE(Life.HandlePrivateMessage(Msg));
  EXPECT_EQ(W.Take(), (TLog{"hello", "update now", "update auto", "autodial", "tray menu", "routers", "tick"}));
  // The statistics window's message and the neighbours of the range are not ours.
  for (uint32_t Msg : {1423u, TM_REFRESHSTATS, 1430u, 1433u}) EXPECT_FALSE(Life.HandlePrivateMessage(Msg));
  EXPECT_TRUE(W.Take().empty());
}

TEST_F(MainLifeCycle, SettingsApplyInOrderAndTheStateIconOnlyWithoutNumbers) {
  const bool SavedShow = ShowInTray;
  const uint8_t SavedLine = LineType;
  // Of the three cases only ShowInTray with LineType 2 leaves the icon step out; turning
  // ShowInTray off or setting LineType to 0 brings it back.
  struct {
    bool Show;
    uint8_t Line;
    bool StateIcon;
  } Cases[] = {{false, 2, true}, {true, 0, true}, {true, 2, false}};
  for (const auto& C : Cases) {
    ShowInTray = C.Show, LineType = C.Line;
    Life.ApplySettings();
    TLog Expected(std::begin(ApplyNames), std::end(ApplyNames));
    if (!C.StateIcon) Expected.erase(Expected.begin() + asStateIcon);
    EXPECT_EQ(W.Take(), Expected) << C.Show << " " << int(C.Line);
  }
  ShowInTray = SavedShow, LineType = SavedLine;
}

TEST_F(MainLifeCycle, ShutdownRunsOnceAndEveryStepDespiteErrors) {
  const bool Saved = DisplayOnStartup;
  Create();
  W.GraphVisible = true;
  W.Failing = {"hide tray", "close graph", "flush", "save"};
  Life.Shutdown();
  // The timers stop first; the usage is written before the settings; a failing step ends nothing.
  EXPECT_EQ(W.Take(), TLog(std::begin(ShutdownNames), std::end(ShutdownNames)));
  EXPECT_EQ(Reported, (TLog{"close graph failed", "flush failed", "save failed"}));  // the tray's is ignored
  // Shutdown stores whether the graph was visible, which is why the Hidden window below gives
  // false.
  EXPECT_TRUE(DisplayOnStartup);
  EXPECT_FALSE(FormReady);
  EXPECT_TRUE(Life.IsShutDown());

  // Nothing runs on freed objects afterwards.
  Life.Shutdown();
  Life.BackgroundTimerTimer();
  Life.PowerBroadcast(pbtSuspend);
  // Still claimed after shutdown, but without any action.
  EXPECT_TRUE(Life.HandlePrivateMessage(TM_TICKNOW));
  EXPECT_FALSE(Life.EndSession(false));
  EXPECT_TRUE(W.Take().empty());

  TFakeWindow Hidden;
  TMainLifeCycle H(Hidden);
  H.FormCreate({});
  H.Shutdown();
  EXPECT_FALSE(DisplayOnStartup);
  DisplayOnStartup = Saved;
}

TEST_F(MainLifeCycle, OnlyARealSessionEndShutsDown) {
  Create();
  Life.QueryEndSession();
  // The query writes the usage but stops nothing, because the session end can still be cancelled.
  EXPECT_EQ(W.Take(), TLog{"flush"});
  EXPECT_FALSE(Life.EndSession(false));  // cancelled: sampling goes on
  EXPECT_TRUE(W.Take().empty());
  EXPECT_FALSE(Life.IsShutDown());
  Life.BackgroundTimerTimer();
  EXPECT_FALSE(W.Take().empty());
  EXPECT_TRUE(Life.EndSession(true));
  EXPECT_EQ(W.Take(), TLog(std::begin(ShutdownNames), std::end(ShutdownNames)));
}

TEST_F(MainLifeCycle, BackgroundTimerDoesTheMinuteWorkOnceAMinuteEvenAfterErrors) {
  Life.BackgroundTimerTimer();  // before creation: nothing exists yet
  EXPECT_TRUE(W.Take().empty());
  Create();
  W.Failing = {"quota"};
  int Quota = 0, Balloons = 0;
  for (int I = 0; I < 121; ++I) {
    Life.BackgroundTimerTimer();
    for (const auto& S : W.Take()) Quota += S == "quota", Balloons += S == "balloon: Unexpected exception occurred: quota failed";
  }
  EXPECT_EQ(Quota, 3);  // runs 0, 60 and 120
  EXPECT_EQ(Balloons, 3);
  // Exactly the 121 runs of the loop: the call before creation was not counted, and a failing
  // quota step does not hold the counter back.
  EXPECT_EQ(Life.BackgroundTickCount, 121u);

  // The silent-capture watchdog: only a running capture whose means are both 0.
  W.Failing.clear();
  struct {
    bool Running, Zero, Restart;
  } Cases[] = {{true, true, true}, {true, false, false}, {false, true, false}};
  for (const auto& C : Cases) {
    // Puts the next run on a minute boundary, so one call is enough to reach the watchdog.
    Life.BackgroundTickCount = 0;
    W.CaptureRunning = C.Running, W.MeansZero = C.Zero;
    Life.BackgroundTimerTimer();
    const TLog L = W.Take();
    // Two entries belong to each minute run here; a restart adds the stop and the start, which
    // makes 4.
    EXPECT_EQ(L.size(), C.Restart ? 4u : 2u) << C.Running << C.Zero;
    if (C.Restart) {
      EXPECT_EQ(TLog(L.end() - 2, L.end()), (TLog{"capture stop", "capture start"}));
    }
  }
}

TEST_F(MainLifeCycle, StandbyDetachesSamplingOnceAndResumeReattachesIt) {
  Create();
  Life.PowerBroadcast(pbtResumeSuspend);  // no suspend before
  EXPECT_TRUE(W.Take().empty());
  // Three ways up times two ways down give 6 pairs that have to behave alike: InStandby remembers
  // that the machine sleeps, not which event said so.
  for (uint32_t Resume : {pbtResumeSuspend, pbtResumeStandby, pbtResumeAutomatic}) {
    for (uint32_t Suspend : {pbtSuspend, pbtStandby}) {
      Life.PowerBroadcast(Suspend);
      EXPECT_EQ(W.Take(), (TLog{"sampling off", "save bounds"}));
      Life.PowerBroadcast(pbtSuspend);  // a second one
      EXPECT_TRUE(W.Take().empty());
      EXPECT_TRUE(Life.InStandby);
      Life.PowerBroadcast(Resume);
      EXPECT_EQ(W.Take(), (TLog{"restart sampling", "sampling on", "restore bounds"}));
      EXPECT_FALSE(Life.InStandby);
      // Windows can send more than one resume event for a wake-up; the second finds InStandby
      // already cleared.
      Life.PowerBroadcast(Resume);
      EXPECT_TRUE(W.Take().empty());
    }
  }
  Life.PowerBroadcast(10);  // other events
  EXPECT_TRUE(W.Take().empty());
}

TEST_F(MainLifeCycle, ResumeRestartsTheCaptureFromATimer) {
  Create();
  W.CaptureRunning = true;
  // Three failed starts (raised or refused), then it starts.
  W.CaptureStartsToFail = 3;
  Life.PowerBroadcast(pbtSuspend);
  W.Take();
  Life.PowerBroadcast(pbtResumeAutomatic);
  // The first attempt is made inside the resume itself. Its failure only schedules a retry, so
  // sampling and the bounds come back without waiting for the capture.
  EXPECT_EQ(W.Take(), (TLog{"capture stop", "capture start", "retry in 1000", "restart sampling", "sampling on",
                            "restore bounds"}));
  // The second start raises and the third is refused, and both lead to the same log.
  for (int I = 0; I < 2; ++I) {
    Life.CaptureRetryTimer();
    EXPECT_EQ(W.Take(), (TLog{"capture start", "retry in 1000"}));
  }
  Life.CaptureRetryTimer();
  EXPECT_EQ(W.Take(), TLog{"capture start"});
  Life.CaptureRetryTimer();  // nothing pending
  EXPECT_TRUE(W.Take().empty());

  // It gives up after ten attempts.
  W.CaptureStartsToFail = 100;
  Life.PowerBroadcast(pbtSuspend);
  Life.PowerBroadcast(pbtResumeSuspend);
  W.Take();
  // Counts the start made during the resume, whose log was just discarded. The timer adds 9, and
  // the other 11 of its 20 calls start nothing.
  int Starts = 1;
  for (int I = 0; I < 20; ++I) {
    Life.CaptureRetryTimer();
    for (const auto& S : W.Take()) Starts += S == "capture start";
  }
  EXPECT_EQ(Starts, 10);

  // A suspend or the end cancels the retries.
  for (bool ByShutdown : {false, true}) {
    // On the second pass Life is still in standby from the first, so this suspend is ignored and
    // the resume begins a new series of attempts.
    Life.PowerBroadcast(pbtSuspend);
    Life.PowerBroadcast(pbtResumeSuspend);
    W.Take();
    if (ByShutdown) {
      Life.Shutdown();
    } else {
      Life.PowerBroadcast(pbtStandby);
    }
    const TLog L = W.Take();
    // The delay of 0 takes back the pending retry, and it comes before the other steps of the
    // suspend or shutdown.
    EXPECT_EQ(L.front(), "retry in 0");
    Life.CaptureRetryTimer();
    EXPECT_TRUE(W.Take().empty());
  }
}

}  // namespace
