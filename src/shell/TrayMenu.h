#pragma once
// The tray menu as plain data, the tray icon's click and double-click commands, and the three global
// hot keys. The window turns the items into a popup menu and runs the commands; what is shown,
// checked or enabled, and which command a click or key means, is decided here.
#include <cstdint>
#include <string>
#include <vector>

#include "shell/DialupActions.h"

// The commands of the menu, the clicks and the hot keys. A dial-up entry or a language is its base
// plus the index of its name.
enum TTrayCommand : uint32_t {
  tcNone,
  tcToggleGraph,
  tcResetGraph,
  tcToggleClickThrough,
  tcSpeedMeter,
  tcUsageStats,
  tcQuota,
  tcSettings,
  tcTraceRoute,
  tcPing,
  tcNetStat,
  tcConnectionMonitor,
  tcHelp,
  tcAbout,
  tcExit,
  tcDropDialup,
  tcOpenLanguageFile,
  tcDialupEntry = 0x100,
  tcLanguage = 0x200,
  tcLast = 0x2FF
};

struct TTrayMenuItem {
  TTrayCommand Command = tcNone;
  std::string Caption;  // as shown (translated)
  bool Separator = false;
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  bool Radio = false;    // a check drawn as a radio mark
  bool Default = false;  // drawn bold
  std::vector<TTrayMenuItem> Items;  // a submenu when not empty (or when Submenu is set)
  bool Submenu = false;
};

// What the menu depends on, read when it opens.
struct TTrayMenuState {
  bool GraphChecked = false;      // the graph toggle: the graph window is shown through it
  bool GraphWindowShown = false;  // the graph window is on the screen
  bool ShowInTray = false;
  bool EnableTransparent = false;
  bool EnableClickThrough = false;
  bool ReadOnly = false;
  TDialupMenu Dialup;
  std::vector<std::string> Languages;  // in menu order
  int CheckedLanguage = -1;
};

// The whole menu, top to bottom, hidden items included (Visible false).
std::vector<TTrayMenuItem> BuildTrayMenu(const TTrayMenuState& State);
// The items of a menu that are shown, submenus included; for the window and the tests.
std::vector<const TTrayMenuItem*> ShownItems(const std::vector<TTrayMenuItem>& Items);

// Single click: [Main] TrayIconMode. tcNone means the balloon of ClickInfoKind.
TTrayCommand ClickCommand(uint8_t TrayIconMode);
// The information kind of a click balloon; raises "Incorrect TrayIconClickMode value" for a mode
// that has none.
int ClickInfoKind(uint8_t TrayIconMode);
// Double click: [Main] TrayIconDoubleClickMode (2 and unknown values: nothing).
TTrayCommand DoubleClickCommand(uint8_t TrayIconDoubleClickMode);

// What a click needs of the window: the deferring timer and the commands.
class ITrayClickHost {
public:
  virtual ~ITrayClickHost() = default;
  virtual uint32_t DoubleClickTime() = 0;
  virtual void StartClickTimer(uint32_t Milliseconds) = 0;
  virtual void StopClickTimer() = 0;
  virtual void RunTrayCommand(TTrayCommand Command) = 0;
  virtual void ShowClickBalloon(int InfoKind) = 0;
};

// A single click waits for the double-click time, so that a double click runs only its own command;
// with nothing bound to the double click it acts at once. Reads the two modes at each event.
class TTrayClicks {
public:
  explicit TTrayClicks(ITrayClickHost& Host) : FHost(Host) {}
  void Click();
  void DoubleClick();
  // The deferring timer fired.
  void ClickTimer();
  bool Pending() const { return FPending; }

private:
  ITrayClickHost& FHost;
  bool FPending = false;
};

// The modifiers of RegisterHotKey.
// hkModNoRepeat: a held key sends one press, not one for every auto-repeat.
enum : uint32_t { hkModAlt = 1, hkModControl = 2, hkModShift = 4, hkModNoRepeat = 0x4000 };

// A stored shortcut: virtual key in the low byte, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt.
struct THotKey {
  int Id = 0;
  uint16_t ShortCut = 0;
  uint32_t Modifiers = 0;
  uint32_t Key = 0;
};
THotKey SplitShortCut(int Id, uint16_t ShortCut);
// Identifiers 0 click-through, 1 graph, 2 usage; a shortcut of 0 is no hot key.
std::vector<THotKey> HotKeysToRegister(uint16_t ClickThru, uint16_t Graph, uint16_t Usage);
TTrayCommand HotKeyCommand(int Id, bool UsageHotkeyOpensQuota);
// "Ctrl+Alt+G"; empty for 0.
std::string ShortCutToText(uint16_t ShortCut);
