#pragma once
// The pages of the settings window (the main window, shown): the controls of the Main, Graph, Graph
// Colours and Advanced pages, blank hosts for the pages that other parts build (Notifications,
// Dial-up, Reports), the buttons below, and the moves between the settings variables and the
// controls. What reaches beyond the window (the interface list, other dialogs, applying and saving)
// goes through the hooks below, which the main window connects.
#include <windows.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shell/SettingsMapping.h"
#include "shell/win32/GraphIconStyle.h"
#include "shell/win32/HourDisplayControl.h"
#include "ui/win32/ColorBox.h"
#include "ui/win32/Control.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Frames.h"
#include "ui/win32/Histogram.h"
#include "ui/win32/HotKeyEdit.h"
#include "ui/win32/LinkLabel.h"
#include "ui/win32/PageControl.h"

class TSQLiteDB;

// A page built elsewhere and hosted by the window.
class ISettingsPage {
public:
  virtual ~ISettingsPage() = default;
  // Settings variables to controls, and back.
  virtual void LoadFromSettings() = 0;
  virtual void SaveToSettings() = 0;
  // False with Error when the page's values cannot be applied.
  virtual bool Validate(std::string& Error) { return true; }
};

// A page class T, constructed as T(HWND Parent, std::function<void()> OnChange) with
// LoadFromSettings, SaveToSettings and optionally Validate, as a hosted page.
template <class T> class TSettingsPageOf : public ISettingsPage {
public:
  TSettingsPageOf(HWND Parent, std::function<void()> OnChange) : Page(Parent, std::move(OnChange)) {}
  void LoadFromSettings() override { Page.LoadFromSettings(); }
  void SaveToSettings() override { Page.SaveToSettings(); }
  bool Validate(std::string& Error) override {
    if constexpr (requires { Page.Validate(Error); }) return Page.Validate(Error);
    else return true;
  }
  T Page;
};

// The multiplier box's items: the translated prefix and the factor.
std::vector<std::string> VolumeMultTexts();

enum THostedPage : uint8_t { hpNotifications, hpDialUp, hpReports, hpCount };

// Two or more radio buttons in a group box, as one choice.
class TRadioGroup {
public:
  void Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height,
              const std::vector<std::string>& Items, int Columns);
  int ItemIndex() const;
  // -1 clears the choice.
  void SetItemIndex(int Index);
  // New texts for the buttons, position by position.
  void SetItems(const std::vector<std::string>& Items);
  std::function<void()> OnClick;
  TGroupBox Box;
  std::vector<std::unique_ptr<TRadioButton>> Buttons;
};

// A window-less graph painted by a child window of its own.
class THistogramView : public TWinControl {
public:
  explicit THistogramView(THistogram& Graph) : FGraph(Graph) {}
  void Create(HWND Parent, int X, int Y, int Width, int Height);
  void PaintTo(TCanvas& Target) override;

protected:
  const wchar_t* WindowClassName() const override { return L"THistogramView"; }

private:
  THistogram& FGraph;
};

// The settings window's client area at 96 dpi: wide enough for the longer translations of its texts.
constexpr int SettingsClientWidth = 640, SettingsClientHeight = 430;

class TSettingsPages {
public:
  // The controls are made on Parent (a form's client area of SettingsClientWidth x SettingsClientHeight)
  // by Create.
  TSettingsPages(HWND Parent, THistogram& SampleHistogram);
  ~TSettingsPages();
  TSettingsPages(const TSettingsPages&) = delete;
  TSettingsPages& operator=(const TSettingsPages&) = delete;

  void Create();
  // The same in parts, each a fraction of the whole, so that a caller can serve its messages between
  // them: makes the next part, false when every part was already made.
  bool CreateNextPart();
  HWND Parent() const { return FParent; }

  // The blank page where a hosted page puts its controls; then HostPage hands the page over.
  HWND PageHost(THostedPage Page);
  void HostPage(THostedPage Page, std::unique_ptr<ISettingsPage> Hosted);
  template <class T> T& HostPage(THostedPage Page) {
    auto Hosted = std::make_unique<TSettingsPageOf<T>>(PageHost(Page), [this] { OptionChanged(); });
    T& Result = Hosted->Page;
    HostPage(Page, std::move(Hosted));
    return Result;
  }
  ISettingsPage* HostedPage(THostedPage Page) const { return FHosted[Page].get(); }
  // The control of that name ("cbIgnoreLAN", "tsView"...), for the translation of the captions.
  TControl* FindControl(const std::string& Name) const;
  const std::map<std::string, TControl*>& NamedControls() const { return FNames; }

  // The moves between the settings and the controls; ControlsToSettings does not apply them.
  void SettingsToControls();
  void ControlsToSettings();
  // Each time the window is shown.
  void FormShow();
  // OK: the hosted pages' checks, hide, controls to settings, then Applied. Apply: the same
  // without hiding, and Apply disabled. Cancel: the controls back to the settings, then hide.
  void bbOkClick();
  void ButtonApplyClick();
  void bbCancelClick();

  void OptionChanged();
  bool ApplyEnabled() const { return FApplyRule.Enabled(); }
  void DisableApply();
  void UpdateDependentControls();
  void UpdateOpacityControls();
  void UpdateLANControls();
  void FillMonthDays();
  void ApplySampleGraphSettings();
  // The LAN exchange did not start: the box is disabled and says why.
  void SyncFailed(const std::string& Reason);
  // The hidden options that leave out the dial-up page and the peak-hour group.
  void ShowFeatures(bool DialUp, bool PeakHours);

  // Hooks the main window connects; an unset hook does nothing (or answers false).
  std::function<bool()> IsAutorunEnabled;
  std::function<void(bool Enable)> SetAutorun;
  std::function<bool()> GetAutoCheck;
  std::function<void(bool Enable)> SetAutoCheck;
  // Fills cmbInterfaces and lblIfInfo from the monitored-connection list and selects the monitored
  // entry; stores the chosen one (restarting sampling when it changed); whether it is a capture
  // device; the interface box's enabled state.
  std::function<void()> SelectCurrentInterface;
  std::function<void()> StoreSelectedInterface;
  std::function<bool()> IsCaptureEntrySelected;
  std::function<void()> UpdateInterfaceComboState;
  // Other dialogs and commands.
  std::function<void()> OnMonitorRouter, OnNetworks, OnSetupLAN, OnHiddenOptions, OnHelp, OnResetGraph;
  std::function<void()> OnPassword;
  std::function<void()> UpdateHotKeyHints;
  // Starts the LAN exchange; true when it runs.
  std::function<bool()> StartSync;
  std::function<void(THistogram& Graph, bool Enabled, const std::string& FileName)> LoadGraphBackImage;
  // After OK or Apply moved the controls to the settings: apply, save, refresh.
  std::function<void()> Applied;
  std::function<void()> HideWindow;
  std::function<void(const std::string& Text)> ShowError;
  // The usage database whose hour table the peak-hour grid edits; none: the grid is not loaded.
  TSQLiteDB* HourMapDB = nullptr;
  // The LAN exchange was started while the program started.
  void SyncStartedAtStartup() { FSyncRule.StartedAtStartup(); }

  // Pages and buttons.
  TPageControl pcPages;
  TPanel* tsMainSettings = nullptr;
  TPanel* tsView = nullptr;
  TPanel* tsColours = nullptr;
  TPanel* tsNotifications = nullptr;
  TPanel* tsAdvanced = nullptr;
  TPanel* tsDialUp = nullptr;
  TPanel* tsReports = nullptr;
  TButton bbOk, bbCancel, bbHelp, ButtonApply, PasswordButton;

  // Main page.
  TCheckBox cbEnableAutorun, cbAutoCheck;
  TLabel lblGraphHotkey, lblUsageHotkey;
  THotKeyEdit GraphHotKey, UsageHotkey;
  TLabel lblVolUnit, lblVolMult;
  TComboBox cmbVolumeUnit, cmbVolumeMult;
  TGroupBox GroupTrayIconAction;
  TLabel LabelTrayIconActionClick, LabelTrayIconActionHover, LabelTrayIconActionDoubleClick;
  TComboBox TrayIconClickActionComboBox, TrayIconHoverActionComboBox, TrayIconDoubleClickActionComboBox;
  TGroupBox gbInterfaces;
  TComboBox cmbInterfaces;
  TLabel lblIfInfo;
  TLinkLabel lblMonitorRouter;
  TButton ButtonNetworks, SetupLANButton;
  TCheckBox cbIgnoreLAN;

  // Graph page.
  TCheckBox cbGraphStayOnTop, cbGraphCaption, cbEnableTransparent;
  TEdit edTransparent;
  TUpDown udTransparent;
  TCheckBox cbGraphInTrayIcon;
  TGraphIconTypeBox cmbGraphIconType;
  TCheckBox cbFixedScale;
  TLabel lblMaxRate;
  TEdit leMaxRate;
  TComboBox ComboBoxMaxRateUnit;
  TCheckBox cbLeftToRight, cbLogScale, cbMinuteTicks;
  TRadioGroup rgUnit, GraphTypeRadioGroup;
  TButton ButtonResetGraph;
  TCheckBox cbEnableClickThrough;
  THotKeyEdit ClickThruHotKey;
  TCheckBox cbUsageOnGraph;
  TLabel lblUsageOnGraph;
  TComboBox cmbUsageOnGraph;
  TCheckBox cbDisplayAnimatedBars;

  // Graph Colours page.
  TGroupBox gbColors;
  // lblBgGraphColor, lblDataGraphColorIn, lblDataGraphColorOut, lblDataGraphColorBoth, lblDataGraphText,
  // lblDataGraphFrame: the labels of the colour boxes below, in their order.
  std::array<TLabel, 6> ColorLabels;
  TColorBox GraphBackColor, GraphDataInColor, GraphDataOutColor, GraphDataBothColor, GraphTextColor, GraphFrameColor;
  TGroupBox ExtraStuffGroupBox;
  TCheckBox cbEnableGradient;
  TColorPanel PanelGradColour;
  TCheckBox cbBackgroundImage;
  TFrameFileChooser BackImageChooser;
  TGroupBox gbSampleGraph;
  THistogramView SampleGraphView;

  // Advanced page.
  TGroupBox GroupBoxHours;
  THourDisplay HourDisplay;
  TGroupBox GroupBoxWeekMonth;
  TLabel lblWeekStart, lblMonthStart;
  TComboBox ComboBoxWeekStarts, ComboBoxMonthStarts;
  TGroupBox GroupBoxSync;
  TCheckBox cbSyncInstances;

private:
  void CreatePageTabs();
  void CreateMainPage();
  void CreateInterfaceGroup();
  void CreateGraphPage();
  // The lists From to To - 1, in their order.
  void CreateColourLists(int From, int To);
  void CreateColoursExtras();
  void CreateAdvancedPage();
  void CreateButtons();
  void Name(const std::string& N, TControl& C) { FNames[N] = &C; }
  bool WindowActive() const;
  bool ApplyControls();  // false when a hosted page refused
  void UpdateGraphSample();
  void PanelGradColourDblClick();
  void pcPagesChange();
  void cbSyncInstancesClick();
  static LRESULT CALLBACK ParentSubclass(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id,
                                         DWORD_PTR Data);
  std::array<TColorBox*, 6> ColorBoxes();

  HWND FParent;
  THistogram& FSample;
  TApplyButtonRule FApplyRule;
  TSyncBoxRule FSyncRule;
  std::array<std::unique_ptr<ISettingsPage>, hpCount> FHosted;
  std::map<std::string, TControl*> FNames;
  int FPartsMade = 0;
  bool FLoading = false;
};
