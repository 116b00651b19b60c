/*
 * Plays a speed test's events into the view by hand, with no engine, network or window behind it,
 * and reads back the row texts, the start button's hint and image, and the status line. The calls
 * follow the order of a real run: servers known, test started, results, test finished. Expected
 * rates come from FormatRate with the view's own format and unit, so these tests check which
 * number reaches which row, not how a rate is spelled.
 */
#include <gtest/gtest.h>

#include "common/Exceptions.h"
#include "tools/SpeedMeterView.h"

namespace {

TUnitFormat Format() {
  TUnitFormat U;
  U.Formats = std::make_shared<const TLocaleFormats>();
  return U;
}

TEST(SpeedMeterView, StartIsEnabledOnceTheServersAreKnownAndTurnsIntoStop) {
  TSpeedMeterView V(Format(), 0);
  EXPECT_FALSE(V.StartEnabled());
  EXPECT_EQ(V.Value(smrAddress), "");
  V.ServersReady("203.0.113.7", "Example", "Loopback City");
  EXPECT_TRUE(V.StartEnabled());
  EXPECT_EQ(V.Value(smrAddress), "203.0.113.7, Example");
  EXPECT_EQ(V.Value(smrServer), "Loopback City");
  EXPECT_EQ(V.StartHint(), "Start");
  EXPECT_EQ(V.StartImage(), 1);
  V.TestStarted();
  EXPECT_TRUE(V.Running());
  EXPECT_EQ(V.StartHint(), "Stop");
  EXPECT_EQ(V.StartImage(), 0);
  V.TestFinished();
  EXPECT_EQ(V.StartHint(), "Start");
  EXPECT_EQ(V.StartImage(), 1);
}

TEST(SpeedMeterView, SaysWhyStartIsDisabledAndWhereTheServiceIsSet) {
  // SetService is not called on this view, which is what selects the text about the missing
  // setting.
  TSpeedMeterView None(Format(), 0);
  EXPECT_EQ(None.StartStatus(), "Start needs a speed-test service: set its host name as ServiceHost in section "
                                "[SpeedMeter] of the settings, then open this window again.");
  TSpeedMeterView V(Format(), 0);
  V.SetService("speed.example:8080");
  EXPECT_EQ(V.StartStatus(), "Reading the test servers of speed.example:8080...");
  V.ConfigFailed();
  EXPECT_EQ(V.StartStatus(), "speed.example:8080 gave no usable test servers. The service is set as ServiceHost "
                             "in section [SpeedMeter] of the settings.");
  // Servers arriving after a failure replace its message: the status goes empty.
  V.ServersReady("1.2.3.4", "ISP", "City");
  EXPECT_EQ(V.StartStatus(), "");
}

TEST(SpeedMeterView, ShowsResultsInTheRateUnitAndFailuresAsNotAvailable) {
  for (uint8_t Unit : {0, 1}) {
    SCOPED_TRACE(Unit);
    TSpeedMeterView V(Format(), Unit);
    V.ServersReady("1.2.3.4", "ISP", "City");
    V.TestStarted();
    V.PingComplete(23, 23);
    V.UploadComplete(125000, 250000);
    // -1 marks a failed phase.
    V.DownloadComplete(-1, -1);
    EXPECT_EQ(V.Value(smrPing), "23 ms");
    EXPECT_EQ(V.Value(smrAverageUpload), FormatRate(Format(), Unit, 125000));
    EXPECT_EQ(V.Value(smrMaximumUpload), FormatRate(Format(), Unit, 250000));
    // The two rates differ so that swapped average and maximum rows would fail.
    EXPECT_NE(V.Value(smrAverageUpload), V.Value(smrMaximumUpload));
    EXPECT_EQ(V.Value(smrAverageDownload), "Not Available");
    EXPECT_EQ(V.Value(smrMaximumDownload), "Not Available");
    V.PingComplete(-1, -1);
    EXPECT_EQ(V.Value(smrPing), "Not Available");
    // Both ping arguments must be equal: 23, 23 and -1, -1 pass, while 3, 4 raises the assertion.
    EXPECT_THROW(V.PingComplete(3, 4), EAssertionFailed);

    // A second test empties the speed rows and keeps the address and the server.
    V.TestFinished();
    V.TestStarted();
    // Relies on the enum's order: address and server come before smrPing, and the speed rows run
    // from there up to smrCount.
    for (int R = smrPing; R < smrCount; ++R) EXPECT_EQ(V.Value(R), "") << R;
    EXPECT_EQ(V.Value(smrAddress), "1.2.3.4, ISP");
    EXPECT_EQ(V.Value(smrServer), "City");
  }
  // Guards the loop above, which would prove little if both units gave the same text.
  EXPECT_NE(FormatRate(Format(), 0, 125000), FormatRate(Format(), 1, 125000));
}

TEST(SpeedMeterView, ResultsTextStartsWithAnEmptyLineThenOneRowPerLine) {
  TSpeedMeterView V(Format(), 0);
  V.ServersReady("1.2.3.4", "ISP", "City");
  V.TestStarted();
  // Only the ping is reported, so the four rate rows keep their label and tab with nothing after
  // them.
  V.PingComplete(5, 5);
  EXPECT_EQ(V.ResultsText(),
            "\r\n"
            "Your IP address\t1.2.3.4, ISP\r\n"
            "Nearest testing server\tCity\r\n"
            "Ping\t5 ms\r\n"
            "Average upload\t\r\n"
            "Average download\t\r\n"
            "Maximum upload\t\r\n"
            "Maximum download\t\r\n");
}

}  // namespace
