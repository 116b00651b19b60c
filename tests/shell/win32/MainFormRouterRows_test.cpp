// The main window keeps the usage rows' user on the monitored entry: applying the settings and a
// language chosen both set it, so a router's rows carry the "Router" of the moment.
#include <windows.h>

#include <gtest/gtest.h>

#include "../../engine/FakeIPHelper.h"
#include "MainFormFixture.h"
#include "common/Language.h"
#include "common/Socket.h"
#include "engine/MonitoredConnections.h"
#include "engine/RouterEntrySource.h"
#include "engine/SharedRoutines.h"
#include "shell/DiskDBTotals.h"
#include "shell/win32/MainForm.h"

namespace {

class MainFormRouterRowsWin32 : public TMainFormTest {
protected:
  void TearDown() override {
    if (Main && !Main->Life().IsShutDown()) Main->ShutdownAndExit();
    Application().ProcessMessages();
    TMainFormTest::TearDown();
  }
  TFakeIPHelper H;
  TRouterEntrySource RouterEntries;
  TMainTrafnixForm* Main = nullptr;
};

}  // namespace

TEST_F(MainFormRouterRowsWin32, TheRowUserFollowsTheSettingsAndTheLanguage) {
  Language().SetLanguage("English");
  // A router on loopback, so no poll leaves the machine.
  RouterInfo = TRouterInfo{true, LoopbackAddress(), "wan0", ""};
  InterfaceGuid = RouterGuid;
  auto Monitored = std::make_unique<TMonitoredConnections>(H, TOSVersion{6, 1}, CreateSystemAddressChangeWatch());
  Monitored->List().SetRouterSource(&RouterEntries);
  Main = Application().CreateForm<TMainTrafnixForm>(std::move(Monitored), std::make_unique<TDiskDBTotals>(DB));
  Main->ApplySettings();
  EXPECT_EQ(DB.RowUser(), "Router");

  // A language chosen from the menu names the router anew (the embedded table has English only, so
  // a stale name shows that the choice set it).
  DB.SetRowUser("stale");
  const TLanguageMenu& Menu = Main->LanguageMenu();
  ASSERT_GE(Menu.CheckedIndex(), 0);
  Main->RunTrayCommand(TTrayCommand(tcLanguage + Menu.CheckedIndex()));
  EXPECT_EQ(DB.RowUser(), "Router");

  // This computer again: the Windows user's rows.
  InterfaceGuid = AllConnectionsGuid;
  Main->ApplySettings();
  EXPECT_EQ(DB.RowUser(), GetCurrentUserName());
}
