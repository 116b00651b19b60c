#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "../../common/TempFolder.h"
#include "../../common/TestHttpServer.h"
#include "../../ui/win32/MessagePump.h"
#include "engine/Settings.h"
#include "tools/win32/SpeedMeterForm.h"
#include "ui/win32/Clipboard.h"
#include "ui/win32/ListViewRead.h"

namespace {

// The real window against a speed-test service on 127.0.0.1 that serves the configuration, takes
// the uploads and hands out the download files.
class SpeedMeterFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application().Initialize();
    Server.Set("/api/android/config.php", 200,
               "<settings><client ip=\"203.0.113.7\" isp=\"Example ISP\"/><servers>"
               "<server url=\"" + Server.Url("/st/upload.php") + "\" name=\"Loopback City\"/></servers></settings>");
    Server.Set("/st/upload.php", 200, "size=1");
    for (const char* F : {"random750x750.jpg", "random1000x1000.jpg", "random2000x2000.jpg", "random3000x3000.jpg",
                          "random4000x4000.jpg"})
      Server.Set(std::string("/st/") + F, 200, std::string(200000, 'j'), "image/jpeg");
    SpeedTestServiceHost = "127.0.0.1:" + std::to_string(Server.Port());
  }
  void TearDown() override {
    if (SpeedMeterForm()) SpeedMeterForm()->Close();
    PumpUntil([] { return SpeedMeterForm() == nullptr; });
    SpeedTestServiceHost.clear();
  }
  static std::string Shown(TSpeedMeterForm* F, int Row) { return F->ListView.ItemText(Row, 1); }
  // With TRAFNIX_SCREENSHOT_DIR set, the window stays up a while for a screenshot of the display.
  static void KeepOnScreen() {
    if (std::getenv("TRAFNIX_SCREENSHOT_DIR")) PumpUntil([] { return false; }, 4000);
  }

  TTestHttpServer Server;
};

TEST_F(SpeedMeterFormTest, RunsATestAndShowsCopiesAndSavesTheResults) {
  TSpeedMeterForm* F = ShowSpeedMeter();
  ASSERT_NE(F, nullptr);
  EXPECT_EQ(ShowSpeedMeter(), F);  // one window at a time
  ASSERT_TRUE(PumpUntil([&] { return F->tbStart.Enabled(); }, 20000));
  EXPECT_EQ(Shown(F, smrAddress), "203.0.113.7, Example ISP");
  EXPECT_EQ(Shown(F, smrServer), "Loopback City");
  EXPECT_EQ(F->tbStart.Text(), "Start");

  F->acStartExecute();
  EXPECT_TRUE(F->pbMain.Marquee());
  EXPECT_EQ(F->tbStart.Text(), "Stop");
  ASSERT_TRUE(PumpUntil([&] { return !F->View().Running(); }, 120000));
  EXPECT_FALSE(F->pbMain.Marquee());
  EXPECT_EQ(F->tbStart.Text(), "Start");
  // The echo may be refused here; the transfers went through the local server.
  EXPECT_NE(Shown(F, smrPing), "");
  for (int Row : {smrAverageUpload, smrAverageDownload, smrMaximumUpload, smrMaximumDownload}) {
    EXPECT_NE(Shown(F, Row), "") << Row;
    EXPECT_NE(Shown(F, Row), "Not Available") << Row;
  }

  // Copy and save take the texts as the list shows them.
  const TListViewModel OnScreen = ReadListView(F->ListView.Handle());
  ASSERT_EQ(OnScreen.Items.size(), size_t{smrCount});
  std::string Expected = "\r\n";
  for (const TListItemModel& Item : OnScreen.Items) Expected += Item.Caption + "\t" + Item.SubItems.at(0) + "\r\n";
  EXPECT_EQ(F->ResultsText(), Expected);
  F->acCopyExecute();
  EXPECT_EQ(GetClipboardText(F->Handle()), Expected);
  TTempFolder Temp;
  const std::string FileName = Temp.File("results.txt");
  F->View().SaveResultsText(FileName);
  std::ifstream In(FileName, std::ios::binary);
  std::stringstream Saved;
  Saved << In.rdbuf();
  EXPECT_EQ(Saved.str(), "\xEF\xBB\xBF" + Expected);

  // Left on the screen for a while when asked, to be looked at.
  if (const char* Hold = std::getenv("TRAFNIX_SPEEDMETER_HOLD_MS"))
    PumpUntil([] { return false; }, static_cast<DWORD>(std::atoi(Hold)));
}

TEST_F(SpeedMeterFormTest, StopEndsTheTestAndClosingStopsTheEngine) {
  TSpeedMeterForm* F = ShowSpeedMeter();
  ASSERT_TRUE(PumpUntil([&] { return F->tbStart.Enabled(); }, 20000));
  F->acStartExecute();
  F->acStartExecute();  // "Stop"
  ASSERT_TRUE(PumpUntil([&] { return !F->View().Running(); }, 60000));
  EXPECT_EQ(F->tbStart.Text(), "Start");
  EXPECT_EQ(Shown(F, smrAverageDownload), "");
  EXPECT_EQ(Shown(F, smrMaximumDownload), "");
  EXPECT_EQ(Shown(F, smrAddress), "203.0.113.7, Example ISP");

  // Closed in the middle of a test whose server has stopped taking the upload: the window goes
  // at once and its engine cuts the transfer off.
  Server.HoldBodiesOver = 1 << 20;
  F->acStartExecute();
  ASSERT_TRUE(PumpUntil([&] { return Shown(F, smrPing) != ""; }, 20000));
  F->Close();
  EXPECT_TRUE(PumpUntil([] { return SpeedMeterForm() == nullptr; }));
  Server.HoldBodiesOver = SIZE_MAX;
}

TEST_F(SpeedMeterFormTest, AServiceWithoutServersIsNamedInTheWindow) {
  Server.Set("/api/android/config.php", 404, "");
  TSpeedMeterForm* F = ShowSpeedMeter();
  const std::string Service = "127.0.0.1:" + std::to_string(Server.Port());
  ASSERT_TRUE(PumpUntil([&] { return F->lblSpeedMeterInfo.Text().find("gave no usable") != std::string::npos; }));
  EXPECT_NE(F->lblSpeedMeterInfo.Text().find(Service + " gave no usable test servers."), std::string::npos);
  EXPECT_FALSE(F->tbStart.Enabled());
  KeepOnScreen();
}

TEST_F(SpeedMeterFormTest, WithoutAServiceStartStaysDisabled) {
  SpeedTestServiceHost.clear();
  TSpeedMeterForm* F = ShowSpeedMeter();
  Application().ProcessMessages();
  EXPECT_FALSE(F->tbStart.Enabled());
  EXPECT_NE(F->lblSpeedMeterInfo.Text().find("ServiceHost in section [SpeedMeter]"), std::string::npos);
  EXPECT_EQ(Shown(F, smrAddress), "");
  EXPECT_EQ(Shown(F, smrServer), "");
  F->acStartExecute();
  EXPECT_FALSE(F->View().Running());
}

}  // namespace
