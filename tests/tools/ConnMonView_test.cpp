/*
 * Checks the texts shown for the monitor: the host taken from typed input, a host's status and
 * duration cells, and the log read back from the rows LogEvent writes.
 */
#include <gtest/gtest.h>

#include "common/IcmpEcho.h"
#include "tools/ConnMonThread.h"
#include "tools/ConnMonView.h"
#include "ConnMonFixture.h"

using ConnMonView_ = TConnMonWorld;

TEST(ConnMonView, TypedHostLosesOnlyAPlainHttpScheme) {
  // The scheme matches in any case, but only complete with both slashes; the rest keeps its own
  // case.
  const std::pair<std::string, std::string> Cases[] = {
      {"http://example.org", "example.org"}, {"HTTP://Example.org", "Example.org"}, {"HtTp://", ""},
      {"https://example.org", "https://example.org"}, {"ftp://x", "ftp://x"}, {"", ""}, {"http:/x", "http:/x"},
  };
  for (const auto& [In, Out] : Cases) EXPECT_EQ(ConnMonHostFromInput(In), Out) << In;
}

TEST_F(ConnMonView_, HostColumnsFollowTheStateAndTheMonitorSwitch) {
  TConnMonHostItem Host("host");
  const TUnitFormat F;
  // A host that has had no reply yet shows no status at all.
  EXPECT_EQ(ConnMonStatusText(Host), "");
  Host.Evaluate({0, 17});
  EXPECT_EQ(ConnMonStatusText(Host), "17 ms");
  Pass(75);
  EXPECT_EQ(ConnMonDurationText(Host, true, F), FormatDuration(F, 75));
  EXPECT_EQ(ConnMonDurationText(Host, false, F), "");
  Host.Evaluate({11010, 0});
  EXPECT_EQ(ConnMonStatusText(Host), IcmpStatusToStr(11010));
}

TEST_F(ConnMonView_, LogIsNewestFirstAndClears) {
  TLocaleFormats F;
  F.ShortDateFormat = "yyyy-MM-dd";
  F.ShortTimeFormat = "HH:mm";
  EXPECT_EQ(CountConnMonLog(*DiskDB), 0);
  EXPECT_TRUE(LoadConnMonLog(*DiskDB, F).empty());

  TConnMonThread::LogEvent('E');
  // Puts the 'S' row at 13:00, an hour after the 'E' row. 'E' reads as Offline and 'S' as Online,
  // and the later row is listed first.
  Pass(3600);
  TConnMonThread::LogEvent('S');
  EXPECT_EQ(CountConnMonLog(*DiskDB), 2);
  EXPECT_EQ(LoadConnMonLog(*DiskDB, F), (std::vector<std::string>{"2024-06-15 13:00 Online", "2024-06-15 12:00 Offline"}));
  EXPECT_EQ(DiskDB->LockCount(), 0);

  ClearConnMonLog(*DiskDB);
  EXPECT_EQ(CountConnMonLog(*DiskDB), 0);
}
