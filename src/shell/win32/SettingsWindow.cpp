/*
 * Builds the tabbed settings window and moves values between its controls and the global settings.
 * The controls are made in numbered parts, tabs first, because later parts sit on the tab panels;
 * SettingsToControls then fills them and FormShow adds what depends on the moment of showing. User
 * edits pass through OptionChanged, which lights Apply unless a load is running. OK and Apply
 * validate the hosted pages, copy the controls into the settings and call Applied, while Cancel
 * refills the controls from the settings. Work outside the window goes through callbacks, most of
 * them tested before use, so an unset one simply does nothing. The colour controls also drive a
 * sample histogram that shows choices before they are stored.
 */
#include "shell/win32/SettingsWindow.h"

#include <commctrl.h>

#include "common/Barrier.h"
#include "common/IniFileStore.h"
#include "common/Language.h"
#include "engine/LanExchange.h"
#include "engine/Settings.h"
#include "platform/Locale.h"
#include "shell/HourMap.h"
#include "ui/HighDPI.h"

namespace {

// Item order is kept, which matters to callers: a list's position is what the TListMap tables turn
// into a stored value.
std::vector<std::string> Translated(std::initializer_list<const char*> Texts) {
  std::vector<std::string> R;
  for (const char* T : Texts) R.push_back(Translate(T));
  return R;
}

// A stored list value into a list by its table; an unknown value selects nothing.
void SelectStored(TComboBox& Box, const TListMap& List, int Value) { Box.SetItemIndex(List.PositionOf(Value)); }
// The reverse of SelectStored. Setting is also handed to StoredOf, so the lookup has the old value
// at hand when the box has no selection (index -1). The cast lets one template serve settings of
// different integer widths.
template <class T> void StoreSelected(T& Setting, const TComboBox& Box, const TListMap& List) {
  Setting = static_cast<T>(List.StoredOf(Box.ItemIndex(), Setting));
}

// Sizes the three parallel arrays in CreatePageTabs. It is a different thing from
// pcPages.PageCount(), which the loops over existing tabs use.
constexpr int PageCount = 7;

}  // namespace

// The order has to match VolumeMultList, since the selected position is translated through that
// table. The figures stay outside Translate, so they read the same in each language.
std::vector<std::string> VolumeMultTexts() { return {Translate("Kibi") + " (1024)", Translate("Kilo") + " (1000)"}; }

// Lays the buttons out row by row inside the box. They are children of Parent, not of the box, so
// their positions are offset by X and Y. Columns must not be zero. The buttons are appended, so
// this is meant to run once per group.
void TRadioGroup::Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height,
                         const std::vector<std::string>& Items, int Columns) {
  Box.Create(Parent, Caption, X, Y, Width, Height);
  // The 16 leaves 8 units at either side. For a width of 246 and two columns this gives 115, so at
  // X = 362 the second button starts at 362 + 8 + 115 = 485 and is 111 wide.
  const int ColumnWidth = (Width - 16) / Columns;
  for (size_t I = 0; I < Items.size(); ++I) {
    auto B = std::make_unique<TRadioButton>();
    const int Col = static_cast<int>(I) % Columns, Row = static_cast<int>(I) / Columns;
    // The last argument is true for the first button alone, which sets it apart as the head of the
    // group.
    B->Create(Parent, Items[I], X + 8 + Col * ColumnWidth, Y + 18 + Row * 20, ColumnWidth - 4, 17, I == 0);
    // The group's OnClick is looked up at the time of the click, so it may be assigned after
    // Create. The lambda holds this, so the group must stay at its address while the buttons live.
    B->OnClick = [this] {
      if (OnClick) OnClick();
    };
    Buttons.push_back(std::move(B));
  }
}

// Gives -1 when no button is checked; callers test for that before storing the result.
int TRadioGroup::ItemIndex() const {
  for (size_t I = 0; I < Buttons.size(); ++I)
    if (Buttons[I]->Checked()) return static_cast<int>(I);
  return -1;
}

// Each button is set explicitly, so the old choice is cleared without relying on the system's
// radio grouping. An index outside the list, such as -1, leaves them all unchecked.
void TRadioGroup::SetItemIndex(int Index) {
  for (size_t I = 0; I < Buttons.size(); ++I) Buttons[I]->SetChecked(static_cast<int>(I) == Index);
}

// Rewrites captions in place, keeping the selection. The number of buttons does not change:
// surplus texts are ignored, and buttons without a new text keep the old one.
void TRadioGroup::SetItems(const std::vector<std::string>& Items) {
  for (size_t I = 0; I < Buttons.size() && I < Items.size(); ++I) Buttons[I]->SetText(Items[I]);
}

// The far corner is scaled as a sum rather than scaling the width by itself, so edges that share a
// coordinate in the layout land on the same pixel.
void THistogramView::Create(HWND Parent, int X, int Y, int Width, int Height) {
  CreateWnd(Parent, {ScaleByDPI(X), ScaleByDPI(Y), ScaleByDPI(X + Width), ScaleByDPI(Y + Height)});
}

// The histogram is drawn to fit the client area at each paint, so a change to its settings shows
// once the view is invalidated.
void THistogramView::PaintTo(TCanvas& Target) { FGraph.Paint(Target, ClientRect()); }

// The same histogram goes to the view that paints it and to FSample, through which the colour
// controls change it. No window is made here; that is left to Create or CreateNextPart.
TSettingsPages::TSettingsPages(HWND Parent, THistogram& SampleHistogram)
    : SampleGraphView(SampleHistogram), FParent(Parent), FSample(SampleHistogram) {}

TSettingsPages::~TSettingsPages() {
  // The subclass holds a raw pointer to this object, so it has to come off before the object dies.
  // The parent may already be destroyed, hence the IsWindow test. The procedure and the id 1 must
  // equal those given to SetWindowSubclass.
  if (FParent && IsWindow(FParent)) RemoveWindowSubclass(FParent, ParentSubclass, 1);
  // The hosted pages' controls go before the pages they sit on.
  for (auto& H : FHosted) H.reset();
}

// Builds whatever parts are still missing in one go, so it also works after some calls to
// CreateNextPart.
void TSettingsPages::Create() {
  while (CreateNextPart()) {
  }
}

// Makes one part per call and returns true if it made one, so a caller can do other work in
// between. With parts 0 to 6, the eighth call is the first to return false. The order matters:
// part 0 creates the panels whose handles the other parts need.
bool TSettingsPages::CreateNextPart() {
  switch (FPartsMade) {
    case 0:
      CreatePageTabs();
      CreateMainPage();
      break;
    case 1: CreateInterfaceGroup(); break;
    case 2: CreateGraphPage(); break;
    // Each colour list holds the whole palette.
    case 3: CreateColourLists(0, 3); break;
    case 4: CreateColourLists(3, 6); break;
    case 5: CreateColoursExtras(); break;
    case 6:
      CreateAdvancedPage();
      CreateButtons();
      // Filling the controls can already have run their change handlers, so the Apply state is put
      // back to off once everything exists.
      FApplyRule.Disable();
      ButtonApply.SetEnabled(false);
      // A double click on the window itself opens the hidden options.
      SetWindowSubclass(FParent, ParentSubclass, 1, reinterpret_cast<DWORD_PTR>(this));
      break;
    default: return false;
  }
  // Reached after a part has been built, so the default branch leaves the count alone and further
  // calls keep returning false.
  ++FPartsMade;
  return true;
}

// The three arrays run in parallel, and their order is the order of the tabs. The second holds the
// addresses of the panel members, which are filled with pointers to pages that live in pcPages.
void TSettingsPages::CreatePageTabs() {
  pcPages.Create(FParent, 8, 8, SettingsClientWidth - 16, 380);
  Name("pcPages", pcPages);
  const char* Captions[PageCount] = {"Main", "Graph", "Graph Colours", "Notifications", "Advanced", "Dial-up", "Reports"};
  TPanel** Ordered[PageCount] = {&tsMainSettings, &tsView, &tsColours, &tsNotifications, &tsAdvanced, &tsDialUp, &tsReports};
  const char* Names[PageCount] = {"tsMainSettings", "tsView", "tsColours", "tsNotifications", "tsAdvanced", "tsDialUp", "tsReports"};
  for (int I = 0; I < PageCount; ++I) {
    *Ordered[I] = &pcPages.AddPage(Translate(Captions[I]));
    Name(Names[I], **Ordered[I]);
  }
  pcPages.OnChange = [this] { pcPagesChange(); };
}

// Runs for each message of the parent window. Data is the object passed to SetWindowSubclass. A
// double click ends here, whether or not a handler is set; the rest goes down the subclass chain,
// without which the window would stop working normally.
LRESULT CALLBACK TSettingsPages::ParentSubclass(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR,
                                                DWORD_PTR Data) {
  if (Msg == WM_LBUTTONDBLCLK) {
    auto* Self = reinterpret_cast<TSettingsPages*>(Data);
    // An exception must not unwind through a window procedure into the system, so the handler runs
    // under a guard.
    RunGuarded([&] {
      if (Self->OnHiddenOptions) Self->OnHiddenOptions();
    });
    return 0;
  }
  return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

// Makes the upper part of the main tab; CreateInterfaceGroup fills the space below it. The
// controls inside a group box are siblings of the box, so their coordinates are those of the page.
// The order of each list's items must match its TListMap, because only positions are exchanged.
void TSettingsPages::CreateMainPage() {
  const HWND P = tsMainSettings->Handle();
  auto Changed = [this] { OptionChanged(); };
  cbEnableAutorun.Create(P, Translate("Load on Windows startup"), 8, 8, 300);
  cbAutoCheck.Create(P, Translate("Check for updates automatically"), 8, 30, 300);
  cbEnableAutorun.OnClick = cbAutoCheck.OnClick = Changed;
  lblGraphHotkey.Create(P, Translate("Graph hotkey"), 316, 10, 176, 17);
  GraphHotKey.Create(P, 494, 7, 114);
  lblUsageHotkey.Create(P, Translate("Usage hotkey"), 316, 34, 176, 17);
  UsageHotkey.Create(P, 494, 31, 114);
  lblVolUnit.Create(P, Translate("Volume unit"), 8, 64, 140, 17);
  cmbVolumeUnit.Create(P, 150, 60, 150);
  cmbVolumeUnit.SetItems(Translated({"Automatic", "Terabyte", "Gigabyte", "Megabyte", "Kilobyte", "Byte"}));
  lblVolMult.Create(P, Translate("Multiplier"), 316, 64, 176, 17);
  cmbVolumeMult.Create(P, 494, 60, 114);
  cmbVolumeMult.SetItems(VolumeMultTexts());
  GroupTrayIconAction.Create(P, Translate("Tray icon information"), 8, 84, 600, 94);
  LabelTrayIconActionClick.Create(P, Translate("On tray icon click display"), 18, 106, 300, 17);
  TrayIconClickActionComboBox.Create(P, 322, 102, 276);
  TrayIconClickActionComboBox.SetItems(Translated({"Current transfer rate", "Session traffic", "Daily traffic",
                                                   "Weekly traffic", "Monthly traffic", "Dial-up duration",
                                                   "Usage Report", "Usage graph", "My Quota"}));
  LabelTrayIconActionHover.Create(P, Translate("On tray icon hover display"), 18, 130, 300, 17);
  TrayIconHoverActionComboBox.Create(P, 322, 126, 276);
  // The three tray lists differ in length and order, so each has its own table: position 0 is the
  // transfer rate here and in the click list, but the usage report in the double-click list.
  TrayIconHoverActionComboBox.SetItems(Translated({"Current transfer rate", "Session traffic", "Daily traffic",
                                                   "Weekly traffic", "Monthly traffic", "Dial-up duration", "Version"}));
  LabelTrayIconActionDoubleClick.Create(P, Translate("On tray icon double-click display"), 18, 154, 300, 17);
  TrayIconDoubleClickActionComboBox.Create(P, 322, 150, 276);
  TrayIconDoubleClickActionComboBox.SetItems(Translated({"Usage Report", "Usage graph", "Netstat", "Nothing"}));
  for (TComboBox* B : {&cmbVolumeUnit, &cmbVolumeMult, &TrayIconClickActionComboBox, &TrayIconHoverActionComboBox,
                       &TrayIconDoubleClickActionComboBox})
    B->OnChange = Changed;
  // The hints are refreshed first, then the edit counts as a change. Both hotkey boxes share the
  // handler because a hint may concern either of them.
  GraphHotKey.OnChange = UsageHotkey.OnChange = [this] {
    if (UpdateHotKeyHints) UpdateHotKeyHints();
    OptionChanged();
  };
  Name("cbEnableAutorun", cbEnableAutorun), Name("cbAutoCheck", cbAutoCheck), Name("GraphHotKey", GraphHotKey);
  Name("UsageHotkey", UsageHotkey), Name("cmbVolumeUnit", cmbVolumeUnit), Name("cmbVolumeMult", cmbVolumeMult);
  Name("TrayIconClickActionComboBox", TrayIconClickActionComboBox);
  Name("TrayIconHoverActionComboBox", TrayIconHoverActionComboBox);
  Name("TrayIconDoubleClickActionComboBox", TrayIconDoubleClickActionComboBox);
  Name("lblGraphHotkey", lblGraphHotkey), Name("lblUsageHotkey", lblUsageHotkey);
  Name("lblVolUnit", lblVolUnit), Name("lblVolMult", lblVolMult), Name("GroupTrayIconAction", GroupTrayIconAction);
  Name("LabelTrayIconActionClick", LabelTrayIconActionClick);
  Name("LabelTrayIconActionHover", LabelTrayIconActionHover);
  Name("LabelTrayIconActionDoubleClick", LabelTrayIconActionDoubleClick);
}

// The group starts at 182, just under the tray group, which ends at 84 + 94 = 178.
void TSettingsPages::CreateInterfaceGroup() {
  const HWND P = tsMainSettings->Handle();
  gbInterfaces.Create(P, Translate("Monitored interfaces"), 8, 182, 600, 158);
  cmbInterfaces.Create(P, 18, 202, 580, 200);
  // Whether the chosen entry is a capture entry is one of the inputs of UpdateLANControls, so a
  // new selection has to re-evaluate the buttons.
  cmbInterfaces.OnChange = [this] {
    UpdateLANControls();
    OptionChanged();
  };
  lblIfInfo.Create(P, "", 18, 230, 580, 32);
  lblMonitorRouter.Create(P, Translate("Monitor my router rather than this computer"), 18, 272, 450, 17);
  // The callback is tested when the label is clicked, not when the control is made, so the owner
  // can connect it after creation. The other callback buttons follow the same pattern.
  lblMonitorRouter.OnClick = [this] {
    if (OnMonitorRouter) OnMonitorRouter();
  };
  ButtonNetworks.Create(P, Translate("Networks") + "...", 488, 268, 110);
  ButtonNetworks.OnClick = [this] {
    if (OnNetworks) OnNetworks();
  };
  cbIgnoreLAN.Create(P, Translate("Ignore local traffic within the LAN"), 18, 308, 450);
  // The combo's state is updated before UpdateLANControls, which asks about the selected entry and
  // would otherwise judge by the old state.
  cbIgnoreLAN.OnClick = [this] {
    if (UpdateInterfaceComboState) UpdateInterfaceComboState();
    UpdateLANControls();
    OptionChanged();
  };
  SetupLANButton.Create(P, Translate("Setup..."), 488, 304, 110);
  SetupLANButton.OnClick = [this] {
    if (OnSetupLAN) OnSetupLAN();
  };
  Name("gbInterfaces", gbInterfaces), Name("cmbInterfaces", cmbInterfaces), Name("lblIfInfo", lblIfInfo);
  Name("lblMonitorRouter", lblMonitorRouter), Name("ButtonNetworks", ButtonNetworks);
  Name("SetupLANButton", SetupLANButton), Name("cbIgnoreLAN", cbIgnoreLAN);
}

// Makes the graph tab and sorts its controls by what a change must trigger: just lighting Apply,
// re-evaluating dependent controls, or redrawing the sample.
void TSettingsPages::CreateGraphPage() {
  const HWND P = tsView->Handle();
  auto Changed = [this] { OptionChanged(); };
  // Enabling is updated first, then the change is reported. It serves the boxes whose state can
  // grey other controls.
  auto DependentsChanged = [this] {
    UpdateDependentControls();
    OptionChanged();
  };
  cbGraphStayOnTop.Create(P, Translate("Always on top"), 8, 8, 330);
  cbGraphCaption.Create(P, Translate("Display window title bar"), 8, 30, 330);
  cbEnableTransparent.Create(P, Translate("Window opacity, %"), 8, 54, 220);
  // ES_NUMBER keeps letters from being typed, but not from being pasted; the range is set on the
  // up-down control attached below.
  edTransparent.Create(P, "", 232, 52, 56, 21, ES_NUMBER);
  // The edit has to exist before the up-down control, which is attached to it.
  udTransparent.Create(P, edTransparent);
  udTransparent.SetRange(0, 100);
  udTransparent.SetIncrement(10);
  // The arrows and the edit each report a change, so a new opacity lights Apply whichever way it
  // was entered.
  udTransparent.OnChanging = [this](bool&) { OptionChanged(); };
  edTransparent.OnChange = Changed;
  cbGraphInTrayIcon.Create(P, Translate("Graph in tray icon"), 8, 80, 220);
  cmbGraphIconType.Create(P, 230, 77, 124);
  cmbGraphIconType.SetItems(Translated({"Histogram", "Thick bars", "Thin bars"}));
  cbFixedScale.Create(P, Translate("Fixed Y-axis scale"), 8, 108, 330);
  lblMaxRate.Create(P, Translate("Max rate"), 26, 134, 130, 17);
  leMaxRate.Create(P, "", 160, 131, 70);
  ComboBoxMaxRateUnit.Create(P, 236, 131, 70);
  ComboBoxMaxRateUnit.SetItems(Translated({"bytes", "KB", "MB", "bit", "kbit", "Mbit"}));
  cbLeftToRight.Create(P, Translate("Left to right"), 8, 162, 330);
  cbLogScale.Create(P, Translate("Logarithmic scale"), 8, 184, 330);
  cbMinuteTicks.Create(P, Translate("Minute ticks"), 8, 206, 330);

  rgUnit.Create(P, Translate("Transfer rate unit"), 362, 8, 246, 44, Translated({"Bytes/s", "Bits/s"}), 2);
  GraphTypeRadioGroup.Create(P, Translate("Graph type"), 362, 58, 246, 82,
                             Translated({"Histogram", "Polyline", "Numeric"}), 1);
  cbEnableClickThrough.Create(P, Translate("Click-through. On/Off hotkey"), 362, 146, 246, 30);
  // The button style is added after creation so that the long caption can wrap within the height
  // of 30.
  SetWindowLongPtrW(cbEnableClickThrough.Handle(), GWL_STYLE,
                    GetWindowLongPtrW(cbEnableClickThrough.Handle(), GWL_STYLE) | BS_MULTILINE);
  ClickThruHotKey.Create(P, 380, 178, 138);
  ButtonResetGraph.Create(P, Translate("&Reset Position"), 362, 208, 160);
  ButtonResetGraph.OnClick = [this] {
    if (OnResetGraph) OnResetGraph();
  };

  cbUsageOnGraph.Create(P, Translate("Display usage summary on the graph"), 8, 240, 450);
  lblUsageOnGraph.Create(P, Translate("Type"), 26, 266, 60, 17);
  cmbUsageOnGraph.Create(P, 90, 263, 200);
  cmbUsageOnGraph.SetItems(Translated({"Session traffic", "Daily traffic", "Weekly traffic", "Monthly traffic"}));
  cbDisplayAnimatedBars.Create(P, Translate("Display animated usage bars on the graph"), 8, 296, 600);

  cbFixedScale.OnClick = cbLogScale.OnClick = cbUsageOnGraph.OnClick = DependentsChanged;
  cbEnableTransparent.OnClick = [this] {
    UpdateOpacityControls();
    OptionChanged();
  };
  for (TCheckBox* B : {&cbGraphStayOnTop, &cbGraphCaption, &cbGraphInTrayIcon, &cbLeftToRight, &cbMinuteTicks,
                       &cbEnableClickThrough, &cbDisplayAnimatedBars})
    B->OnClick = Changed;
  // The braced list needs a single element type to be deduced, so the first pointer is cast to the
  // base the others already have.
  for (TComboBox* B : {static_cast<TComboBox*>(&cmbGraphIconType), &ComboBoxMaxRateUnit, &cmbUsageOnGraph})
    B->OnChange = Changed;
  leMaxRate.OnChange = Changed;
  rgUnit.OnClick = Changed;
  // The graph type also changes the sample on the colours tab, so it takes the path that redraws
  // and then lights Apply.
  GraphTypeRadioGroup.OnClick = [this] { UpdateGraphSample(); };
  ClickThruHotKey.OnChange = [this] {
    if (UpdateHotKeyHints) UpdateHotKeyHints();
    OptionChanged();
  };
  Name("cbGraphStayOnTop", cbGraphStayOnTop), Name("cbGraphCaption", cbGraphCaption);
  Name("cbEnableTransparent", cbEnableTransparent), Name("edTransparent", edTransparent);
  Name("udTransparent", udTransparent), Name("cbGraphInTrayIcon", cbGraphInTrayIcon);
  Name("cmbGraphIconType", cmbGraphIconType), Name("cbFixedScale", cbFixedScale), Name("lblMaxRate", lblMaxRate);
  Name("leMaxRate", leMaxRate), Name("ComboBoxMaxRateUnit", ComboBoxMaxRateUnit);
  Name("cbLeftToRight", cbLeftToRight), Name("cbLogScale", cbLogScale), Name("cbMinuteTicks", cbMinuteTicks);
  // A radio group is not a control itself, so its box is what gets registered under the name.
  Name("rgUnit", rgUnit.Box), Name("GraphTypeRadioGroup", GraphTypeRadioGroup.Box);
  Name("ButtonResetGraph", ButtonResetGraph), Name("cbEnableClickThrough", cbEnableClickThrough);
  Name("ClickThruHotKey", ClickThruHotKey), Name("cbUsageOnGraph", cbUsageOnGraph);
  Name("lblUsageOnGraph", lblUsageOnGraph), Name("cmbUsageOnGraph", cmbUsageOnGraph);
  Name("cbDisplayAnimatedBars", cbDisplayAnimatedBars);
}

// This order (background, in, out, both, text, frame) is shared by the captions and names in
// CreateColourLists and by the colour arrays in SettingsToControls and ControlsToSettings.
// Changing it in one place would swap colours without any error.
std::array<TColorBox*, 6> TSettingsPages::ColorBoxes() {
  return {&GraphBackColor, &GraphDataInColor, &GraphDataOutColor, &GraphDataBothColor, &GraphTextColor, &GraphFrameColor};
}

// Makes rows From up to but not including To, so the costly lists can be split over two parts: 0
// to 2, then 3 to 5.
void TSettingsPages::CreateColourLists(int From, int To) {
  const HWND P = tsColours->Handle();
  const char* Captions[6] = {"Background", "Data in", "Data out", "Data both", "Text", "Frame"};
  const char* Names[6] = {"GraphBackColor", "GraphDataInColor", "GraphDataOutColor", "GraphDataBothColor",
                          "GraphTextColor", "GraphFrameColor"};
  const char* LabelNames[6] = {"lblBgGraphColor",       "lblDataGraphColorIn", "lblDataGraphColorOut",
                               "lblDataGraphColorBoth", "lblDataGraphText",    "lblDataGraphFrame"};
  const auto Boxes = ColorBoxes();
  // The frame belongs to the first batch, so it is made once and before the rows that lie in it.
  if (From == 0) {
    gbColors.Create(P, Translate("Colours"), 8, 4, 300, 180);
    Name("gbColors", gbColors);
  }
  for (int I = From; I < To; ++I) {
    // Rows are 26 units apart: row 5 has its label at 26 + 5 * 26 = 156 and its list at 152,
    // inside the frame that ends at 184.
    ColorLabels[I].Create(P, Translate(Captions[I]), 18, 26 + I * 26, 146, 17);
    Boxes[I]->Create(P, 168, 22 + I * 26, 130);
    Boxes[I]->OnChange = [this] { UpdateGraphSample(); };
    Name(Names[I], *Boxes[I]);
    Name(LabelNames[I], ColorLabels[I]);
  }
}

// Makes the right-hand side of the colours tab and the sample graph. It also tells the histogram
// its size, so the sample is ready for the first ApplySampleGraphSettings.
void TSettingsPages::CreateColoursExtras() {
  const HWND P = tsColours->Handle();
  ExtraStuffGroupBox.Create(P, Translate("Extra stuff"), 316, 4, 292, 150);
  cbEnableGradient.Create(P, Translate("&Gradient background"), 326, 24, 272);
  cbEnableGradient.OnClick = [this] { UpdateGraphSample(); };
  PanelGradColour.Create(P, 326, 46, 272, 26);
  PanelGradColour.SetCaption(Translate("Double-click to set colour"));
  // The colour picker opens on a double click, as the caption on the panel says; a single click
  // has no handler here.
  PanelGradColour.OnDblClick = [this] { PanelGradColourDblClick(); };
  cbBackgroundImage.Create(P, Translate("Background image"), 326, 84, 272);
  cbBackgroundImage.OnClick = [this] { UpdateGraphSample(); };
  BackImageChooser.Create(P, 326, 106, 272);
  // Above the group box around it, which would otherwise paint over the frame.
  SetWindowPos(BackImageChooser.Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  BackImageChooser.SetFilter(Translate("Images") + " (*.bmp)", "*.bmp");
  BackImageChooser.OnChange = [this](TControl& Sender) {
    // A picked file shows at once; typing only changes the setting.
    if (&Sender == &BackImageChooser.ButtonChooseFileName) ApplySampleGraphSettings();
    OptionChanged();
  };
  gbSampleGraph.Create(P, Translate("Sample graph"), 8, 190, 600, 150);
  SampleGraphView.Create(P, 18, 210, 580, 120);
  // The size is that of the view, in scaled pixels: at 150 % display scaling it is 870 by 180.
  FSample.SetClientSize(ScaleByDPI(580), ScaleByDPI(120));
  Name("ExtraStuffGroupBox", ExtraStuffGroupBox), Name("cbEnableGradient", cbEnableGradient), Name("cbBackgroundImage", cbBackgroundImage);
  Name("BackImageChooser", BackImageChooser), Name("gbSampleGraph", gbSampleGraph);
}

// Makes the hour map, the start of week and month, and the synchronisation box. The hour map takes
// a rectangle that is already scaled, unlike the other controls here, which are given plain layout
// units.
void TSettingsPages::CreateAdvancedPage() {
  const HWND P = tsAdvanced->Handle();
  GroupBoxHours.Create(P, Translate("Hours in 24-hr format"), 8, 4, 600, 240);
  HourDisplay.Create(P, {ScaleByDPI(16), ScaleByDPI(22), ScaleByDPI(600), ScaleByDPI(236)});
  HourDisplay.OnChange = [this] { OptionChanged(); };
  // The doubled ampersand shows as one; a single one would underline the next character.
  GroupBoxWeekMonth.Create(P, Translate("Beginning of week && month"), 8, 250, 330, 90);
  lblWeekStart.Create(P, Translate("Week starts on"), 18, 274, 186, 17);
  ComboBoxWeekStarts.Create(P, 206, 270, 124);
  const auto Days = Locale().Formats()->LongDayNames;  // Sunday first
  // The names are rotated so that Monday comes first. Position 0 then stands for a WeekStartsOn of
  // 1 (Monday) and position 6 for 7 (Sunday).
  ComboBoxWeekStarts.SetItems({Days[1], Days[2], Days[3], Days[4], Days[5], Days[6], Days[0]});
  lblMonthStart.Create(P, Translate("Month starts on"), 18, 306, 186, 17);
  ComboBoxMonthStarts.Create(P, 206, 302, 124, 300);
  FillMonthDays();
  ComboBoxWeekStarts.OnChange = ComboBoxMonthStarts.OnChange = [this] { OptionChanged(); };
  GroupBoxSync.Create(P, Translate("Synchronisation"), 346, 250, 262, 90);
  cbSyncInstances.Create(P, Translate("Synchronise usage data with other Trafnix instances on the network"), 356,
                         270, 244, 60);
  // The caption is too long for one line, so it wraps, and BS_TOP starts it at the upper edge of
  // the tall box.
  SetWindowLongPtrW(cbSyncInstances.Handle(), GWL_STYLE,
                    GetWindowLongPtrW(cbSyncInstances.Handle(), GWL_STYLE) | BS_MULTILINE | BS_TOP);
  cbSyncInstances.OnClick = [this] { cbSyncInstancesClick(); };
  Name("GroupBoxHours", GroupBoxHours), Name("GroupBoxWeekMonth", GroupBoxWeekMonth);
  Name("lblWeekStart", lblWeekStart), Name("lblMonthStart", lblMonthStart);
  Name("ComboBoxWeekStarts", ComboBoxWeekStarts), Name("ComboBoxMonthStarts", ComboBoxMonthStarts);
  Name("GroupBoxSync", GroupBoxSync), Name("cbSyncInstances", cbSyncInstances);
}

// The buttons are children of the window rather than of a page, so they stay visible on each tab.
// They sit at 396, below the tabs, which end at 388.
void TSettingsPages::CreateButtons() {
  PasswordButton.Create(FParent, Translate("&Password..."), 8, 396, 130);
  bbOk.Create(FParent, Translate("OK"), 260, 396, 88);
  bbOk.SetDefault();
  bbCancel.Create(FParent, Translate("Cancel"), 354, 396, 88);
  bbCancel.SetCancel();
  bbHelp.Create(FParent, Translate("Help"), 448, 396, 88);
  ButtonApply.Create(FParent, Translate("Apply"), 542, 396, 90);
  bbOk.OnClick = [this] { bbOkClick(); };
  bbCancel.OnClick = [this] { bbCancelClick(); };
  ButtonApply.OnClick = [this] { ButtonApplyClick(); };
  bbHelp.OnClick = [this] {
    if (OnHelp) OnHelp();
  };
  PasswordButton.OnClick = [this] {
    if (OnPassword) OnPassword();
  };
  Name("bbOk", bbOk), Name("bbCancel", bbCancel), Name("bbHelp", bbHelp), Name("ButtonApply", ButtonApply);
  Name("PasswordButton", PasswordButton);
}

// The array follows the values of THostedPage. The result is null while the tabs have not been
// made, so a hosted page can be created only after part 0.
HWND TSettingsPages::PageHost(THostedPage Page) {
  TPanel* Hosts[hpCount] = {tsNotifications, tsDialUp, tsReports};
  return Hosts[Page] ? Hosts[Page]->Handle() : nullptr;
}

// Takes ownership; a page already in the slot is destroyed, and a null pointer just empties it.
// The page is filled at once, with FLoading set so that its change events are not taken for edits
// by the user.
void TSettingsPages::HostPage(THostedPage Page, std::unique_ptr<ISettingsPage> Hosted) {
  FHosted[Page] = std::move(Hosted);
  if (FHosted[Page]) {
    FLoading = true;
    FHosted[Page]->LoadFromSettings();
    FLoading = false;
  }
}

// Finds controls by the names registered during creation. An unknown name, or one whose part has
// not been built yet, gives null.
TControl* TSettingsPages::FindControl(const std::string& N) const {
  const auto It = FNames.find(N);
  return It == FNames.end() ? nullptr : It->second;
}

// True when the window that holds the pages is visible and is the active one of this thread. The
// root is looked up because FParent may itself be a child window.
bool TSettingsPages::WindowActive() const {
  const HWND Root = GetAncestor(FParent, GA_ROOT);
  return Root && GetActiveWindow() == Root && IsWindowVisible(Root);
}

// The common end of the change handlers. While FLoading is set, changes come from the program and
// are dropped. Otherwise the rule decides, knowing whether the window is active, and the button
// follows its answer.
void TSettingsPages::OptionChanged() {
  if (FLoading) return;
  FApplyRule.OptionChanged(WindowActive());
  ButtonApply.SetEnabled(FApplyRule.Enabled());
}

// Rule and button are reset together; if only the button were greyed, the rule would still count
// as enabled at the next update.
void TSettingsPages::DisableApply() {
  FApplyRule.Disable();
  ButtonApply.SetEnabled(false);
}

// Replacing the items can lose the selection, so the position is saved and put back. At creation
// it is -1 and nothing gets selected.
void TSettingsPages::FillMonthDays() {
  const int Was = ComboBoxMonthStarts.ItemIndex();
  ComboBoxMonthStarts.SetItems(MonthDayTexts(Language().IsEnglish()));
  ComboBoxMonthStarts.SetItemIndex(Was);
}

// Click-through and its hotkey are available only while window opacity is switched on.
void TSettingsPages::UpdateOpacityControls() {
  const bool On = cbEnableTransparent.Checked();
  cbEnableClickThrough.SetEnabled(On);
  ClickThruHotKey.SetEnabled(On);
}

// Fills just the two inputs that matter here and reads just the two results that depend on them;
// the other inputs keep their defaults, so the other results must not be used. Without the
// callback the entry counts as no capture entry.
void TSettingsPages::UpdateLANControls() {
  TDependentInputs In;
  In.IgnoreLAN = cbIgnoreLAN.Checked();
  In.CaptureEntry = IsCaptureEntrySelected && IsCaptureEntrySelected();
  const TDependentEnables E = DependentEnables(In);
  SetupLANButton.SetEnabled(E.SetupLAN);
  lblMonitorRouter.SetEnabled(E.MonitorRouter);
}

// Re-evaluates the enabled state of the graph tab, then of the opacity and LAN controls. It
// changes no values, so it can be called at any time after the controls exist.
void TSettingsPages::UpdateDependentControls() {
  if (UpdateHotKeyHints) UpdateHotKeyHints();
  TDependentInputs In;
  In.FixedScale = cbFixedScale.Checked();
  // This one is read from the stored setting, not from a box, so it reflects the last applied
  // state.
  In.EnableGridAndAxes = EnableGridAndAxes;
  In.UsageOnGraph = cbUsageOnGraph.Checked();
  const TDependentEnables E = DependentEnables(In);
  leMaxRate.SetEnabled(E.MaxRate);
  lblMaxRate.SetEnabled(E.MaxRate);
  ComboBoxMaxRateUnit.SetEnabled(E.MaxRate);
  cbMinuteTicks.SetEnabled(E.MinuteTicks);
  cmbUsageOnGraph.SetEnabled(E.UsageOnGraphType);
  UpdateOpacityControls();
  UpdateLANControls();
}

// Fills the controls from the settings, at start and again on Cancel. The selected interface, the
// update check box and the hour map from the database are not loaded here; FormShow brings those
// in.
void TSettingsPages::SettingsToControls() {
  // Setting the controls fires their change handlers; the flag keeps these from lighting Apply.
  FLoading = true;
  // The dial-up page first, as its entry decides what the others show.
  if (FHosted[hpDialUp]) FHosted[hpDialUp]->LoadFromSettings();
  HourColorsFromSettings(HourDisplay);
  HourDisplay.Invalidate();
  // The settings count from 1 and the lists from 0: a week start of 1 selects position 0, Monday.
  ComboBoxWeekStarts.SetItemIndex(WeekStartsOn - 1);
  ComboBoxMonthStarts.SetItemIndex(MonthStartsOn - 1);
  cbIgnoreLAN.SetChecked(IgnoreLAN);
  cbEnableAutorun.SetChecked(IsAutorunEnabled && IsAutorunEnabled());
  // A stored value outside the two buttons is skipped, so the group keeps the choice it had
  // instead of losing it.
  if (Unit <= 1) rgUnit.SetItemIndex(Unit);
  cbEnableGradient.SetChecked(EnableGradient);
  PanelGradColour.SetColor(static_cast<TColor>(GradientColor));
  SelectStored(cmbVolumeUnit, VolumeUnitList, VolumeUnit);
  SelectStored(cmbVolumeMult, VolumeMultList, VolumeMult);
  cbSyncInstances.SetChecked(SyncInstances);
  SelectStored(TrayIconClickActionComboBox, TrayClickList, TrayIconMode);
  SelectStored(TrayIconHoverActionComboBox, TrayHoverList, TrayIconHoverMode);
  SelectStored(TrayIconDoubleClickActionComboBox, TrayDoubleClickList, TrayIconDoubleClickMode);
  if (FHosted[hpNotifications]) FHosted[hpNotifications]->LoadFromSettings();
  if (LineType <= 2) GraphTypeRadioGroup.SetItemIndex(LineType);
  cbUsageOnGraph.SetChecked(GraphSummaryEnabled);
  SelectStored(cmbUsageOnGraph, GraphInfoModeList, GraphInfoMode);
  GraphHotKey.SetShortCut(GraphShortCut);
  UsageHotkey.SetShortCut(UsageShortCut);
  ClickThruHotKey.SetShortCut(ClickThruShortCut);
  cbEnableClickThrough.SetChecked(EnableClickThrough);
  cbMinuteTicks.SetChecked(EnableMinuteTicks);
  cbLogScale.SetChecked(LogScale);
  cbGraphStayOnTop.SetChecked(StayOnTop);
  cbGraphInTrayIcon.SetChecked(ShowInTray);
  SelectStored(cmbGraphIconType, GraphIconTypeList, GraphIconType);
  cbGraphCaption.SetChecked(EnableCaption);
  cbDisplayAnimatedBars.SetChecked(AnimatedBars);
  cbFixedScale.SetChecked(FixedScale);
  leMaxRate.SetText(std::to_string(FixedScaleValue));
  SelectStored(ComboBoxMaxRateUnit, MaxRateUnitList, FixedScaleUnit);
  cbBackgroundImage.SetChecked(EnableBackImage);
  BackImageChooser.SetFileName(BackImageFile);
  cbLeftToRight.SetChecked(LeftToRight);
  const int32_t Colours[6] = {ColorBack, ColorDataIn, ColorDataOut, ColorDataBoth, ColorDataText, ColorDataFrame};
  const auto Boxes = ColorBoxes();
  for (int I = 0; I < 6; ++I) Boxes[I]->SetSelected(static_cast<TColor>(Colours[I]));
  cbEnableTransparent.SetChecked(EnableTransparent);
  udTransparent.SetPosition(TransparentValue);
  if (FHosted[hpReports]) FHosted[hpReports]->LoadFromSettings();
  FLoading = false;
  // Runs after the values are in, because the enabled states are worked out from the boxes just
  // set.
  UpdateDependentControls();
}

// Writes the controls into the global settings, the counterpart of SettingsToControls. It does not
// check the hosted pages, so callers run ApplyControls first. Where a list or group has no
// selection, the old setting is kept.
void TSettingsPages::ControlsToSettings() {
  if (FHosted[hpDialUp]) FHosted[hpDialUp]->SaveToSettings();
  HourColorsToSettings(HourDisplay);
  // Position -1 would become 0, which is no valid day, so it is not stored. Position 6 is stored
  // as 7.
  if (ComboBoxWeekStarts.ItemIndex() >= 0) WeekStartsOn = static_cast<uint8_t>(ComboBoxWeekStarts.ItemIndex() + 1);
  if (ComboBoxMonthStarts.ItemIndex() >= 0) MonthStartsOn = static_cast<uint8_t>(ComboBoxMonthStarts.ItemIndex() + 1);
  IgnoreLAN = cbIgnoreLAN.Checked();
  // Only a changed box touches the Run key; a failure there is reported and the rest goes on.
  if (SetAutorun && IsAutorunEnabled && cbEnableAutorun.Checked() != IsAutorunEnabled())
    RunGuarded([&] { SetAutorun(cbEnableAutorun.Checked()); });
  if (SetAutoCheck) SetAutoCheck(cbAutoCheck.Checked());
  const int U = rgUnit.ItemIndex();
  // With no button checked the index is -1, which would turn into 255 in the cast; the test keeps
  // the old unit instead.
  if (U == 0 || U == 1) Unit = static_cast<uint8_t>(U);
  EnableGradient = cbEnableGradient.Checked();
  GradientColor = static_cast<int32_t>(PanelGradColour.Color());
  StoreSelected(VolumeUnit, cmbVolumeUnit, VolumeUnitList);
  StoreSelected(VolumeMult, cmbVolumeMult, VolumeMultList);
  SyncInstances = cbSyncInstances.Checked();
  StoreSelected(TrayIconMode, TrayIconClickActionComboBox, TrayClickList);
  StoreSelected(TrayIconHoverMode, TrayIconHoverActionComboBox, TrayHoverList);
  StoreSelected(TrayIconDoubleClickMode, TrayIconDoubleClickActionComboBox, TrayDoubleClickList);
  if (StoreSelectedInterface) StoreSelectedInterface();
  if (FHosted[hpNotifications]) FHosted[hpNotifications]->SaveToSettings();
  GraphSummaryEnabled = cbUsageOnGraph.Checked();
  StoreSelected(GraphInfoMode, cmbUsageOnGraph, GraphInfoModeList);
  const int L = GraphTypeRadioGroup.ItemIndex();
  if (L >= 0) LineType = static_cast<uint8_t>(L);
  GraphShortCut = GraphHotKey.ShortCut();
  UsageShortCut = UsageHotkey.ShortCut();
  ClickThruShortCut = ClickThruHotKey.ShortCut();
  EnableClickThrough = cbEnableClickThrough.Checked();
  EnableMinuteTicks = cbMinuteTicks.Checked();
  LogScale = cbLogScale.Checked();
  StayOnTop = cbGraphStayOnTop.Checked();
  ShowInTray = cbGraphInTrayIcon.Checked();
  StoreSelected(GraphIconType, cmbGraphIconType, GraphIconTypeList);
  EnableCaption = cbGraphCaption.Checked();
  AnimatedBars = cbDisplayAnimatedBars.Checked();
  FixedScale = cbFixedScale.Checked();
  FixedScaleValue = MaxRateFromText(leMaxRate.Text());
  StoreSelected(FixedScaleUnit, ComboBoxMaxRateUnit, MaxRateUnitList);
  EnableBackImage = cbBackgroundImage.Checked();
  {
    // Other threads can read this string while it is being replaced, so the assignment is made
    // under the settings lock. The inner block releases the lock at once, before the remaining
    // controls are read.
    std::lock_guard<std::mutex> G(SettingsLock);
    BackImageFile = BackImageChooser.GetFileName();
  }
  LeftToRight = cbLeftToRight.Checked();
  int32_t* Colours[6] = {&ColorBack, &ColorDataIn, &ColorDataOut, &ColorDataBoth, &ColorDataText, &ColorDataFrame};
  const auto Boxes = ColorBoxes();
  // A colour list without a selection leaves its colour as it was.
  for (int I = 0; I < 6; ++I)
    if (Boxes[I]->ItemIndex() >= 0) *Colours[I] = static_cast<int32_t>(Boxes[I]->Selected());
  EnableTransparent = cbEnableTransparent.Checked();
  TransparentValue = udTransparent.Position();
  if (FHosted[hpReports]) FHosted[hpReports]->SaveToSettings();
  // The hour map is written twice: its colours into the settings above, and the map itself into
  // the database when there is one.
  if (HourMapDB) SaveHourMap(*HourMapDB, HourDisplay);
}

// Prepares the window each time it is shown. SettingsToControls must have run before, since the
// sample graph takes its colours from the controls. Apply is switched off last because the steps
// before it change controls with FLoading clear.
void TSettingsPages::FormShow() {
  if (SelectCurrentInterface) SelectCurrentInterface();
  ApplySampleGraphSettings();
  if (HourMapDB) {
    LoadHourMap(*HourMapDB, HourDisplay);
    HourDisplay.Invalidate();
  }
  cbAutoCheck.SetChecked(GetAutoCheck && GetAutoCheck());
  if (UpdateInterfaceComboState) UpdateInterfaceComboState();
  UpdateLANControls();
  // Reopened after OK, Cancel or the title bar's close: nothing to apply yet.
  DisableApply();
}

// Despite the name it stores nothing: it asks each hosted page to validate itself. The first
// failure brings that page's tab to the front, shows its message and returns false, leaving the
// settings untouched.
bool TSettingsPages::ApplyControls() {
  for (int P = 0; P < hpCount; ++P) {
    std::string Error;
    if (FHosted[P] && !FHosted[P]->Validate(Error)) {
      const TPanel* Host = P == hpNotifications ? tsNotifications : P == hpDialUp ? tsDialUp : tsReports;
      // The tab number is found by comparing panels, so it does not depend on a fixed position in
      // the tab order.
      for (int I = 0; I < pcPages.PageCount(); ++I)
        if (&pcPages.Page(I) == Host) pcPages.SetActivePageIndex(I);
      if (ShowError) ShowError(Error);
      return false;
    }
  }
  return true;
}

// Validation comes before hiding, so that a rejected page stays in view. The window then
// disappears before the settings are written, and Applied runs last, when they are complete.
void TSettingsPages::bbOkClick() {
  if (!ApplyControls()) return;
  if (HideWindow) HideWindow();
  DisableApply();
  ControlsToSettings();
  if (Applied) Applied();
}

// Like OK, but the window stays open. Apply is switched off at the end, so changes that Applied
// causes in the controls do not leave it lit.
void TSettingsPages::ButtonApplyClick() {
  if (!ApplyControls()) return;
  ControlsToSettings();
  if (Applied) Applied();
  DisableApply();
}

// The window is hidden rather than destroyed, so edits are undone by reloading the settings;
// otherwise they would still be there at the next opening. Apply is reset last.
void TSettingsPages::bbCancelClick() {
  SettingsToControls();
  if (HideWindow) HideWindow();
  DisableApply();
}

// Copies the current choices into the sample, stored or not. Only values without a control here,
// such as the line step, the font size and monochrome labels, come from the settings.
void TSettingsPages::ApplySampleGraphSettings() {
  FSample.SetBackColor(GraphBackColor.Selected());
  FSample.SetColorIn(GraphDataInColor.Selected());
  FSample.SetColorOut(GraphDataOutColor.Selected());
  FSample.SetColorBoth(GraphDataBothColor.Selected());
  FSample.SetFrameColor(GraphFrameColor.Selected());
  FSample.SetTextColor(GraphTextColor.Selected());
  // Ticks have no colour of their own and take that of the text.
  FSample.SetTickColor(GraphTextColor.Selected());
  FSample.SetEnableGradient(cbEnableGradient.Checked());
  FSample.SetGradColor(PanelGradColour.Color());
  FSample.SetMonochromeLabels(MonochromeGraphLabels);
  const int L = GraphTypeRadioGroup.ItemIndex();
  // The upper limit keeps the cast within the three graph types, and -1, no choice, keeps the
  // sample's present type.
  if (L >= 0 && L <= 2) FSample.SetLineType(static_cast<TLineType>(L));
  FSample.SetLineStep(LineStep);
  // The font is copied and only its size replaced, so the face and other properties survive.
  TFontSpec F = FSample.Font();
  F.Size = FontSize;
  FSample.SetFont(F);
  SampleGraphView.Invalidate();
  // Last: a picture that does not load is reported after the rest already shows.
  if (LoadGraphBackImage)
    LoadGraphBackImage(FSample, cbBackgroundImage.Checked() && BackImageChooser.FileExists(),
                       BackImageChooser.GetFileName());
  else if (!cbBackgroundImage.Checked() || !BackImageChooser.FileExists())
    FSample.SetBackImage(TDIBBitmap());
  // The picture changed after the first invalidation, so the view is marked for painting once
  // more.
  SampleGraphView.Invalidate();
}

// Redraws first and reports second, so the sample is up to date even while a load keeps
// OptionChanged from doing anything.
void TSettingsPages::UpdateGraphSample() {
  ApplySampleGraphSettings();
  OptionChanged();
}

// C carries the present colour into the picker and the chosen one out. When the picker is
// cancelled, the panel, the sample and Apply stay as they were.
void TSettingsPages::PanelGradColourDblClick() {
  TColor C = PanelGradColour.Color();
  if (!PickColor(GetAncestor(FParent, GA_ROOT), C)) return;
  PanelGradColour.SetColor(C);
  ApplySampleGraphSettings();
  OptionChanged();
}

// The index is tested before it is used to fetch a page, so having no active page is harmless.
// Other tabs are left alone.
void TSettingsPages::pcPagesChange() {
  if (pcPages.ActivePageIndex() >= 0 && &pcPages.Page(pcPages.ActivePageIndex()) == tsView && LoadGraphBackImage)
    LoadGraphBackImage(FSample, cbBackgroundImage.Checked(), BackImageChooser.GetFileName());
}

void TSettingsPages::cbSyncInstancesClick() {
  // The rule decides whether synchronisation has to be started, and calls the lambda if so. An
  // unset StartSync counts as a failed start, which shows the error text and greys the box.
  switch (FSyncRule.Click([this] { return StartSync && StartSync(); })) {
    case scEnableApply: OptionChanged(); break;
    case scStartFailed: SyncFailed(SyncErrorText); break;
    case scOnlyBox: break;
  }
}

// The dial-up tab is found by its panel, and only its visibility changes, so its controls and
// values stay. The hour map is a sibling of its group box, not a child, and has to be shown or
// hidden separately; SW_SHOWNA does so without activating it.
void TSettingsPages::ShowFeatures(bool DialUp, bool PeakHours) {
  for (int I = 0; I < pcPages.PageCount(); ++I)
    if (&pcPages.Page(I) == tsDialUp) pcPages.SetPageVisible(I, DialUp);
  GroupBoxHours.SetVisible(PeakHours);
  ShowWindow(HourDisplay.Handle(), PeakHours ? SW_SHOWNA : SW_HIDE);
}

// Reports the reason, if there is a way to show it, and greys the box so that it cannot be clicked
// again.
void TSettingsPages::SyncFailed(const std::string& Reason) {
  if (ShowError) ShowError(Reason);
  cbSyncInstances.SetEnabled(false);
}
