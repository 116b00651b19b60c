// The main window shown as the settings window: made on first show, OK and Apply save through the
// settings store, Cancel discards.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/win32/Wide.h"
#include "engine/ConfigStore.h"
#include "engine/AdapterList.h"
#include "engine/AddressChangeWatch.h"
#include "engine/DiskDB.h"
#include "engine/IPHelper.h"
#include "engine/LanExchange.h"
#include "engine/MonitoredConnections.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "shell/HourMap.h"
#include "shell/TrayMenu.h"
#include "ui/ShortCut.h"
#include "shell/win32/MainForm.h"
#include "ui/win32/Application.h"
#include "WindowPicture.h"
#include "MainFormFixture.h"
#include "TickFakes.h"

namespace {

class MainFormSettingsWin32 : public TMainFormTest {
protected:
  void SetUp() override {
    TMainFormTest::SetUp();
    Main = Application().CreateForm<TMainTrafnixForm>(MakeAdapters());
    Main->ApplySettings();
  }
  virtual std::unique_ptr<ITickAdapters> MakeAdapters() { return std::make_unique<TCountingAdapters>(); }

  std::string Stored(const std::string& Section, const std::string& Key) {
    TSQLiteLock Lock(DB);
    DB.FetchTable("SELECT VALUE FROM config WHERE SECTION = '" + Section + "' AND PARAM = '" + Key + "'");
    const std::string V = DB.GetResultSet(1);
    DB.CloseTable();
    return V;
  }
  void Open() {
    Main->ShowSettingsWindow();
    SetActiveWindow(Main->Handle());
    Application().ProcessMessages();
  }
  static void Pick(TComboBox& Box, int Index) {
    Box.SetItemIndex(Index);
    SendMessageW(GetParent(Box.Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Box.Handle()), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(Box.Handle()));
  }
  static void Click(TControl& B) {
    SendMessageW(GetParent(B.Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(B.Handle()), BN_CLICKED),
                 reinterpret_cast<LPARAM>(B.Handle()));
  }

  TMainTrafnixForm* Main = nullptr;
};

std::string WindowText(HWND W) {
  wchar_t Text[256] = {};
  GetWindowTextW(W, Text, 256);
  return FromWide(Text);
}

TEST_F(MainFormSettingsWin32, FirstShowMakesTheFixedSettingsWindow) {
  EXPECT_EQ(Main->SettingsPages(), nullptr);
  Open();
  TSettingsPages* P = Main->SettingsPages();
  ASSERT_NE(P, nullptr);
  EXPECT_TRUE(IsWindowVisible(Main->Handle()));
  EXPECT_EQ(WindowText(Main->Handle()), "Settings");
  EXPECT_FALSE(GetWindowLongPtrW(Main->Handle(), GWL_STYLE) & WS_THICKFRAME);
  EXPECT_EQ(P->pcPages.ActivePageIndex(), 0);
  EXPECT_FALSE(P->ButtonApply.Enabled());
  // Each hot-key edit tells its shortcut in its hint.
  P->GraphHotKey.SetShortCut(scCtrl | scAlt | 'G');
  P->UpdateHotKeyHints();
  EXPECT_EQ(P->GraphHotKey.Hint(), ShortCutToText(scCtrl | scAlt | 'G'));
  EXPECT_NE(P->GraphHotKey.Hint(), "");
  // Closing only hides; the pages stay.
  SendMessageW(Main->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(Main->Handle()));
  Open();
  EXPECT_EQ(Main->SettingsPages(), P);
}

TEST_F(MainFormSettingsWin32, AnExchangeThatDidNotStartSaysWhyOnItsGroup) {
  SyncInstances = true;
  SetSyncError("Socket error: bind failed");
  Open();
  TSettingsPages* P = Main->SettingsPages();
  EXPECT_EQ(WindowText(P->GroupBoxSync.Handle()), "Synchronisation (initialisation error: Socket error: bind failed)");
  EXPECT_FALSE(P->cbSyncInstances.Enabled());
  SyncErrorText.clear();
}

TEST_F(MainFormSettingsWin32, OkSavesTheChangesAndTheGridCancelDiscards) {
  Open();
  TSettingsPages& P = *Main->SettingsPages();
  P.HourMapDB = &DB;
  Pick(P.cmbVolumeUnit, 1);  // Terabyte
  EXPECT_TRUE(P.ButtonApply.Enabled());
  // A click on Wednesday 5:00 moves it to the next status.
  const TRect Cell = P.HourDisplay.GetCellRect(2, 5);
  P.HourDisplay.MouseDown(true, (Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2);
  P.HourDisplay.MouseUp();
  const uint8_t Now = P.HourDisplay.GetStatus(2, 5);
  Click(P.bbOk);
  EXPECT_FALSE(IsWindowVisible(Main->Handle()));
  EXPECT_EQ(VolumeUnit, 5);
  EXPECT_EQ(Stored("Main", "VolumeUnit"), "5");
  THourDisplay Saved;
  LoadHourMap(DB, Saved);
  EXPECT_EQ(Saved.GetStatus(2, 5), Now);

  // Cancel: nothing saved, the control shows the stored value again.
  Open();
  EXPECT_FALSE(P.ButtonApply.Enabled());
  EXPECT_EQ(P.cmbVolumeUnit.ItemIndex(), 1);
  Pick(P.cmbVolumeUnit, 5);  // Byte
  Click(P.bbCancel);
  EXPECT_EQ(VolumeUnit, 5);
  EXPECT_EQ(Stored("Main", "VolumeUnit"), "5");
  EXPECT_EQ(P.cmbVolumeUnit.ItemIndex(), 1);

  // Apply saves and stays open.
  Open();
  Pick(P.cmbVolumeUnit, 5);
  Click(P.ButtonApply);
  EXPECT_TRUE(IsWindowVisible(Main->Handle()));
  EXPECT_EQ(Stored("Main", "VolumeUnit"), "4");
  EXPECT_FALSE(P.ButtonApply.Enabled());
}

TEST_F(MainFormSettingsWin32, CtrlOOpensTheHiddenOptionsFromAnyControl) {
  Open();
  int Opened = 0;
  Main->SettingsPages()->OnHiddenOptions = [&] { ++Opened; };
  const HWND Box = Main->SettingsPages()->cmbVolumeUnit.Handle();
  BYTE Keys[256];
  GetKeyboardState(Keys);
  PostMessageW(Box, WM_KEYDOWN, 'O', 0);  // without Ctrl: the control's own key
  Application().ProcessMessages();
  Keys[VK_CONTROL] = 0x80;
  SetKeyboardState(Keys);
  PostMessageW(Box, WM_KEYDOWN, 'O', 0);
  Application().ProcessMessages();
  Keys[VK_CONTROL] = 0;
  SetKeyboardState(Keys);
  EXPECT_EQ(Opened, 1);
}

TEST_F(MainFormSettingsWin32, TheSettingsWindowLooksRight) {
  const char* Dir = std::getenv("TRAFNIX_SCREENSHOT_DIR");
  if (!Dir) GTEST_SKIP() << "TRAFNIX_SCREENSHOT_DIR not set";
  Main->SampleHistogram().FillRandom();
  Open();
  for (int Page = 0; Page < Main->SettingsPages()->pcPages.PageCount(); ++Page) {
    Main->SettingsPages()->pcPages.SetActivePageIndex(Page);
    for (DWORD End = GetTickCount() + 700; GetTickCount() < End;) {
      Application().ProcessMessages();
      Sleep(20);
    }
    SaveWindowPicture(Main->Handle(), std::string(Dir) + "/main-settings-" + std::to_string(Page) + ".bmp");
  }
}

// The program's own connection list, read from the system's tables.
class MainFormInterfacesWin32 : public MainFormSettingsWin32 {
protected:
  std::unique_ptr<ITickAdapters> MakeAdapters() override {
    return std::make_unique<TMonitoredConnections>(SystemIPHelper(), TOSVersion{6, 1}, CreateSystemAddressChangeWatch());
  }
};

TEST_F(MainFormInterfacesWin32, TheInterfaceBoxListsTheConnectionsAndStoresTheChoice) {
  Open();
  TSettingsPages& P = *Main->SettingsPages();
  ASSERT_GE(P.cmbInterfaces.Count(), 4);  // the program's own entries at least
  EXPECT_EQ(P.cmbInterfaces.Item(0), "All Connections");
  EXPECT_EQ(P.cmbInterfaces.ItemIndex(), 0);  // the monitored one, by its identifier
  // The address and the hardware address of the entry ("IP address" once a language was loaded: the
  // translation keys ignore case).
  EXPECT_NE(WindowText(P.lblIfInfo.Handle()).find(": 0.0.0.0    MAC: 00-00-00-00-00-00"), std::string::npos)
      << WindowText(P.lblIfInfo.Handle());

  Pick(P.cmbInterfaces, 2);
  EXPECT_TRUE(P.ButtonApply.Enabled());
  Click(P.bbOk);
  EXPECT_NE(InterfaceGuid, AllConnectionsGuid);
  EXPECT_EQ(Stored("Main", "InterfaceGuid"), InterfaceGuid);

  // "Ignore local traffic" monitors the first entry and locks the box.
  Open();
  EXPECT_EQ(P.cmbInterfaces.ItemIndex(), 2);
  P.cbIgnoreLAN.SetChecked(true);
  Click(P.cbIgnoreLAN);
  EXPECT_EQ(P.cmbInterfaces.ItemIndex(), 0);
  EXPECT_FALSE(P.cmbInterfaces.Enabled());
  Click(P.bbCancel);
}

}  // namespace
