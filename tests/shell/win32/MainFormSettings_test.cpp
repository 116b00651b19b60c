// The main window shown as the settings window: made on first show, OK and Apply save through the
// settings store, Cancel discards.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../../common/TempFolder.h"

#include "common/CallQueue.h"
#include "common/Language.h"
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
#include "shell/TranslateUI.h"
#include "shell/win32/DialupPage.h"
#include "shell/TrayMenu.h"
#include "ui/ShortCut.h"
#include "shell/win32/MainForm.h"
#include "ui/win32/Application.h"
#include "ControlTexts.h"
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

int TabControlsOn(HWND Parent) {
  int Count = 0;
  for (HWND W = nullptr; (W = FindWindowExW(Parent, W, WC_TABCONTROLW, nullptr));) ++Count;
  return Count;
}

// The first opening makes the window over several messages: calls queued meanwhile are served
// before it is whole, a second request makes nothing twice, and it shows only whole, with the
// settings in every page.
TEST_F(MainFormSettingsWin32, TheFirstOpeningServesTheThreadBetweenItsPartsAndShowsWhole) {
  VolumeUnit = 5;
  TransparentValue = 70;
  Main->ShowSettingsWindow();
  EXPECT_EQ(Main->SettingsPages(), nullptr);
  EXPECT_FALSE(IsWindowVisible(Main->Handle()));
  bool ServedBeforeWhole = false;
  Queue([&] { ServedBeforeWhole = Main->SettingsPages() == nullptr && !IsWindowVisible(Main->Handle()); });
  Main->ShowSettingsWindow();
  Application().ProcessMessages();
  EXPECT_TRUE(ServedBeforeWhole);
  TSettingsPages* P = Main->SettingsPages();
  ASSERT_NE(P, nullptr);
  EXPECT_TRUE(IsWindowVisible(Main->Handle()));
  EXPECT_EQ(TabControlsOn(Main->Handle()), 1);
  EXPECT_EQ(P->cmbVolumeUnit.ItemIndex(), 1);  // Terabyte
  EXPECT_EQ(P->udTransparent.Position(), 70);
  for (THostedPage H : {hpNotifications, hpDialUp, hpReports}) EXPECT_NE(P->HostedPage(H), nullptr);
  EXPECT_NE(P->HourDisplay.Handle(), nullptr);
  EXPECT_FALSE(P->ButtonApply.Enabled());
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

TEST_F(MainFormSettingsWin32, ApplyAndOkStoreWhereTheOpenGraphWindowIs) {
  Main->CreateGraphForm();
  Main->ActionToggleGraphExecute();
  ASSERT_TRUE(Main->GraphForm()->Shown());
  Open();
  TSettingsPages& P = *Main->SettingsPages();
  for (const int Left : {123, 140}) {
    SCOPED_TRACE(Left);
    SetWindowPos(Main->GraphForm()->Handle(), nullptr, Left, 77, 301, 121, SWP_NOZORDER | SWP_NOACTIVATE);
    Pick(P.cmbVolumeUnit, Left == 123 ? 1 : 2);
    Click(Left == 123 ? P.ButtonApply : P.bbOk);
    EXPECT_EQ(Stored("Graph", "Left"), std::to_string(Left));
    EXPECT_EQ(Stored("Graph", "Top"), "77");
    EXPECT_EQ(Stored("Graph", "Width"), "301");
    EXPECT_EQ(Stored("Graph", "Height"), "121");
  }
}

// A language in which every text of the settings window's table is "~" and the English.
class TTestLanguage {
public:
  TTestLanguage() {
    std::string File = "[Test]\n";
    for (const TControlTexts& C : SettingsWindowTexts())
      for (const std::string_view T : C.Texts) File += std::string(T) + " = ~" + std::string(T) + "\n";
    std::ofstream(FDir.File("test.ini")) << File;
    Language().LoadFromFile(FDir.File("test.ini"));
  }
  ~TTestLanguage() { Language().Restore(FSaved); }

private:
  TTempFolder FDir;
  std::shared_ptr<const TLanguage::TState> FSaved = Language().Saved();
};

std::vector<std::string> Marked(const std::vector<std::string>& English) {
  std::vector<std::string> R;
  for (const std::string& E : English) R.push_back("~" + E);
  return R;
}

std::vector<std::string> Items(const TComboBox& Box) {
  std::vector<std::string> R;
  for (int I = 0; I < Box.Count(); ++I) R.push_back(Box.Item(I));
  return R;
}

// Both ways: every text of the table shows in its control, and every caption the window shows is one
// of the table's; the values in edits and lists stay what they were, and so do the lists' choices.
TEST_F(MainFormSettingsWin32, ALanguageChangeSetsEveryTextOfTheTableAndNoValue) {
  FixedScale = true;
  FixedScaleValue = 5000;
  Main->CreateGraphForm();
  Open();
  TSettingsPages& P = *Main->SettingsPages();
  TDialupPage& Dialup = dynamic_cast<TSettingsPageOf<TDialupPage>&>(*P.HostedPage(hpDialUp)).Page;
  Pick(P.cmbVolumeUnit, 2);
  P.rgUnit.SetItemIndex(1);
  P.GraphTypeRadioGroup.SetItemIndex(2);
  P.ComboBoxMonthStarts.SetItemIndex(4);
  {
    TTestLanguage Test;
    Main->TranslateUI();
    std::set<std::string> Checked;
    auto Expect = [&](const std::string& Name, const std::vector<std::string>& Shown) {
      EXPECT_EQ(Shown, Marked(SettingsWindowTextsOf(Name))) << Name;
      Checked.insert(Name);
    };
    for (const auto& [Name, Control] : P.NamedControls()) {
      if (SettingsWindowTextsOf(Name).empty()) continue;
      if (auto* Box = dynamic_cast<TComboBox*>(Control)) {
        if (Name == "cmbVolumeMult") {
          EXPECT_EQ(Items(*Box), (std::vector<std::string>{"~Kibi (1024)", "~Kilo (1000)"}));
          Checked.insert(Name);
        } else {
          Expect(Name, Items(*Box));
        }
      } else if (Name == "ButtonNetworks") {
        EXPECT_EQ(Control->Text(), "~Networks...");
        Checked.insert(Name);
      } else if (Name != "BackImageChooser") {
        Expect(Name, {Control->Text()});
      }
    }
    for (TControl* C : {static_cast<TControl*>(&Dialup.DialUpGroupBox), static_cast<TControl*>(&Dialup.lblDialConnection),
                        static_cast<TControl*>(&Dialup.DialPropButton), static_cast<TControl*>(&Dialup.DialNowButton),
                        static_cast<TControl*>(&Dialup.cbRedialIfFrozen), static_cast<TControl*>(&Dialup.DialupRunGroupBox),
                        static_cast<TControl*>(&Dialup.ActionDialupLaunchAdd),
                        static_cast<TControl*>(&Dialup.ActionDialupLaunchDel)})
      EXPECT_EQ(C->Text().substr(0, 1), "~") << C->Text();
    EXPECT_EQ(Dialup.DialUpComboBox.Item(0), "~None");
    std::vector<std::string> Pages;
    for (int I = 0; I < P.pcPages.PageCount(); ++I) Pages.push_back(P.pcPages.PageCaption(I));
    Expect("Pages", Pages);
    std::vector<std::string> Radio;
    for (const auto& B : P.rgUnit.Buttons) Radio.push_back(B->Text());
    Expect("rgUnit.Items", Radio);
    Radio.clear();
    for (const auto& B : P.GraphTypeRadioGroup.Buttons) Radio.push_back(B->Text());
    Expect("GraphTypeRadioGroup.Items", Radio);
    Expect("PanelGradColour", {P.PanelGradColour.Caption()});
    Expect("SampleGraphLabels", {Main->SampleHistogram().LabelIn(), Main->SampleHistogram().LabelOut()});
    Expect("SettingsWindow", {WindowText(Main->Handle())});
    EXPECT_EQ(Main->GraphForm()->Histogram().LabelIn(), "~D");
    // The month list has no suffixes outside English; every choice stayed.
    EXPECT_EQ(P.ComboBoxMonthStarts.Item(0), "1");
    EXPECT_EQ(P.ComboBoxMonthStarts.ItemIndex(), 4);
    EXPECT_EQ(P.cmbVolumeUnit.ItemIndex(), 2);
    EXPECT_EQ(P.rgUnit.ItemIndex(), 1);
    EXPECT_EQ(P.GraphTypeRadioGroup.ItemIndex(), 2);
    // Only the values: no edit or hot-key edit took a caption.
    EXPECT_EQ(P.leMaxRate.Text(), "5000");
    for (const auto& [Name, Control] : P.NamedControls()) {
      const bool Caption = dynamic_cast<TLabel*>(Control) || dynamic_cast<TButton*>(Control) ||
                           dynamic_cast<TCheckable*>(Control) || dynamic_cast<TGroupBox*>(Control);
      if (!Caption || Name == "lblIfInfo" || Name == "ButtonNetworks") continue;  // the entry's address
      EXPECT_EQ(Control->Text().substr(0, 1), "~") << Name << " shows " << Control->Text();
    }

    // The table's names that live elsewhere: the tray menu's, the hosted pages' own, the dial-up page's
    // (above) and the file choosers' filters.
    const std::set<std::string> Elsewhere = {
        "ActionToggleGraph", "ActionToggleClickThrough", "ActionTraceRoute", "ActionPing", "ActionSpeedMeter",
        "ActionExit", "ActionSettings", "ActionAbout", "ActionHelp", "ActionUsageStats", "ActionNetStat",
        "ActionQuota", "ActionResetGraph", "ActionConnectionMonitor", "pmiTools", "pmiDialup",
        "cbEnableNotifications", "gbNotifyConditions", "lblSmallTxt", "lblBytesTransf", "gbNotifyActions",
        "NotifyVolumeComboBox", "NotifyTimeUnitComboBox", "cbMsgAndSound", "cbExecProg", "cbDropDialup",
        "cbShutdown", "cbShowGraphNotify", "btnTestSoundNotify", "btnTestExec", "cmbNotifyCondition",
        "LabelTraffic", "ComboBoxTraffic", "cbSendEmail", "llConfigEmail", "ShutdownComboBox", "DialUpGroupBox",
        "lblDialConnection", "DialPropButton", "DialNowButton", "DialUpComboBox", "cbRedialIfFrozen",
        "DialupRunGroupBox", "DialupLaunchListView", "ActionDialupLaunchAdd", "ActionDialupLaunchDel",
        "lbReportType", "cmbReportOutput", "acAddReport", "acEditReport", "acDeleteReport", "acTestReport",
        "lbReportEmailSettings", "cmbReportFreq", "lvReports", "lbReportFormat", "lbReportFreq", "lbReportsTitle",
        "AlertChooser", "ExecChooser", "BackImageChooser"};
    for (const TControlTexts& C : SettingsWindowTexts())
      EXPECT_TRUE(Checked.count(C.Name) || Elsewhere.count(C.Name)) << C.Name << " is shown by no control";
  }
  Main->TranslateUI();
  EXPECT_EQ(P.lblMaxRate.Text(), "Max rate");
  Click(P.bbOk);
  EXPECT_EQ(FixedScaleValue, 5000);
  EXPECT_EQ(Stored("Graph", "FixedScaleValue"), "5000");
}

TEST_F(MainFormSettingsWin32, TheDialupAndPeakHourOptionsHideTheirPageAndGroup) {
  Open();
  TSettingsPages& P = *Main->SettingsPages();
  const int DialUp = 5;
  ASSERT_EQ(&P.pcPages.Page(DialUp), P.tsDialUp);
  P.pcPages.SetActivePageIndex(DialUp);
  ShowDialupFeatures = false;
  ShowPeakHrFeatures = false;
  Main->ApplyDisplayOptions();
  EXPECT_EQ(Utf8Of(TabTexts(P.pcPages.Handle())),
            (std::vector<std::string>{"Main", "Graph", "Graph Colours", "Notifications", "Advanced", "Reports"}));
  // The page that went away was the one shown: the first one shows now.
  EXPECT_EQ(P.pcPages.ActivePageIndex(), 0);
  EXPECT_FALSE(IsWindowVisible(P.tsDialUp->Handle()));
  P.pcPages.SetActivePageIndex(6);
  EXPECT_EQ(P.pcPages.ActivePageIndex(), 6);  // page indexes stay those of the pages
  P.pcPages.SetActivePageIndex(4);
  EXPECT_FALSE(IsWindowVisible(P.GroupBoxHours.Handle()));
  EXPECT_FALSE(IsWindowVisible(P.HourDisplay.Handle()));
  EXPECT_TRUE(IsWindowVisible(P.GroupBoxWeekMonth.Handle()));

  ShowDialupFeatures = true;
  ShowPeakHrFeatures = true;
  Main->ApplyDisplayOptions();
  EXPECT_EQ(Utf8Of(TabTexts(P.pcPages.Handle())), (std::vector<std::string>{"Main", "Graph", "Graph Colours", "Notifications",
                                                           "Advanced", "Dial-up", "Reports"}));
  EXPECT_EQ(P.pcPages.ActivePageIndex(), 4);
  EXPECT_TRUE(IsWindowVisible(P.GroupBoxHours.Handle()));
  EXPECT_TRUE(IsWindowVisible(P.HourDisplay.Handle()));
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
