// The tray menu's items and their rules, the icon's click logic and the hot keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../common/TranslationFile.h"
#include "common/Exceptions.h"
#include "common/Language.h"
#include "engine/Settings.h"
#include "shell/TrayMenu.h"

namespace {

// A settings variable put back at the end of the test.
template <class T> struct TKeep {
  // Copies the value on construction, so it must be declared before the test's first assignment;
  // the destructor restores it also when a test leaves early.
  explicit TKeep(T& Var) : V(Var), Old(Var) {}
  ~TKeep() { V = Old; }
  T& V;
  T Old;
};

std::vector<std::string> Captions(const std::vector<TTrayMenuItem>& Menu) {
  std::vector<std::string> Out;
  for (const TTrayMenuItem* I : ShownItems(Menu)) Out.push_back(I->Separator ? "-" : I->Caption);
  return Out;
}

// Null means hidden as well as absent, since the search covers the shown items. The result points
// into Menu, so the caller keeps Menu in a variable while using it.
const TTrayMenuItem* Find(const std::vector<TTrayMenuItem>& Menu, TTrayCommand Command) {
  for (const TTrayMenuItem* I : ShownItems(Menu))
    if (I->Command == Command && !I->Separator) return I;
  return nullptr;
}

TEST(TrayMenu, ShowsEveryItemInOrderWithExitLast) {
  TTrayMenuState S;
  S.GraphChecked = S.GraphWindowShown = true;
  S.EnableTransparent = true;
  S.Dialup = {true, {"Home", "Work"}, {false, true}};
  S.Languages = {"English", "German"};
  S.CheckedLanguage = 1;
  const auto Menu = BuildTrayMenu(S);
  EXPECT_EQ(Captions(Menu),
            (std::vector<std::string>{"Hide &Graph", "&Reset Graph", "Enable Graph &Click-Through", "&Speed Meter...",
                                      "&Usage Report", "&Quota...", "&Settings...", "&Tools", "&Trace Route...",
                                      "&Ping...", "&NetStat", "Connection Monitor", "Dial-up", "Home", "Work", "-",
                                      "Drop all dial-up connections", "-", "&Help", "Trafnix", "&Language", "English",
                                      "German", "-", "Open File...", "&About Trafnix", "&Exit"}));
  EXPECT_TRUE(Find(Menu, tcToggleGraph)->Default);
  EXPECT_EQ(Menu.back().Command, tcExit);
  // The connected entry is checked; the languages are radio items with the current one checked.
  EXPECT_FALSE(Find(Menu, TTrayCommand(tcDialupEntry + 0))->Checked);
  // A submenu entry's command is its base plus its position: Work is tcDialupEntry + 1, and
  // German, with CheckedLanguage 1, is tcLanguage + 1.
  EXPECT_TRUE(Find(Menu, TTrayCommand(tcDialupEntry + 1))->Checked);
  EXPECT_TRUE(Find(Menu, TTrayCommand(tcLanguage + 1))->Checked);
  EXPECT_TRUE(Find(Menu, TTrayCommand(tcLanguage + 1))->Radio);
  EXPECT_FALSE(Find(Menu, TTrayCommand(tcLanguage + 0))->Checked);
}

TEST(TrayMenu, ItemsFollowTheGraphTransparencyAndReadOnlyMode) {
  // The first row of flags is the menu's input, what follows is expected. The cases show that the
  // reset item needs the graph in its window or in the tray, and the click-through item both a
  // shown window and a transparent graph.
  struct TCase {
    const char* Name;
    bool Checked, Shown, InTray, Transparent, ClickThrough, ReadOnly;
    const char* GraphCaption;
    bool Reset, ClickThroughShown, ClickThroughChecked, Settings, Exit;
  } Cases[] = {
      {"graph hidden", false, false, false, true, true, false, "Show &Graph", false, false, false, true, true},
      {"graph shown", true, true, false, false, false, false, "Hide &Graph", true, false, false, true, true},
      {"graph in the tray only", false, false, true, true, false, false, "Show &Graph", true, false, false, true, true},
      {"see-through graph", true, true, false, true, true, false, "Hide &Graph", true, true, true, true, true},
      {"click-through off", true, true, false, true, false, false, "Hide &Graph", true, true, false, true, true},
      {"read-only", false, false, false, false, false, true, "Show &Graph", false, false, false, false, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TTrayMenuState S;
    S.GraphChecked = C.Checked;
    S.GraphWindowShown = C.Shown;
    S.ShowInTray = C.InTray;
    S.EnableTransparent = C.Transparent;
    S.EnableClickThrough = C.ClickThrough;
    S.ReadOnly = C.ReadOnly;
    const auto Menu = BuildTrayMenu(S);
    EXPECT_EQ(Find(Menu, tcToggleGraph)->Caption, C.GraphCaption);
    EXPECT_EQ(Find(Menu, tcResetGraph) != nullptr, C.Reset);
    const TTrayMenuItem* CT = Find(Menu, tcToggleClickThrough);
    EXPECT_EQ(CT != nullptr, C.ClickThroughShown);
    if (CT) {
      EXPECT_EQ(CT->Checked, C.ClickThroughChecked);
    }
    EXPECT_EQ(Find(Menu, tcSettings) != nullptr, C.Settings);
    EXPECT_EQ(Find(Menu, tcExit) != nullptr, C.Exit);
    if (C.ReadOnly) {
      EXPECT_FALSE(Menu.back().Enabled);  // disabled as well as hidden
    }
    // Without a phone book the dial-up submenu is hidden, but it still holds the drop item.
    const TTrayMenuItem& Dialup = Menu[8];
    // Position 8 is the same in each case because hidden items stay in the vector: graph 0, reset
    // 1, click-through 2, up to Tools at 7, whose own entries are nested.
    EXPECT_EQ(Dialup.Caption, "Dial-up");
    EXPECT_FALSE(Dialup.Visible);
    EXPECT_EQ(Dialup.Items.back().Command, tcDropDialup);
  }
}

class TRecordingClickHost : public ITrayClickHost {
public:
  // A value of its own, so "timer 432" in the log proves that the interval came from the host.
  uint32_t DoubleClickTime() override { return 432; }
  void StartClickTimer(uint32_t Ms) override { Log.push_back("timer " + std::to_string(Ms)); }
  void StopClickTimer() override { Log.push_back("stop"); }
  void RunTrayCommand(TTrayCommand C) override { Log.push_back("run " + std::to_string(C)); }
  void ShowClickBalloon(int Kind) override { Log.push_back("balloon " + std::to_string(Kind)); }
  std::vector<std::string> Log;
};

// Each level of the menu, as pairs of English and translated captions, the items in the same places.
void AddLevels(const std::vector<TTrayMenuItem>& English, const std::vector<TTrayMenuItem>& Shown,
               std::vector<std::vector<std::pair<std::string, std::string>>>& Levels) {
  // An index, not a reference: the recursive calls append to Levels, which may move its elements.
  const size_t Here = Levels.size();
  Levels.emplace_back();
  for (size_t I = 0; I < English.size() && I < Shown.size(); ++I) {
    // The English menu decides; a hidden submenu is not entered, so its accelerators go unchecked.
    if (!English[I].Visible || English[I].Separator) continue;
    Levels[Here].emplace_back(English[I].Caption, Shown[I].Caption);
    if (English[I].Submenu) AddLevels(English[I].Items, Shown[I].Items, Levels);
  }
}

// The menu mixes texts of several windows' groups of the translation file: in every language of the
// program, the items of each level keep distinct accelerators.
TEST(TrayMenu, EveryLanguageKeepsEachLevelsAcceleratorsDistinct) {
  TTrayMenuState S;
  // The reset item, the click-through item and the dial-up submenu depend on these flags, and
  // AddLevels would skip them if they were hidden.
  S.GraphWindowShown = S.EnableTransparent = true;
  S.Dialup.Visible = true;
  // The language is global, so the current one is saved before the loop and put back after it; the
  // failures inside do not end the test, which still reaches Restore.
  const auto Saved = Language().Saved();
  Language().SetLanguage("English");
  // Built before the language changes, because it is the reference that each translated menu is
  // paired with by position.
  const std::vector<TTrayMenuItem> English = BuildTrayMenu(S);
  for (const std::string& Name : Language().GetLanguageList()) {
    Language().SetLanguage(Name);
    std::vector<std::vector<std::pair<std::string, std::string>>> Levels;
    AddLevels(English, BuildTrayMenu(S), Levels);
    for (const auto& Level : Levels)
      for (const std::string& P : AcceleratorProblems(Level)) ADD_FAILURE() << Name << ": " << P;
  }
  Language().Restore(Saved);
}

TEST(TrayClicks, ASingleClickWaitsForTheDoubleClickTimeUnlessNothingIsBoundToIt) {
  TKeep<uint8_t> K1(TrayIconMode), K2(TrayIconDoubleClickMode);
  TRecordingClickHost Host;
  TTrayClicks Clicks(Host);
  TrayIconMode = 3;             // the graph
  TrayIconDoubleClickMode = 0;  // usage statistics
  Clicks.Click();
  EXPECT_TRUE(Clicks.Pending());
  Clicks.ClickTimer();
  EXPECT_EQ(Host.Log, (std::vector<std::string>{"timer 432", "stop", "run " + std::to_string(tcToggleGraph)}));

  // Nothing on the double click: the click acts at once, no timer.
  Host.Log.clear();
  // Mode 2 binds nothing to the double click, so there is nothing to wait for; the stop is issued
  // even though no timer was started.
  TrayIconDoubleClickMode = 2;
  TrayIconMode = 1;
  Clicks.Click();
  EXPECT_FALSE(Clicks.Pending());
  EXPECT_EQ(Host.Log, (std::vector<std::string>{"stop", "balloon 1"}));
}

TEST(TrayClicks, ADoubleClickDropsThePendingClick) {
  TKeep<uint8_t> K1(TrayIconMode), K2(TrayIconDoubleClickMode);
  TRecordingClickHost Host;
  TTrayClicks Clicks(Host);
  TrayIconMode = 6;
  TrayIconDoubleClickMode = 3;
  Clicks.Click();
  Clicks.DoubleClick();
  EXPECT_FALSE(Clicks.Pending());
  // Mode 6 alone would run tcQuota; its absence shows that the click was dropped, not run before
  // the double click.
  EXPECT_EQ(Host.Log, (std::vector<std::string>{"timer 432", "stop", "run " + std::to_string(tcNetStat)}));
}

TEST(TrayClicks, CommandsOfTheStoredModes) {
  // Click mode -> command, or the balloon's information kind.
  const struct {
    uint8_t Mode;
    TTrayCommand Command;
    // -1 marks the modes with a command. Kinds number the balloon modes without gaps: mode 4 is
    // kind 3 because mode 3 is a command, and mode 7 is kind 5 because 3 and 6 are.
    int Kind;
  } Click[] = {{0, tcNone, 0}, {1, tcNone, 1}, {2, tcNone, 2},        {3, tcToggleGraph, -1}, {4, tcNone, 3},
               {5, tcNone, 4}, {6, tcQuota, -1}, {7, tcNone, 5}, {8, tcUsageStats, -1}};
  for (const auto& C : Click) {
    SCOPED_TRACE(int(C.Mode));
    EXPECT_EQ(ClickCommand(C.Mode), C.Command);
    if (C.Kind >= 0) {
      EXPECT_EQ(ClickInfoKind(C.Mode), C.Kind);
    }
  }
  // 3, 6 and 8 are valid clicks but have no balloon, so asking for their kind raises just like the
  // unknown 9 and 255.
  for (uint8_t Bad : {3, 6, 8, 9, 255}) {
    try {
      ClickInfoKind(Bad);
      ADD_FAILURE() << int(Bad);
    } catch (const Exception& E) {
      EXPECT_STREQ(E.what(), "Incorrect TrayIconClickMode value");
    }
  }
  EXPECT_EQ(DoubleClickCommand(0), tcUsageStats);
  EXPECT_EQ(DoubleClickCommand(1), tcToggleGraph);
  EXPECT_EQ(DoubleClickCommand(2), tcNone);
  EXPECT_EQ(DoubleClickCommand(3), tcNetStat);
  // Unlike a click mode, an unknown double-click mode raises nothing and counts as no command.
  EXPECT_EQ(DoubleClickCommand(4), tcNone);
}

TEST(TrayClicks, AnUnknownClickModeRaisesWithoutRunningAnything) {
  TKeep<uint8_t> K1(TrayIconMode), K2(TrayIconDoubleClickMode);
  TRecordingClickHost Host;
  TTrayClicks Clicks(Host);
  TrayIconMode = 9;
  // With nothing on the double click, Click acts on the mode itself instead of starting the timer.
  TrayIconDoubleClickMode = 2;
  EXPECT_THROW(Clicks.Click(), Exception);
  EXPECT_EQ(Host.Log, (std::vector<std::string>{"stop"}));
}

TEST(HotKeys, ShortCutsSplitIntoModifiersAndKeyAndZeroIsNone) {
  // 0x4000 is Ctrl, 0x8000 Alt and 0x2000 Shift, with the key in the low bits: 0xC047 splits into
  // Ctrl, Alt and 'G' (0x47). hkModNoRepeat is added to each result checked here.
  const THotKey K = SplitShortCut(1, 0x4000 | 0x8000 | 'G');
  EXPECT_EQ(K.Modifiers, uint32_t(hkModControl | hkModAlt | hkModNoRepeat));
  EXPECT_EQ(K.Key, uint32_t('G'));
  EXPECT_EQ(SplitShortCut(0, 0x2000 | 0x70).Modifiers, uint32_t(hkModShift | hkModNoRepeat));

  // The empty first shortcut is left out, but the others keep their positions as ids, 1 and 2, so
  // that HotKeyCommand still finds the right command.
  const auto Keys = HotKeysToRegister(0, 0x4000 | 'G', 0x2000 | 0x4000 | 'U');
  ASSERT_EQ(Keys.size(), 2u);
  EXPECT_EQ(Keys[0].Id, 1);
  EXPECT_EQ(Keys[1].Id, 2);
  EXPECT_EQ(Keys[1].Modifiers, uint32_t(hkModShift | hkModControl | hkModNoRepeat));
  EXPECT_TRUE(HotKeysToRegister(0, 0, 0).empty());

  // The flag decides between usage statistics and quota for id 2; 3 is past the last id and gives
  // no command.
  EXPECT_EQ(HotKeyCommand(0, false), tcToggleClickThrough);
  EXPECT_EQ(HotKeyCommand(1, true), tcToggleGraph);
  EXPECT_EQ(HotKeyCommand(2, false), tcUsageStats);
  EXPECT_EQ(HotKeyCommand(2, true), tcQuota);
  EXPECT_EQ(HotKeyCommand(3, true), tcNone);

  EXPECT_EQ(ShortCutToText(0x4000 | 0x8000 | 'G'), "Ctrl+Alt+G");
  EXPECT_EQ(ShortCutToText(0x2000 | 0x71), "Shift+F2");
  EXPECT_EQ(ShortCutToText(0x8000 | 0x2E), "Alt+Del");
  EXPECT_EQ(ShortCutToText(0), "");
}

}  // namespace
