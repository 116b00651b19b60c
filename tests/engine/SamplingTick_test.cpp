/*
 * Drives the sampling tick by hand and compares what one fake, playing the adapters, totals, tray,
 * consumers and host at once, has recorded. A test queues counter readings, calls TimerTimer once
 * per reading and expects samples that are differences of successive readings, so N good readings
 * in a row give N-1 samples. The tick reads its settings from globals: the fixture saves and
 * restores most of them, while the tests that change the notification settings reset those
 * themselves. Time comes from a fake clock that stands still until a test moves it, which decides
 * whether a tick falls near the full hour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <vector>

#include "../common/TempFolder.h"
#include "common/Exceptions.h"
#include "engine/PrivateMessages.h"
#include "engine/SamplingTick.h"
#include "engine/Settings.h"
#include "engine/Shared.h"
#include "platform/FakeClock.h"
#include "platform/Locale.h"

namespace {

using TPair = std::pair<uint64_t, uint64_t>;
// A reading the fake reports as failed.
constexpr TPair Failed{UINT64_MAX, UINT64_MAX};

// One fake for every part around the tick; it records what the tick did.
struct TFakeParts : ITickAdapters, IPendingTotals, ITickTray, ITickConsumers, ITickHost {
  // adapters
  std::optional<TAdapterEntry> Entry = TAdapterEntry("eth", "{G}", {}, {}, akInterface, 1, true);
  bool Excluded = false;
  bool AddressChanged = false;
  int AddressChanges = 0;
  // Taken one per ReadCounters call. Once the queue is empty the last reading repeats, so further
  // ticks see counters that stand still, or a failed read again if the last one was Failed.
  std::deque<TPair> Readings;
  TPair LastReading{0, 0};
  int JustMonitoredReads = 0;
  // Answers true once and clears itself, so setting the flag affects a single tick.
  bool AddressChangeCompleted() override { return std::exchange(AddressChanged, false); }
  void HandleAddressChange() override { ++AddressChanges; }
  const TAdapterEntry* GetCurrentAdapter() override { return Entry ? &*Entry : nullptr; }
  bool IsNetworkExcluded() override { return Excluded; }
  TCounterReading ReadCounters(const TAdapterEntry&, bool JustMonitored) override {
    JustMonitoredReads += JustMonitored;
    if (!Readings.empty()) LastReading = Readings.front(), Readings.pop_front();
    // A default reading lacks the true that a good one carries as its third member; that is how a
    // failure is told from counters that are really 0.
    if (LastReading == Failed) return {};
    return {LastReading.first, LastReading.second, true};
  }
  // totals
  std::vector<TPair> Stored;
  std::vector<uint32_t> DialupSeconds;
  int Flushes = 0, BriefFlushes = 0;
  bool FlushFails = false;
  // Whatever a tick adds must be marked as pending; checking it here covers each test that stores
  // traffic.
  void AddTraffic(uint64_t In, uint64_t Out, uint32_t Dialup, bool Pending) override {
    EXPECT_TRUE(Pending);
    Stored.push_back({In, Out});
    DialupSeconds.push_back(Dialup);
  }
  void FlushUsage(bool Brief) override {
    // Throws before it counts, so Flushes holds the successful flushes alone.
    if (FlushFails) throw Exception("disk I/O error");
    ++Flushes;
    BriefFlushes += Brief;
  }
  THourStatus GetCurrentHourStatus() override { return hsOffPeakHour; }
  std::vector<std::string> RowUsers;
  void SetRowUser(const std::string& U) override { RowUsers.push_back(U); }
  // tray
  bool Visible = true;
  bool TrayRefuses = false;
  std::vector<int> StateIcons;
  std::vector<std::string> Hints, Balloons;
  bool GetVisible() override { return Visible; }
  void SetVisible(bool V) override {
    // Throws before Visible changes, so the icon still counts as hidden at the next tick, which
    // then tries again.
    if (TrayRefuses) throw Exception("tray refused");
    Visible = V;
  }
  void SetStateIcon(int I) override { StateIcons.push_back(I); }
  void SetHint(const std::string& H) override { Hints.push_back(H); }
  void ShowBalloon(const std::string& T, const std::string& X) override { Balloons.push_back(T + "|" + X); }
  // consumers
  std::vector<TPair> Shown;
  std::vector<std::pair<uint32_t, uint32_t>> Notified;
  int TrayGraphUpdates = 0, Reports = 0;
  bool GraphFails = false;
  std::function<void()> DuringGraph;
  void GraphAddSample(uint64_t In, uint64_t Out) override {
    // The hook runs before the sample is recorded and before the failure check, so a test can call
    // into the tick while it is in the middle of its work.
    if (DuringGraph) DuringGraph();
    if (GraphFails) throw Exception("graph failed");
    Shown.push_back({In, Out});
  }
  void UpdateTrayGraphIcon() override { ++TrayGraphUpdates; }
  void NotifySample(uint32_t In, uint32_t Out) override { Notified.push_back({In, Out}); }
  std::vector<size_t> WindowRestarts;  // the count of samples notified before each restart
  void RestartNotifyWindow() override { WindowRestarts.push_back(Notified.size()); }
  bool IsGraphShown() override { return GraphShown; }
  std::vector<std::string> Panels;
  bool GraphShown = false;
  void SetInfoPanelText(const std::string& T) override { Panels.push_back(T); }
  void RunScheduledReports() override { ++Reports; }
  // host
  std::vector<std::pair<uint32_t, uint32_t>> Posted;  // (message, tick count when posted)
  std::vector<bool> SamplingSwitches;
  int FailedExits = 0;
  // Points at the tick's own counter, so each posted message is stamped with the count at that
  // moment. While it is null the stamp is 0.
  uint32_t* TickCountOf = nullptr;
  void PostToMainWindow(uint32_t Msg) override { Posted.push_back({Msg, TickCountOf ? *TickCountOf : 0}); }
  void SetSamplingEnabled(bool E) override { SamplingSwitches.push_back(E); }
  void TrayIconFailedExit() override { ++FailedExits; }
  bool Dialup = false;
  bool IsDialupConnected() override { return Dialup; }
  void GetInfoText(int Kind, std::string& Title, std::string& Text) override {
    Title = "T" + std::to_string(Kind);
    Text = "x";
  }
  int PostedCount(uint32_t Msg) const {
    int N = 0;
    for (auto& P : Posted) N += P.first == Msg;
    return N;
  }
};

class SamplingTickTest : public ::testing::Test {
protected:
  void SetUp() override {
    Saved = {UsageAdjustment, SwapInOut, DialUpAutoConnectDelay, WriteGraphDataCSVFile, TrayIconHoverMode,
             HideNotificationAreaIcon, GraphSummaryEnabled, GraphInfoMode};
    // T takes P in its constructor, so the link back from P to T's counter is made here, when both
    // exist.
    P.TickCountOf = &T.TickCount;
    // Half past the hour is far from the full hour, so a test that sets no time of its own meets
    // no flush of that kind.
    Clock.Set({2026, 12, 21, 12, 30, 10});
  }
  // GoogleTest runs this after a failed ASSERT as well, so a failing test does not leave its
  // settings to the next one.
  void TearDown() override {
    UsageAdjustment = Saved.Factor;
    SwapInOut = Saved.Swap;
    DialUpAutoConnectDelay = Saved.Delay;
    WriteGraphDataCSVFile = Saved.Log;
    TrayIconHoverMode = Saved.Hover;
    HideNotificationAreaIcon = Saved.Hide;
    GraphSummaryEnabled = Saved.Summary;
    GraphInfoMode = Saved.InfoMode;
  }
  void Ticks(int N) {
    for (int I = 0; I < N; ++I) T.TimerTimer();
  }
  struct {
    double Factor;
    bool Swap;
    int32_t Delay;
    std::string Log;
    uint8_t Hover;
    bool Hide;
    bool Summary;
    uint8_t InfoMode;
  } Saved;
  TFakeClock Clock;
  // Declared between Clock and T: the fake clock is in force before the tick is built, and this
  // scope ends before the clock it refers to is destroyed.
  TScopedClock ClockScope{Clock};
  TFakeParts P;
  TSamplingTick T{TTickParts{P, P, P, P, P}};
};

// One row of the table: settings, the readings to queue and the two expected results. They are
// kept apart because a factor of 2 or a swap changes what is shown but not what is stored.
struct TReadingCase {
  const char* Name;
  double Factor;
  bool Swap;
  std::vector<TPair> Readings;
  std::vector<TPair> Shown;   // what the graph receives
  std::vector<TPair> Stored;  // what the pending totals receive
};

TEST_F(SamplingTickTest, ReadingsBecomeSamples) {
  // Near32 lies 296 below 2^32, so a following 50 looks like a wrapped 32-bit counter. The step is
  // not bridged: the row's four readings give one sample of 100 each way, and no sample of 296 +
  // 50 = 346. With Huge the raw step is 1, and the row expects a sample of zero rather than no
  // sample.
  const uint64_t Near32 = 4294967000ull, Huge = uint64_t(1) << 62;
  const std::vector<TReadingCase> Cases = {
      {"first tick records nothing", 1, false, {{100, 200}}, {}, {}},
      {"two readings make a sample", 1, false, {{100, 200}, {150, 260}}, {{50, 60}}, {{50, 60}}},
      // A counter that is still 0 is a reading: a link that has only received so far counts.
      {"zero received counter", 1, false, {{0, 100}, {0, 200}}, {{0, 100}}, {{0, 100}}},
      {"zero sent counter", 1, false, {{100, 0}, {200, 0}, {350, 0}}, {{100, 0}, {150, 0}}, {{100, 0}, {150, 0}}},
      {"both still zero", 1, false, {{0, 0}, {0, 0}}, {{0, 0}}, {{0, 0}}},
      // A failed read is none: no sample on either side of it, and no step back either.
      {"failed read", 1, false, {{100, 100}, Failed, {300, 300}, {400, 400}}, {{100, 100}}, {{100, 100}}},
      {"32-bit wrap resets once", 1, false, {{Near32, 100}, {50, 200}, {150, 300}, {250, 400}}, {{100, 100}}, {{100, 100}}},
      {"factor 2 shows double, stores raw", 2, false, {{100, 100}, {150, 131}}, {{100, 62}}, {{50, 31}}},
      {"factor 0 records nothing", 0, false, {{100, 100}, {150, 130}}, {}, {}},
      {"swap exchanges what is shown only", 1, true, {{100, 100}, {150, 130}}, {{30, 50}}, {{50, 30}}},
      {"negative factor records nothing", -3, false, {{100, 100}, {150, 130}}, {}, {}},
      {"NaN factor counts as 1", std::nan(""), false, {{100, 100}, {150, 130}}, {{50, 30}}, {{50, 30}}},
      {"huge factor saturates", 1e300, false, {{Huge, Huge}, {Huge + 1, Huge + 1}}, {{0, 0}}, {{0, 0}}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new fake and tick for each row, so no earlier reading can serve as the base of this row's
    // first one.
    TFakeParts Fake;
    TSamplingTick Tick{TTickParts{Fake, Fake, Fake, Fake, Fake}};
    UsageAdjustment = C.Factor;
    SwapInOut = C.Swap;
    Fake.Readings.assign(C.Readings.begin(), C.Readings.end());
    for (size_t I = 0; I < C.Readings.size(); ++I) Tick.TimerTimer();
    EXPECT_EQ(Fake.Shown, C.Shown);
    EXPECT_EQ(Fake.Stored, C.Stored);
    // Odd factors (0, negative, NaN, huge) are handled as values and do not count as failures to
    // report.
    EXPECT_TRUE(Fake.Balloons.empty());
    // LastDelta is a global shared by the ticks of all rows, so it is compared only where this row
    // produced a sample. It holds the shown figures, after factor and swap: 30 and 50 in the swap
    // row.
    if (!C.Shown.empty()) {
      EXPECT_EQ(TPair(LastDelta.Received, LastDelta.Sent), C.Shown.back());
    }
  }
}

// NotifyHours 0 lets every hour status through, 1 the on-peak hours and 2 the off-peak ones, while
// a cleared EnableNotifications stops them all.
TEST_F(SamplingTickTest, NotificationsSeeOnlyTheHoursTheyWatch) {
  const struct {
    bool Enabled;
    uint8_t Hours;
    THourStatus Status;
    bool Notified;
  } Cases[] = {{true, 0, hsOffPeakHour, true},  {true, 0, hsIgnoreHour, true},   {true, 1, hsOnPeakHour, true},
               {true, 1, hsOffPeakHour, false}, {true, 2, hsOffPeakHour, true},  {true, 2, hsOnPeakHour, false},
               {false, 0, hsOnPeakHour, false}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Hours) + " " + std::to_string(int(C.Status)));
    TFakeParts Fake;
    TSamplingTick Tick{TTickParts{Fake, Fake, Fake, Fake, Fake}};
    EnableNotifications = C.Enabled;
    NotifyHours = C.Hours;
    // Set by hand, since the fake's totals report off-peak hours whatever the case wants. A flush
    // would bring that status in, but at 12:30 with a single sample there is none.
    Tick.HourStatus = C.Status;
    Fake.Readings = {{100, 100}, {150, 130}};
    Tick.TimerTimer();
    Tick.TimerTimer();
    EXPECT_EQ(Fake.Notified.size(), C.Notified ? 1u : 0u);
    EXPECT_EQ(Fake.Stored.size(), 1u);  // the totals count every hour
  }
  EnableNotifications = false;
  NotifyHours = 0;
}

// Eight readings over 3 + 2 + 3 ticks give two on-peak samples, two off-peak ones and three
// on-peak ones again, so 2 + 3 = 5 are notified. Sampling itself goes on through the off-peak
// ticks.
TEST_F(SamplingTickTest, TheNotificationWindowRestartsWhenItsHoursComeBack) {
  EnableNotifications = true;
  NotifyHours = 1;  // on-peak hours only
  for (uint64_t I = 1; I <= 8; ++I) P.Readings.push_back({100 * I, 100 * I});
  T.HourStatus = hsOnPeakHour;
  Ticks(3);  // two samples
  T.HourStatus = hsOffPeakHour;
  Ticks(2);  // not measured
  T.HourStatus = hsOnPeakHour;
  Ticks(3);
  // The window the samples of the off-peak hours left out starts again with the next on-peak one.
  EXPECT_EQ(P.Notified.size(), 5u);
  // The one restart was recorded with two samples notified, so it comes ahead of the third. The
  // first on-peak stretch causes none, and neither do the samples that follow within the second.
  EXPECT_EQ(P.WindowRestarts, std::vector<size_t>{2});
  EnableNotifications = false;
  NotifyHours = 0;
}

TEST_F(SamplingTickTest, FlushesAroundTheFullHourAndEverySixtiethSample) {
  const struct {
    int Minute, Second;
    bool Flush;
  } Moments[] = {{59, 57, false}, {59, 58, true}, {59, 59, true}, {0, 0, true},
                 {0, 1, true},    {0, 2, false},  {30, 59, false}};
  for (const auto& M : Moments) {
    SCOPED_TRACE(std::to_string(M.Minute) + ":" + std::to_string(M.Second));
    TFakeParts Fake;
    TSamplingTick Tick{TTickParts{Fake, Fake, Fake, Fake, Fake}};
    Fake.Readings = {{100, 100}, {200, 200}};
    // Both ticks run at the same moment, yet a single flush is expected: the first tick has no
    // sample, and a tick without one does not flush. The window runs from 59:58 to 0:01, both
    // included.
    Clock.Set({2026, 12, 21, 13, M.Minute, M.Second});
    Tick.TimerTimer();
    Tick.TimerTimer();
    ASSERT_EQ(Fake.Stored.size(), 1u);
    EXPECT_EQ(Fake.Flushes, M.Flush ? 1 : 0);
    if (M.Flush) {
      // The flush also brings in the hour status that the totals report, here the fake's fixed
      // answer.
      EXPECT_EQ(Tick.HourStatus, hsOffPeakHour);
    }
  }
  // Every sixtieth sample, at a time of no flush window.
  for (uint64_t I = 1; I <= 61; ++I) P.Readings.push_back({I * 10, I * 10});
  // The first reading is the base, so 61 ticks give 60 samples and the flush falls on the last.
  // The table above left the clock at 30:59, outside the hourly window.
  Ticks(61);
  EXPECT_EQ(P.Stored.size(), 60u);
  EXPECT_EQ(P.Flushes, 1);
  // The tick's own flushes never wait long for another process; the others (shutdown) wait.
  EXPECT_EQ(P.BriefFlushes, 1);
  T.FlushUsage();
  EXPECT_EQ(P.Flushes, 2);
  EXPECT_EQ(P.BriefFlushes, 1);
}

TEST_F(SamplingTickTest, MissingOrExcludedEntrySetsItsIconOnceAndClearsTheMeans) {
  P.Readings = {{100, 100}, {200, 200}};
  Ticks(2);
  ASSERT_EQ(T.MeanIn.Count(), 1);
  P.Entry.reset();
  Ticks(3);
  // Three ticks without an entry set the icon once, because it is set on a change of state and not
  // on each tick. The numbers seen here are 1 for a missing entry, 0 for normal sampling and 2 for
  // an excluded network.
  EXPECT_EQ(P.StateIcons, std::vector<int>{1});
  EXPECT_EQ(T.MeanIn.Count(), 0);
  EXPECT_EQ(T.MeanOut.Count(), 0);
  EXPECT_EQ(T.SampleCount, 0u);

  P.Entry = TAdapterEntry("eth", "{G}", {}, {}, akInterface, 1, true);
  P.Readings = {{300, 300}, {400, 400}};
  Ticks(2);
  EXPECT_EQ(P.StateIcons, (std::vector<int>{1, 0}));
  // One of the four reads so far was flagged as just monitored; the very first reads of a new tick
  // object and those of a returning entry are thus told apart.
  EXPECT_EQ(P.JustMonitoredReads, 1);
  EXPECT_EQ(P.Stored.back(), TPair(100, 100));

  P.Excluded = true;
  Ticks(2);
  EXPECT_EQ(P.StateIcons, (std::vector<int>{1, 0, 2}));
  // One sample comes from before the gap and one from after it. The step from 200 to 300 across
  // the gap is not stored, and the excluded ticks add nothing.
  EXPECT_EQ(P.Stored.size(), 2u);
}

TEST_F(SamplingTickTest, AddressChangeEndsTheTickAndRestartsSampling) {
  P.Readings = {{100, 100}, {200, 200}, {300, 300}, {400, 400}};
  Ticks(2);
  // Remembered here because the two sampling ticks have already been free to set hints.
  const size_t Hints = P.Hints.size();
  P.AddressChanged = true;
  Ticks(1);
  EXPECT_EQ(P.AddressChanges, 1);
  EXPECT_EQ(P.Hints.size(), Hints);  // no hint update on that tick
  // With the count back at zero, sampling needs a new base, so the next stored sample takes two
  // more ticks.
  EXPECT_EQ(T.SampleCount, 0u);
  Ticks(1);  // first reading after the restart records nothing
  EXPECT_EQ(P.Stored.size(), 1u);
  Ticks(1);
  EXPECT_EQ(P.Stored.size(), 2u);
}

TEST_F(SamplingTickTest, AutoDialAndUpdateCheckArePostedOnTheirTicks) {
  for (int Delay : {0, 5}) {
    SCOPED_TRACE(Delay);
    DialUpAutoConnectDelay = Delay;
    TFakeParts Fake;
    TSamplingTick Tick{TTickParts{Fake, Fake, Fake, Fake, Fake}};
    Fake.TickCountOf = &Tick.TickCount;
    for (int I = 0; I < 8; ++I) Tick.TimerTimer();
    ASSERT_EQ(Fake.PostedCount(TM_AUTODIAL), 1);
    // The count starts at 0, so a delay of 5 is met on the sixth tick, while the count still reads
    // 5. Eight ticks are enough to show that the message is not repeated right after.
    EXPECT_EQ(Fake.Posted[0].second, uint32_t(Delay));  // posted before the count moves on
  }
  // The update check: tick 600 takes no sample here, so the next sampling tick posts it, once.
  for (uint64_t I = 1; I <= 700; ++I) P.Readings.push_back({I * 10, I * 10});
  Ticks(599);
  P.Entry.reset();
  Ticks(1);
  EXPECT_EQ(P.PostedCount(TM_CHECKUPDATESAUTO), 0);
  P.Entry = TAdapterEntry("eth", "{G}", {}, {}, akInterface, 1, true);
  Ticks(40);
  EXPECT_EQ(P.PostedCount(TM_CHECKUPDATESAUTO), 1);
  T.RestartTickCount();
  Ticks(10);
  // Restarting the tick count does not make the check due again: ten more ticks post no second
  // one.
  EXPECT_EQ(P.PostedCount(TM_CHECKUPDATESAUTO), 1);
  EXPECT_EQ(P.Reports, 11 + 1);  // ticks 0, 60, ..., 600, and 0 again after the restart
}

TEST_F(SamplingTickTest, SampleLogAppendsLinesAndALockedOneStillCountsTheUsage) {
  TLocaleFormats F;
  F.ListSeparator = ";";
  F.ShortDateFormat = "dd.MM.yyyy";
  F.LongTimeFormat = "HH:mm:ss";
  // The separator and the date and time patterns of the log come from the locale, so they are
  // pinned to make the expected text the same on every machine.
  TFixedLocale Fixed(F);
  SetLocale(&Fixed);
  const TTempFolder Folder;
  const auto& Dir = Folder.Path();
  const auto Log = Dir / "samples.csv";
  WriteGraphDataCSVFile = Log.string();
  P.Readings = {{100, 100}, {150, 170}, {160, 190}};
  Ticks(3);
  std::string Text;
  {
    // Opened in binary mode, so the CR LF line ends are compared just as they were written.
    std::ifstream In(Log, std::ios::binary);
    Text.assign(std::istreambuf_iterator<char>(In), {});
  }
  // The first reading writes no line. Then 150-100 and 170-100 give 50;70, and 160-150 and 190-170
  // give 10;20. Both lines carry the same time because the clock stands still.
  EXPECT_EQ(Text, "21.12.2026;12:30:10;50;70\r\n21.12.2026;12:30:10;10;20\r\n");

  // A file that cannot be opened (here: a folder of that name) is reported once.
  WriteGraphDataCSVFile = Dir.string();
  P.Readings = {{200, 200}, {300, 300}, {400, 400}};
  // These readings carry on from 160 and 190, so all three ticks give a sample: two stored before
  // plus three now make five, although none of the three could be logged.
  Ticks(3);
  EXPECT_EQ(P.Balloons.size(), 1u);
  EXPECT_EQ(P.Stored.size(), 5u);
  // Fixed is local to this test, so the global locale must let go of it before it is destroyed.
  SetLocale(nullptr);
}

TEST_F(SamplingTickTest, FailuresAreContainedAndReported) {
  // A failing graph is reported once; the usage still counts.
  P.GraphFails = true;
  P.Readings = {{100, 100}, {200, 200}, {300, 300}, {400, 400}};
  Ticks(4);
  EXPECT_EQ(P.Stored.size(), 3u);
  ASSERT_EQ(P.Balloons.size(), 1u);
  EXPECT_EQ(P.Balloons[0], "Unexpected exception occurred|graph failed");
  P.GraphFails = false;

  // A failing flush ends that tick in the balloon; the next tick starts afresh.
  P.FlushFails = true;
  Clock.Set({2026, 12, 21, 12, 59, 58});
  P.Readings = {{500, 500}};
  // The step from 400 to 500 is a sample taken at 59:58, inside the flush window, so this tick
  // flushes and the fake throws.
  Ticks(1);
  EXPECT_EQ(P.Balloons.back(), "Unexpected exception occurred|disk I/O error");
  P.FlushFails = false;
  P.Readings = {{600, 600}};
  Ticks(1);
  // The clock still stands at 59:58, so one more tick is enough to flush again. The failed attempt
  // is not in this count.
  EXPECT_EQ(P.Flushes, 1);

  // A stored hover mode outside its table shows kind 0.
  TrayIconHoverMode = 9;
  Ticks(1);
  // The fake puts the kind it was asked for into the title, so "T0" shows that 9 was replaced by
  // 0. Title and text are joined by a line break.
  EXPECT_EQ(P.Hints.back(), "T0\r\nx");
}

TEST_F(SamplingTickTest, DatabaseTextsAreRebuiltOnlyNowAndThen) {
  for (uint64_t I = 1; I <= 130; ++I) P.Readings.push_back({I * 10, I * 10});
  TrayIconHoverMode = 0;  // the current rate: every tick
  Ticks(3);
  // The first tick sets a hint too, though it has no earlier reading to make a sample from.
  EXPECT_EQ(P.Hints.size(), 3u);

  P.Hints.clear();
  TrayIconHoverMode = 1;  // daily traffic, from the database
  GraphSummaryEnabled = true;
  GraphInfoMode = 1;      // weekly traffic, from the database
  P.GraphShown = true;
  // Forcing makes the new modes show at once; without it the hint would wait for count 60 and the
  // panel for count 30.
  T.ForceHintUpdate = T.ForceInfoUpdate = true;
  Ticks(1);  // sample 4: forced once
  EXPECT_EQ(P.Hints, std::vector<std::string>{"T1\r\nx"});
  // The panel receives the text alone, while the hint carries the title as well.
  EXPECT_EQ(P.Panels, std::vector<std::string>{"x"});
  Ticks(56);  // samples 5 to 60: the panel at 30 and 60, the hint at 60
  // Two hints are the forced one and that at 60; three panel texts are the forced one and those at
  // 30 and 60.
  EXPECT_EQ(P.Hints.size(), 2u);
  EXPECT_EQ(P.Panels.size(), 3u);
  // Not shown and not forced: the panel stays.
  P.GraphShown = false;
  // These ticks pass count 90, where a visible panel would have been rebuilt.
  Ticks(30);
  EXPECT_EQ(P.Panels.size(), 3u);
}

TEST_F(SamplingTickTest, DialupSecondsCountWhileAConnectionIsUp) {
  P.Readings = {{100, 100}, {200, 200}, {300, 300}};
  Ticks(2);
  P.Dialup = true;
  Ticks(1);
  // The first tick stores nothing and so leaves no entry. The sample taken without a connection
  // adds 0 seconds, and the one taken with it adds 1.
  EXPECT_EQ(P.DialupSeconds, (std::vector<uint32_t>{0, 1}));
}

TEST_F(SamplingTickTest, ATickInsideATickDoesNothing) {
  // Called from the graph, so the inner call arrives while the outer tick is still working on its
  // sample.
  P.DuringGraph = [&] { T.TimerTimer(); };
  P.Readings = {{100, 100}, {200, 200}, {300, 300}};
  Ticks(3);
  // Two of the three ticks reach the graph and make an inner call. Had those calls run, the count
  // would be above three and they would have used up queued readings.
  EXPECT_EQ(T.TickCount, 3u);
  EXPECT_EQ(P.Stored.size(), 2u);
}

TEST_F(SamplingTickTest, TrayIconIsRetriedAndTheHundredTwentiethFailureEnds) {
  P.Visible = false;
  P.TrayRefuses = true;
  Ticks(119);
  EXPECT_EQ(P.FailedExits, 0);
  // Each attempt switches sampling off before it touches the icon and on again afterwards, even
  // when the attempt throws; that makes two records a tick.
  EXPECT_EQ(P.SamplingSwitches.size(), 2u * 119);
  EXPECT_FALSE(P.SamplingSwitches[0]);
  EXPECT_TRUE(P.SamplingSwitches[1]);
  Ticks(1);
  EXPECT_EQ(P.FailedExits, 1);
  EXPECT_EQ(T.TrayIconFailures, 120u);

  // A success in between re-shows the icon and does not reset the count.
  TFakeParts Fake;
  TSamplingTick Tick{TTickParts{Fake, Fake, Fake, Fake, Fake}};
  Fake.Visible = false;
  Fake.TrayRefuses = true;
  for (int I = 0; I < 3; ++I) Tick.TimerTimer();
  Fake.TrayRefuses = false;
  Tick.TimerTimer();
  EXPECT_TRUE(Fake.Visible);
  // The limit of 120 is therefore on all failures together and not on failures in a row.
  EXPECT_EQ(Tick.TrayIconFailures, 3u);
}

}  // namespace
