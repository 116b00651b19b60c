// The settings window's pages on a form of their own, driven with messages as the user would.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/Language.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "shell/win32/SettingsWindow.h"
#include "ui/ColorBoxColors.h"
#include "ui/ShortCut.h"
#include "ui/win32/Application.h"
#include "WindowPicture.h"
#include "ui/win32/Forms.h"

namespace {

// Puts the settings pages on a plain form and drives them with the messages Windows would send,
// then checks the settings globals, the sample graph and the hooks. SettingsToControls carries the
// globals into the controls and ControlsToSettings carries them back; Apply and OK save as well,
// while Cancel reloads. The fixture fills the hooks with counters and resets the shared globals
// before and after a test. Apply is offered only for changes made while the form is active, so the
// tests that depend on it call ShowActive first.
class THostForm : public TForm {
protected:
  void CreateParams(TCreateParams& P) override {
    TForm::CreateParams(P);
    P.Style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    P.Caption = L"Settings under test";
  }
};

// Stands for a page built elsewhere.
class TFakePage {
public:
  // The test keeps both arguments: Host shows which tab the page was put on, and calling Changed
  // plays an edit on the page.
  TFakePage(HWND Parent, std::function<void()> OnChange) : Host(Parent), Changed(std::move(OnChange)) {}
  void LoadFromSettings() { ++Loads; }
  void SaveToSettings() { ++Saves; }
  bool Validate(std::string& Error) {
    if (Refuse) Error = "refused";
    return !Refuse;
  }
  HWND Host;
  std::function<void()> Changed;
  int Loads = 0, Saves = 0;
  bool Refuse = false;
};

class SettingsWindowWin32 : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    Application().Initialize();
    Form.Create();
    Form.SetClientSize(SettingsClientWidth, SettingsClientHeight);
    Pages = std::make_unique<TSettingsPages>(Form.Handle(), Sample);
    Pages->IsAutorunEnabled = [this] { return Autorun; };
    Pages->SetAutorun = [this](bool On) { Autorun = On, ++AutorunWrites; };
    Pages->Applied = [this] { ++Applied; };
    Pages->HideWindow = [this] { ++Hidden, Form.Hide(); };
    Pages->ShowError = [this](const std::string& E) { Errors += E + ";"; };
    Pages->Create();
    Pages->SettingsToControls();
  }
  void TearDown() override {
    Pages.reset();
    ResetSettingsToDefaults();
  }

  // Shows and activates the form, as a user opening it.
  void ShowActive() {
    Form.Show();
    SetActiveWindow(Form.Handle());
    // The host form knows nothing of the pages, so their show handler is called by hand.
    Pages->FormShow();
  }
  // Sends the parent the WM_COMMAND a control would send: the control's id in the low word, the
  // code in the high word and the handle in lParam.
  static void Notify(TControl& C, WORD Code) {
    SendMessageW(GetParent(C.Handle()), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(C.Handle()), Code),
                 reinterpret_cast<LPARAM>(C.Handle()));
  }
  // Selecting an entry by code sends no CBN_SELCHANGE, so it is sent afterwards, when the handler
  // can already read the new index.
  static void Pick(TComboBox& Box, int Index) {
    Box.SetItemIndex(Index);
    Notify(Box, CBN_SELCHANGE);
  }
  static void Pick(TColorBox& Box, int Index) {
    Box.SetItemIndex(Index);
    Notify(Box, CBN_SELCHANGE);
  }
  // BN_CLICKED alone does not change the box, so it is switched first and the handler sees the new
  // state.
  static void Click(TCheckable& Box) {
    Box.SetChecked(!Box.Checked());
    Notify(Box, BN_CLICKED);
  }
  static void Click(TButton& B) { Notify(B, BN_CLICKED); }

  THostForm Form;
  THistogram Sample;
  std::unique_ptr<TSettingsPages> Pages;
  bool Autorun = false;
  int AutorunWrites = 0, Applied = 0, Hidden = 0;
  std::string Errors;
};

TEST_F(SettingsWindowWin32, SevenPagesInOrderAndApplyDisabledAtFirst) {
  ASSERT_EQ(Pages->pcPages.PageCount(), 7);
  EXPECT_EQ(&Pages->pcPages.Page(1), Pages->tsView);
  EXPECT_EQ(&Pages->pcPages.Page(5), Pages->tsDialUp);
  EXPECT_FALSE(Pages->ButtonApply.Enabled());
  // Pages and controls are found by name alike, and the result must be the very same object.
  EXPECT_EQ(Pages->FindControl("cbIgnoreLAN"), &Pages->cbIgnoreLAN);
  EXPECT_EQ(Pages->FindControl("tsReports"), Pages->tsReports);
  EXPECT_EQ(Pages->cbEnableAutorun.Text(), "Load on Windows startup");
}

TEST_F(SettingsWindowWin32, ListsShowAndStoreTheirTablesValues) {
  // The stored numbers are not row numbers; a table translates them both ways. VolumeUnit 5 shows
  // as row 1, and picking row 5 stores 4.
  VolumeUnit = 5, TrayIconMode = 7, TrayIconHoverMode = 3, TrayIconDoubleClickMode = 2, GraphInfoMode = 3;
  Pages->SettingsToControls();
  EXPECT_EQ(Pages->cmbVolumeUnit.ItemIndex(), 1);  // Terabyte
  EXPECT_EQ(Pages->TrayIconClickActionComboBox.ItemIndex(), 1);
  EXPECT_EQ(Pages->TrayIconHoverActionComboBox.ItemIndex(), 6);
  EXPECT_EQ(Pages->TrayIconDoubleClickActionComboBox.ItemIndex(), 3);
  EXPECT_EQ(Pages->cmbUsageOnGraph.ItemIndex(), 0);

  Pick(Pages->cmbVolumeUnit, 5);                // Byte
  Pick(Pages->TrayIconClickActionComboBox, 6);  // Usage Report
  // Week and month starts are stored counted from 1: row 0 becomes 1, and row 30 becomes 31.
  Pick(Pages->ComboBoxWeekStarts, 0);
  Pick(Pages->ComboBoxMonthStarts, 30);
  // Text that is no number is stored as 0.
  Pages->leMaxRate.SetText("fast");
  Pages->ControlsToSettings();
  EXPECT_EQ(VolumeUnit, 4);
  EXPECT_EQ(TrayIconMode, 8);
  EXPECT_EQ(WeekStartsOn, 1);
  EXPECT_EQ(MonthStartsOn, 31);
  EXPECT_EQ(FixedScaleValue, 0);
  Pages->SettingsToControls();
  EXPECT_EQ(Pages->cmbVolumeUnit.ItemIndex(), 5);
  EXPECT_EQ(Pages->TrayIconClickActionComboBox.ItemIndex(), 6);
  EXPECT_EQ(Pages->ComboBoxMonthStarts.ItemIndex(), 30);
  Language().SetLanguage("English");
  // Filling the day names again must not lose the choice: row 30 stays selected and now reads
  // 31st.
  Pages->FillMonthDays();
  EXPECT_EQ(Pages->ComboBoxMonthStarts.Item(30), "31st");
  EXPECT_EQ(Pages->ComboBoxMonthStarts.ItemIndex(), 30);
}

TEST_F(SettingsWindowWin32, AStoredValueOutsideItsListIsKept) {
  TrayIconMode = 9;
  VolumeUnit = 200;
  Pages->SettingsToControls();
  // No row stands for 9, so nothing is selected, and saving must then leave the stored value alone
  // instead of writing one for row -1.
  EXPECT_EQ(Pages->TrayIconClickActionComboBox.ItemIndex(), -1);
  Pages->ControlsToSettings();
  EXPECT_EQ(TrayIconMode, 9);
  EXPECT_EQ(VolumeUnit, 200);
}

TEST_F(SettingsWindowWin32, OnlyAnUnchangedAutorunBoxLeavesTheRunKeyAlone) {
  Pages->ControlsToSettings();
  EXPECT_EQ(AutorunWrites, 0);
  // The first save found the box as it was loaded and wrote nothing; after this click the next
  // save makes one write.
  Click(Pages->cbEnableAutorun);
  Pages->ControlsToSettings();
  EXPECT_EQ(AutorunWrites, 1);
  EXPECT_TRUE(Autorun);
}

TEST_F(SettingsWindowWin32, ApplyEnablesOnlyForChangesWhileActiveAndDisablesItself) {
  // Not shown: a change by code does not offer Apply.
  Click(Pages->cbLogScale);
  EXPECT_FALSE(Pages->ButtonApply.Enabled());

  ShowActive();
  // If the form could not be activated, the Apply checks below would fail for a reason that has
  // nothing to do with the pages.
  ASSERT_EQ(GetActiveWindow(), Form.Handle());
  Pick(Pages->cmbVolumeMult, 1);
  EXPECT_TRUE(Pages->ButtonApply.Enabled());
  // Apply saves, calls its hook once and disables itself, but leaves the window open.
  Click(Pages->ButtonApply);
  EXPECT_EQ(Applied, 1);
  EXPECT_EQ(VolumeMult, 1);
  EXPECT_FALSE(Pages->ButtonApply.Enabled());
  EXPECT_EQ(Hidden, 0);

  // OK hides, applies, and a reopened window shows Apply disabled.
  Pick(Pages->cmbVolumeMult, 0);
  Click(Pages->bbOk);
  EXPECT_EQ(Applied, 2);
  EXPECT_EQ(Hidden, 1);
  EXPECT_EQ(VolumeMult, 0);
  ShowActive();
  EXPECT_FALSE(Pages->ButtonApply.Enabled());
}

TEST_F(SettingsWindowWin32, CancelPutsEveryControlBackAndSavesNothing) {
  GraphShortCut = scCtrl | scAlt | 'G';
  UsageShortCut = scShift | 'U';
  Pages->SettingsToControls();
  ShowActive();
  EXPECT_EQ(Pages->GraphHotKey.ShortCut(), GraphShortCut);
  // These edits stay in the controls. Cancel reloads from the untouched globals, so Ctrl+X gives
  // way to Ctrl+Alt+G.
  Pages->GraphHotKey.SetShortCut(scCtrl | 'X');
  Pages->ClickThruHotKey.SetShortCut(scAlt | 'C');
  Pick(Pages->TrayIconHoverActionComboBox, 6);
  Click(Pages->cbIgnoreLAN);
  Click(Pages->bbCancel);
  EXPECT_EQ(Applied, 0);
  EXPECT_EQ(Hidden, 1);
  EXPECT_EQ(Pages->GraphHotKey.ShortCut(), scCtrl | scAlt | 'G');
  EXPECT_EQ(Pages->UsageHotkey.ShortCut(), scShift | 'U');
  // No shortcut was stored for this one, so it goes back to 0, meaning none.
  EXPECT_EQ(Pages->ClickThruHotKey.ShortCut(), 0);
  EXPECT_EQ(Pages->TrayIconHoverActionComboBox.ItemIndex(), 0);
  EXPECT_FALSE(Pages->cbIgnoreLAN.Checked());
  EXPECT_EQ(TrayIconHoverMode, 0);
}

TEST_F(SettingsWindowWin32, BoxesEnableTheControlsThatDependOnThem) {
  EnableGridAndAxes = false;
  FixedScale = false, EnableTransparent = false, IgnoreLAN = false, GraphSummaryEnabled = false;
  Pages->SettingsToControls();
  EXPECT_FALSE(Pages->leMaxRate.Enabled());
  EXPECT_FALSE(Pages->ComboBoxMaxRateUnit.Enabled());
  EXPECT_FALSE(Pages->cbMinuteTicks.Enabled());
  EXPECT_FALSE(Pages->cbEnableClickThrough.Enabled());
  EXPECT_FALSE(Pages->cmbUsageOnGraph.Enabled());
  EXPECT_FALSE(Pages->SetupLANButton.Enabled());
  // The router link goes the opposite way to the ranges button: it is enabled while cbIgnoreLAN is
  // clear and disabled once the box is ticked.
  EXPECT_TRUE(Pages->lblMonitorRouter.Enabled());

  Click(Pages->cbFixedScale);
  Click(Pages->cbEnableTransparent);
  Click(Pages->cbUsageOnGraph);
  Click(Pages->cbIgnoreLAN);
  EXPECT_TRUE(Pages->leMaxRate.Enabled());
  EXPECT_TRUE(Pages->cbEnableClickThrough.Enabled());
  EXPECT_TRUE(Pages->ClickThruHotKey.Enabled());
  EXPECT_TRUE(Pages->cmbUsageOnGraph.Enabled());
  EXPECT_TRUE(Pages->SetupLANButton.Enabled());
  EXPECT_FALSE(Pages->lblMonitorRouter.Enabled());

  // A capture device offers the ranges without the box.
  Pages->IsCaptureEntrySelected = [] { return true; };
  // This click clears the box again, so just the capture entry can keep the button enabled.
  Click(Pages->cbIgnoreLAN);
  EXPECT_TRUE(Pages->SetupLANButton.Enabled());
}

TEST_F(SettingsWindowWin32, ColourListsHoldThePaletteAndDriveTheSample) {
  // The default colours are palette entries.
  for (TColorBox* B : {&Pages->GraphBackColor, &Pages->GraphDataInColor, &Pages->GraphDataOutColor,
                       &Pages->GraphDataBothColor, &Pages->GraphTextColor, &Pages->GraphFrameColor}) {
    EXPECT_GE(B->ItemIndex(), 0);
    // An index past the palette would be an extra entry, added for a colour the palette lacks.
    EXPECT_LT(B->ItemIndex(), static_cast<int>(ColorBoxPalette().size()));
  }
  EXPECT_EQ(Pages->GraphBackColor.Count(), 163);
  ShowActive();
  Pick(Pages->GraphBackColor, 6);  // Red
  // Windows colours keep red in the lowest byte, so pure red is 0x0000FF.
  EXPECT_EQ(Sample.BackColor(), 0x0000FFu);
  EXPECT_TRUE(Pages->ButtonApply.Enabled());
  Pick(Pages->GraphTextColor, 142);  // Black
  EXPECT_EQ(Sample.TextColor(), clBlack);
  // The text colour has no separate list for the ticks; one choice sets both.
  EXPECT_EQ(Sample.TickColor(), clBlack);
  Pages->ControlsToSettings();
  EXPECT_EQ(ColorBack, 0x0000FF);

  // A colour of none of the lists keeps an entry of its own and comes back.
  ColorDataIn = 0x123456;
  Pages->SettingsToControls();
  // One more than the 163 counted above: the entry added for this colour.
  EXPECT_EQ(Pages->GraphDataInColor.Count(), 164);
  Pages->ControlsToSettings();
  EXPECT_EQ(ColorDataIn, 0x123456);
}

TEST_F(SettingsWindowWin32, HostedPagesLoadSaveAndMayRefuse) {
  // Hosting a page builds it on its tab and loads it at once, hence one load before
  // SettingsToControls asks for the next.
  TFakePage& Page = Pages->HostPage<TFakePage>(hpNotifications);
  EXPECT_EQ(Page.Host, Pages->tsNotifications->Handle());
  EXPECT_EQ(Page.Loads, 1);
  Pages->SettingsToControls();
  EXPECT_EQ(Page.Loads, 2);

  ShowActive();
  // A hosted page's changes offer Apply just as the window's own controls do.
  Page.Changed();
  EXPECT_TRUE(Pages->ButtonApply.Enabled());
  Page.Refuse = true;
  // Validation comes before everything else OK does, so a refusal leaves the window open and
  // nothing saved or applied.
  Click(Pages->bbOk);
  EXPECT_EQ(Errors, "refused;");
  EXPECT_EQ(Hidden, 0);
  EXPECT_EQ(Applied, 0);
  EXPECT_EQ(Page.Saves, 0);
  // The refusing page is brought to the front, where the user can correct it.
  EXPECT_EQ(&Pages->pcPages.Page(Pages->pcPages.ActivePageIndex()), Pages->tsNotifications);
  Page.Refuse = false;
  Click(Pages->bbOk);
  EXPECT_EQ(Page.Saves, 1);
  EXPECT_EQ(Applied, 1);
}

TEST_F(SettingsWindowWin32, AFailedSyncStartDisablesTheBox) {
  int Starts = 0;
  // The comma counts the call and then returns false, which reports a failed start.
  Pages->StartSync = [&] { return ++Starts, false; };
  Click(Pages->cbSyncInstances);
  EXPECT_EQ(Starts, 1);
  EXPECT_FALSE(Pages->cbSyncInstances.Enabled());
  // Some error must be shown; its wording is left open.
  EXPECT_FALSE(Errors.empty());
}

TEST_F(SettingsWindowWin32, ButtonsLinksAndTheWindowCallTheirHooks) {
  int Router = 0, Networks = 0, Ranges = 0, Help = 0, Password = 0, Reset = 0, HiddenOptions = 0;
  Pages->OnMonitorRouter = [&] { ++Router; };
  Pages->OnNetworks = [&] { ++Networks; };
  Pages->OnSetupLAN = [&] { ++Ranges; };
  Pages->OnHelp = [&] { ++Help; };
  Pages->OnPassword = [&] { ++Password; };
  Pages->OnResetGraph = [&] { ++Reset; };
  Pages->OnHiddenOptions = [&] { ++HiddenOptions; };
  ShowActive();  // buttons answer only when they show
  Pages->lblMonitorRouter.Click();
  Click(Pages->ButtonNetworks);
  // Click sends the notification whether or not the button is enabled, so it is the program's own
  // check that has to drop it.
  Click(Pages->SetupLANButton);  // disabled: nothing
  Click(Pages->cbIgnoreLAN);
  Click(Pages->SetupLANButton);
  Pages->lblMonitorRouter.Click();  // disabled by the box now
  Click(Pages->bbHelp);
  Click(Pages->PasswordButton);
  // The reset button answers only while it shows, so its page is turned to first.
  Pages->pcPages.SetActivePageIndex(1);
  Click(Pages->ButtonResetGraph);
  // The host form has no handler for a double click, so the pages must be listening to their
  // parent's messages.
  SendMessageW(Form.Handle(), WM_LBUTTONDBLCLK, 0, MAKELPARAM(2, 2));
  // The link and the ranges button were each clicked twice, once while disabled, so one call each
  // is right.
  EXPECT_EQ(Router, 1);
  EXPECT_EQ(Networks, 1);
  EXPECT_EQ(Ranges, 1);
  EXPECT_EQ(Help, 1);
  EXPECT_EQ(Password, 1);
  EXPECT_EQ(Reset, 1);
  EXPECT_EQ(HiddenOptions, 1);
}

TEST_F(SettingsWindowWin32, GraphTypeAndGradientShowOnTheSampleAtOnce) {
  ShowActive();
  Pages->GraphTypeRadioGroup.SetItemIndex(1);
  Notify(*Pages->GraphTypeRadioGroup.Buttons[1], BN_CLICKED);
  EXPECT_EQ(Sample.LineType(), ltPolyLine);
  EXPECT_TRUE(Pages->ButtonApply.Enabled());
  const bool Gradient = Pages->cbEnableGradient.Checked();
  Click(Pages->cbEnableGradient);
  // The sample follows the box before anything is saved; the globals change only with
  // ControlsToSettings below.
  EXPECT_EQ(Sample.EnableGradient(), !Gradient);
  Pages->ControlsToSettings();
  EXPECT_EQ(LineType, ltPolyLine);
  EXPECT_EQ(EnableGradient, !Gradient);
}

TEST_F(SettingsWindowWin32, EachPageLooksRight) {
  const char* Dir = std::getenv("TRAFNIX_SCREENSHOT_DIR");
  if (!Dir) GTEST_SKIP() << "TRAFNIX_SCREENSHOT_DIR not set";
  // Gives the sample graph something to draw in the pictures.
  Sample.FillRandom();
  ShowActive();
  for (int I = 0; I < Pages->pcPages.PageCount(); ++I) {
    Pages->pcPages.SetActivePageIndex(I);
    InvalidateRect(Form.Handle(), nullptr, TRUE);
    // Messages are handled for about 700 ms before the picture is taken, so the page has time to
    // paint; the short sleep keeps the loop from using a whole processor.
    for (DWORD End = GetTickCount() + 700; GetTickCount() < End;) {
      MSG M;
      while (PeekMessageW(&M, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&M);
      Sleep(20);
    }
    SaveWindowPicture(Form.Handle(), std::string(Dir) + "/settings-page" + std::to_string(I) + ".bmp");
  }
}

}  // namespace
