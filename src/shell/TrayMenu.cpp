#include "shell/TrayMenu.h"

#include "common/Exceptions.h"
#include "common/Language.h"
#include "engine/Settings.h"

namespace {
TTrayMenuItem Plain(TTrayCommand Command, std::string Caption) {
  TTrayMenuItem I;
  I.Command = Command;
  I.Caption = std::move(Caption);
  return I;
}
TTrayMenuItem Item(TTrayCommand Command, const char* English) { return Plain(Command, Translate(English)); }
TTrayMenuItem Separator() {
  TTrayMenuItem S;
  S.Separator = true;
  return S;
}
TTrayMenuItem Submenu(std::string Caption, std::vector<TTrayMenuItem> Items) {
  TTrayMenuItem S = Plain(tcNone, std::move(Caption));
  S.Items = std::move(Items);
  S.Submenu = true;
  return S;
}
// Depth first, each submenu directly before its own items. An invisible submenu is skipped with
// all it contains, whatever its items' own flags say.
void CollectShown(const std::vector<TTrayMenuItem>& Items, std::vector<const TTrayMenuItem*>& Out) {
  for (const TTrayMenuItem& I : Items) {
    if (!I.Visible) continue;
    Out.push_back(&I);
    CollectShown(I.Items, Out);
  }
}
}  // namespace

std::vector<TTrayMenuItem> BuildTrayMenu(const TTrayMenuState& S) {
  std::vector<TTrayMenuItem> Menu;
  TTrayMenuItem Graph = Item(tcToggleGraph, S.GraphChecked ? "Hide &Graph" : "Show &Graph");
  Graph.Default = true;
  Menu.push_back(Graph);
  TTrayMenuItem Reset = Item(tcResetGraph, "&Reset Graph");
  // Offered while the graph can be seen in either place, its window or the tray.
  Reset.Visible = S.GraphWindowShown || S.ShowInTray;
  Menu.push_back(Reset);
  TTrayMenuItem ClickThrough = Item(tcToggleClickThrough, "Enable Graph &Click-Through");
  ClickThrough.Visible = S.EnableTransparent && S.GraphWindowShown;
  ClickThrough.Checked = S.EnableClickThrough;
  Menu.push_back(ClickThrough);
  Menu.push_back(Item(tcSpeedMeter, "&Speed Meter..."));
  Menu.push_back(Item(tcUsageStats, "&Usage Report"));
  Menu.push_back(Item(tcQuota, "&Quota..."));
  TTrayMenuItem Settings = Item(tcSettings, "&Settings...");
  Settings.Visible = !S.ReadOnly;
  Menu.push_back(Settings);
  Menu.push_back(Submenu(Translate("&Tools"), {Item(tcTraceRoute, "&Trace Route..."), Item(tcPing, "&Ping..."),
                                                Item(tcNetStat, "&NetStat"),
                                                Item(tcConnectionMonitor, "Connection Monitor")}));

  std::vector<TTrayMenuItem> Dialup;
  // The entry's position is encoded in its command, tcDialupEntry + I, so the handler gets it back
  // by subtracting. Active runs parallel to Entries and must have a value for each of them.
  for (size_t I = 0; I < S.Dialup.Entries.size(); ++I) {
    TTrayMenuItem E = Plain(static_cast<TTrayCommand>(tcDialupEntry + I), S.Dialup.Entries[I]);
    E.Checked = S.Dialup.Active[I];
    Dialup.push_back(E);
  }
  Dialup.push_back(Separator());
  Dialup.push_back(Item(tcDropDialup, "Drop all dial-up connections"));
  TTrayMenuItem DialupMenu = Submenu(Translate("Dial-up"), std::move(Dialup));
  // Visibility comes from the state alone: the submenu always holds the separator and the drop
  // command, even with no entries.
  DialupMenu.Visible = S.Dialup.Visible;
  Menu.push_back(std::move(DialupMenu));

  Menu.push_back(Separator());
  Menu.push_back(Item(tcHelp, "&Help"));
  std::vector<TTrayMenuItem> Languages;
  for (size_t I = 0; I < S.Languages.size(); ++I) {
    TTrayMenuItem L = Plain(static_cast<TTrayCommand>(tcLanguage + I), S.Languages[I]);
    L.Radio = true;
    // A CheckedLanguage outside the list, such as -1, leaves every language unchecked.
    L.Checked = static_cast<int>(I) == S.CheckedLanguage;
    Languages.push_back(L);
  }
  Languages.push_back(Separator());
  Languages.push_back(Plain(tcOpenLanguageFile, "Open File..."));  // shown in English in every language
  Menu.push_back(Submenu("Trafnix", {Submenu(Translate("&Language"), std::move(Languages)),
                                     Item(tcAbout, "&About Trafnix")}));
  // Read-only mode has no Exit: the program runs as long as the session.
  TTrayMenuItem Exit = Item(tcExit, "&Exit");
  // Disabled as well as hidden, so neither flag alone offers the command.
  Exit.Enabled = Exit.Visible = !S.ReadOnly;
  Menu.push_back(Exit);
  return Menu;
}

// The pointers lead into Items and its nested vectors; they are valid only while the caller keeps
// that menu alive and unchanged.
std::vector<const TTrayMenuItem*> ShownItems(const std::vector<TTrayMenuItem>& Items) {
  std::vector<const TTrayMenuItem*> Out;
  CollectShown(Items, Out);
  return Out;
}

// Modes 3, 6 and 8 run a command. For the others tcNone tells ClickTimer to show a balloon, whose
// kind ClickInfoKind supplies.
TTrayCommand ClickCommand(uint8_t Mode) {
  switch (Mode) {
    case 3: return tcToggleGraph;
    case 6: return tcQuota;
    case 8: return tcUsageStats;
    default: return tcNone;
  }
}

// The kinds are numbered without the gaps the command modes leave: mode 4 is kind 3, mode 5 kind 4
// and mode 7 kind 5. A mode that neither function knows, such as 9, ends in the exception.
int ClickInfoKind(uint8_t Mode) {
  switch (Mode) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 5: return 4;
    case 7: return 5;
    default: throw Exception("Incorrect TrayIconClickMode value");
  }
}

TTrayCommand DoubleClickCommand(uint8_t Mode) {
  switch (Mode) {
    case 0: return tcUsageStats;
    case 1: return tcToggleGraph;
    case 3: return tcNetStat;
    default: return tcNone;
  }
}

void TTrayClicks::Click() {
  // Nothing on the double click: no reason to wait for one.
  if (TrayIconDoubleClickMode == 2) return ClickTimer();
  // The action waits for the double-click time, since a second click may still turn this one into
  // a double click.
  FPending = true;
  FHost.StartClickTimer(FHost.DoubleClickTime());
}

void TTrayClicks::DoubleClick() {
  // The waiting single click is cancelled first, or its action would run as well once the timer
  // expired.
  FPending = false;
  FHost.StopClickTimer();
  if (const TTrayCommand C = DoubleClickCommand(TrayIconDoubleClickMode)) FHost.RunTrayCommand(C);
}

void TTrayClicks::ClickTimer() {
  FPending = false;
  // Stopped before the action, so the timer is no longer running while a command or balloon is
  // being handled. Click also comes here directly, without having started it.
  FHost.StopClickTimer();
  if (const TTrayCommand C = ClickCommand(TrayIconMode)) FHost.RunTrayCommand(C);
  else FHost.ShowClickBalloon(ClickInfoKind(TrayIconMode));
}

THotKey SplitShortCut(int Id, uint16_t ShortCut) {
  THotKey K{Id, ShortCut, hkModNoRepeat, static_cast<uint32_t>(ShortCut & 0xFF)};
  if (ShortCut & 0x8000) K.Modifiers |= hkModAlt;
  if (ShortCut & 0x4000) K.Modifiers |= hkModControl;
  if (ShortCut & 0x2000) K.Modifiers |= hkModShift;
  return K;
}

std::vector<THotKey> HotKeysToRegister(uint16_t ClickThru, uint16_t Graph, uint16_t Usage) {
  std::vector<THotKey> Keys;
  const uint16_t ShortCuts[] = {ClickThru, Graph, Usage};
  // Id is the position in ShortCuts and is what HotKeyCommand switches on. An unset short cut (0)
  // is skipped without renumbering the rest: with only Usage set, the single key still has Id 2.
  for (int Id = 0; Id < 3; ++Id)
    if (ShortCuts[Id]) Keys.push_back(SplitShortCut(Id, ShortCuts[Id]));
  return Keys;
}

TTrayCommand HotKeyCommand(int Id, bool UsageHotkeyOpensQuota) {
  switch (Id) {
    case 0: return tcToggleClickThrough;
    case 1: return tcToggleGraph;
    case 2: return UsageHotkeyOpensQuota ? tcQuota : tcUsageStats;
    default: return tcNone;
  }
}

std::string ShortCutToText(uint16_t ShortCut) {
  if (!ShortCut) return {};
  const unsigned Key = ShortCut & 0xFF;
  std::string Name;
  // Windows key codes for digits and letters equal their ASCII characters. The next two ranges are
  // computed: 0x70 to 0x87 become F1 to F24, and 0x60 to 0x69 become Num 0 to Num 9.
  if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) Name = std::string(1, static_cast<char>(Key));
  else if (Key >= 0x70 && Key <= 0x87) Name = "F" + std::to_string(Key - 0x6F);
  else if (Key >= 0x60 && Key <= 0x69) Name = "Num " + std::to_string(Key - 0x60);
  else {
    static const struct {
      unsigned Key;
      const char* Name;
    } Named[] = {{0x08, "BkSp"}, {0x09, "Tab"},   {0x0D, "Enter"}, {0x1B, "Esc"},  {0x20, "Space"}, {0x21, "PgUp"},
                 {0x22, "PgDn"}, {0x23, "End"},   {0x24, "Home"},  {0x25, "Left"}, {0x26, "Up"},    {0x27, "Right"},
                 {0x28, "Down"}, {0x2D, "Ins"},   {0x2E, "Del"},   {0x6A, "Num *"}, {0x6B, "Num +"}, {0x6D, "Num -"},
                 {0x6E, "Num ."}, {0x6F, "Num /"}};
    for (const auto& N : Named)
      if (N.Key == Key) Name = N.Name;
    // A key without a name still gets a distinct text from its decimal code: 0xBA shows as "#186".
    if (Name.empty()) Name = "#" + std::to_string(Key);
  }
  std::string Text;
  // The prefixes have a fixed order, so 0x6041 reads "Shift+Ctrl+A".
  if (ShortCut & 0x2000) Text += "Shift+";
  if (ShortCut & 0x4000) Text += "Ctrl+";
  if (ShortCut & 0x8000) Text += "Alt+";
  return Text + Name;
}
