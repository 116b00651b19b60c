/*
 * Checks the title and text built for each kind of traffic information, from the figures of a
 * database in memory, fake dial-up connections and two fixed rates. Clock and locale are fixed, so
 * dates, durations and numbers can be compared literally. A test adds traffic or changes a global
 * setting and then calls Build. The last test swaps in failing sources to see which errors become
 * a report and which pass through.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "../engine/FakeRas.h"
#include "common/Exceptions.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "engine/SharedRoutines.h"
#include "platform/FakeClock.h"
#include "platform/Locale.h"
#include "shell/InfoText.h"

namespace {

// Monday, 21 December 2026, noon: an on-peak hour of the default map.
class InfoText : public ::testing::Test {
protected:
  InfoText() {
    SetLocale(&Locale);
    ResetSettingsToDefaults();
    DB.Open();
  }
  // Settings and locale are global. The locale pointer must be cleared because the object it
  // points to dies with the fixture.
  ~InfoText() override {
    ResetSettingsToDefaults();
    SetLocale(nullptr);
  }

  // The two rates are bytes per second, 3072 received and 1024 sent; only the current rate kind
  // shows them.
  std::pair<std::string, std::string> Build(int Kind, IInfoFigures& Figures, const std::string& Adapter = "Eth0") {
    TInfoSources Sources{Figures, Dialup, 3072, 1024, Adapter};
    std::pair<std::string, std::string> R;
    BuildInfoText(Kind, Sources, R.first, R.second);
    return R;
  }
  std::pair<std::string, std::string> Build(int Kind, const std::string& Adapter = "Eth0") {
    return Build(Kind, Figures, Adapter);
  }

  // The order of these members matters: UseClock, Figures and Dialup each refer to a member
  // declared before them, which must be built first and destroyed last.
  TFakeClock Clock{TLocalTime{2026, 12, 21, 12, 0, 0, 0}};
  TScopedClock UseClock{Clock};
  TFixedLocale Locale;
  TDiskDB DB{":memory:"};
  TDiskDBInfoFigures Figures{&DB};
  TFakeRas NoConnections;
  TRasDialupLines Dialup{NoConnections};
};

// Fails in two ways: the period query with the program's own Exception, which is turned into a
// report, and the session query with a standard exception, which is not.
class TFailingFigures : public IInfoFigures {
public:
  TUsageSum GetPeriodUsage(TInfoKind, uint8_t) override { throw Exception("database is locked"); }
  TUsageSum GetSessionUsage() override { throw std::runtime_error("not an Exception"); }
};

// The text for 2048 bytes received and 1024 sent, with 1024 bytes to the KB.
const std::string Sums = "DL: 2.00 KB\r\nUL: 1.00 KB\r\n\u2211 3.00 KB";

}  // namespace

// Each database kind reads its own period under the hour filter, which the period line names.
TEST_F(InfoText, DatabaseKindsShowTheirPeriodAndFilter) {
  {
    TSQLiteLock L(DB);
    DB.AddTraffic(2048, 1024, 0, true);
  }
  // The week runs from Sunday to Saturday around Monday the 21st.
  const std::string Week = "December, 20 2026 - December, 26 2026";
  const std::tuple<int, uint8_t, std::string, std::string> Cases[] = {
      {ikDaily, 0, "Daily traffic", "Eth0\r\nDecember 21, 2026\r\n\r\n" + Sums},
      {ikDaily, 1, "Daily traffic", "Eth0\r\nDecember 21, 2026 On-peak\r\n\r\n" + Sums},
      {ikDaily, 2, "Daily traffic",
       "Eth0\r\nDecember 21, 2026 Off-peak\r\n\r\nDL: 0 bytes\r\nUL: 0 bytes\r\n\u2211 0 bytes"},
      {ikWeekly, 1, "Weekly traffic", "Eth0\r\n" + Week + " On-peak\r\n\r\n" + Sums},
      {ikMonthly, 0, "Monthly traffic", "Eth0\r\nDecember 2026\r\n\r\n" + Sums},
  };
  for (const auto& [Kind, Filter, Title, Text] : Cases) {
    // The traffic was added at noon, an on-peak hour, so filters 0 and 1 find it and filter 2
    // shows zeros.
    HoursShown = Filter;
    const auto R = Build(Kind);
    EXPECT_EQ(R.first, Title) << Kind << "/" << int(Filter);
    EXPECT_EQ(R.second, Text) << Kind << "/" << int(Filter);
  }
}

TEST_F(InfoText, SessionKindHasItsRunningTimeAndNoHourFilter) {
  // An hour filter is set on purpose: if the session kind used it, " On-peak" would follow the
  // running time.
  HoursShown = 1;
  {
    TSQLiteLock L(DB);
    DB.SessionStart = Now();
    DB.AddTraffic(2048, 1024, 0, false);
  }
  // 65 seconds after SessionStart, shown as 1 min 5 s. The start has to be taken before the clock
  // moves.
  Clock.Set(TLocalTime{2026, 12, 21, 12, 1, 5, 0});
  const auto R = Build(ikSession);
  EXPECT_EQ(R.first, "Session traffic");
  EXPECT_EQ(R.second, "Eth0\r\n1 min 5 s\r\n\r\n" + Sums);
}

TEST_F(InfoText, DialupDurationIsTheInterfaceLineAndTheDuration) {
  EXPECT_EQ(Build(ikDialupDuration).second, "Eth0\r\nNone");
  {
    TSQLiteLock L(DB);
    // 3725 seconds are 1 h 2 min 5 s; from an hour up the text leaves out the seconds.
    DB.AddTraffic(0, 0, 3725, true);
  }
  const auto R = Build(ikDialupDuration);
  EXPECT_EQ(R.first, "Dial-up duration");
  EXPECT_EQ(R.second, "Eth0\r\n1 h 2 min");
}

TEST_F(InfoText, RateKindInBytesOrBits) {
  // Bytes are scaled by 1024 and bits by 1000: 3072 bytes are 3.00 KB, but 24576 bits are 24.6
  // kbit, and 1024 bytes become 8192 bits, or 8.19 kbit.
  EXPECT_EQ(Build(ikCurrentRate).second, "Eth0\r\nDL: 3.00 KB/s\r\nUL: 1.00 KB/s");
  Unit = 1;
  const auto R = Build(ikCurrentRate);
  EXPECT_EQ(R.first, "Current transfer rate");
  EXPECT_EQ(R.second, "Eth0\r\nDL: 24.6 kbit/s\r\nUL: 8.19 kbit/s");
}

TEST_F(InfoText, LoggedUserOnlyNamesTheUserInTheTitle) {
  LoggedUserUsageOnly = true;
  EXPECT_EQ(Build(ikDaily).first, "Daily traffic: " + GetCurrentUserName());
  EXPECT_EQ(Build(ikCurrentRate).first, "Current transfer rate: " + GetCurrentUserName());
}

// Readable connections come first with their line speed, then an empty line.
TEST_F(InfoText, DialupLinesPrecedeTheInterfaceLine) {
  TFakeRas Ras;
  Ras.Connect("ISP One").Stats.Bps = 56000;
  // A connection whose statistics cannot be read is left out without spoiling the lines of the
  // others.
  Ras.Connect("Unreadable").StatsFail = true;
  Ras.Connect("ISP Two").Stats.Bps = 2000000;
  TRasDialupLines Lines(Ras);
  TInfoSources Sources{Figures, Lines, 0, 0, "Modem"};
  std::string Title, Text;
  BuildInfoText(ikDialupDuration, Sources, Title, Text);
  EXPECT_EQ(Text, "ISP One 56.0 kbit\r\nISP Two 2.00 Mbit\r\n\r\nModem\r\nNone");
  // Without the speeds the separating empty line goes too, so the text starts with the interface
  // line.
  ShowDialupSpeedInTooltip = false;
  BuildInfoText(ikDialupDuration, Sources, Title, Text);
  EXPECT_EQ(Text, "Modem\r\nNone");
}

TEST_F(InfoText, LongInterfaceNamesAreCutToTheLongestAllConnectionsName) {
  // "All Ethernet Connections" and "All Wireless Connections" are 24 units long.
  EXPECT_EQ(InfoAdapterLine("123456789012345678901234"), "123456789012345678901234");
  // One unit too long: 21 units are kept and three dots added, which makes 24 again. The 26 units
  // compared below are such a line and its \r\n.
  EXPECT_EQ(InfoAdapterLine("1234567890123456789012345"), "123456789012345678901...");
  EXPECT_EQ(Build(ikCurrentRate, "Intel(R) Ethernet Connection I219-V").second.substr(0, 26),
            "Intel(R) Ethernet Con...\r\n");
}

// Failures of the database, and a kind outside the table, become the report; other exceptions pass.
TEST_F(InfoText, ErrorsBecomeTheDBErrorReport) {
  TFailingFigures Failing;
  auto R = Build(ikWeekly, Failing);
  EXPECT_EQ(R.first, "DB Error");
  EXPECT_EQ(R.second, "database is locked");
  // A null database is a legal source; it is reported when the figures are asked for, not at
  // construction.
  TDiskDBInfoFigures NoDB(nullptr);
  R = Build(ikMonthly, NoDB);
  EXPECT_EQ(R, std::make_pair(std::string("DB Error"), std::string("The usage database is not open")));
  TDiskDB Damaged(":memory:");
  Damaged.Open();
  {
    TSQLiteLock L(Damaged);
    // The table is dropped after opening, so the failure comes from the query for the daily sum.
    Damaged.ExecSQL("DROP TABLE usage_day_sum");
  }
  TDiskDBInfoFigures DamagedFigures(&Damaged);
  R = Build(ikDaily, DamagedFigures);
  EXPECT_EQ(R.first, "DB Error");
  EXPECT_NE(R.second.find("usage_day_sum"), std::string::npos) << R.second;  // the query's own message
  // 6 is no valid kind, and the text must still be a report instead of an exception reaching the
  // caller.
  R = Build(6);
  EXPECT_EQ(R.first, "DB Error");
  EXPECT_NE(R.second.find("InfoText"), std::string::npos) << R.second;
  EXPECT_THROW(Build(ikSession, Failing), std::runtime_error);
}
