#pragma once
// The settings window's rules that need no window: which list position stands for which stored
// value, when Apply may be enabled, which controls other controls enable, and the texts of the
// month-start list.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A choice list whose positions stand for stored values that need not equal them; Stored[P] is the
// value of position P.
struct TListMap {
  std::vector<int> Stored;
  // The position of Value, or -1 when the list has no entry for it (nothing is selected then).
  int PositionOf(int Value) const;
  // The value of Position; Current (what is stored now) when nothing or no known entry is
  // selected, so an unknown stored value is kept rather than replaced by a wrong one.
  int StoredOf(int Position, int Current) const;
};

// Automatic, Terabyte, Gigabyte, Megabyte, Kilobyte, Byte.
extern const TListMap VolumeUnitList;
// Kibi (1024), Kilo (1000).
extern const TListMap VolumeMultList;
extern const TListMap TrayClickList;
extern const TListMap TrayHoverList;
extern const TListMap TrayDoubleClickList;
// Session, daily, weekly, monthly traffic.
extern const TListMap GraphInfoModeList;
// Histogram, thick bars, thin bars.
extern const TListMap GraphIconTypeList;
// bytes, KB, MB, bit, kbit, Mbit.
extern const TListMap MaxRateUnitList;

// Apply is enabled by a change only while the settings window is the active one, so what code
// changes behind its back (a hot key toggling click-through) does not offer to apply anything.
class TApplyButtonRule {
public:
  bool Enabled() const { return FEnabled; }
  void OptionChanged(bool WindowActive) {
    if (WindowActive) FEnabled = true;
  }
  // After Apply, at creation and whenever the window closes.
  void Disable() { FEnabled = false; }

private:
  bool FEnabled = false;
};

// The states that decide which controls are enabled.
struct TDependentInputs {
  bool FixedScale = false;
  bool EnableGridAndAxes = false;  // a hidden option
  bool UsageOnGraph = false;
  bool EnableTransparent = false;
  bool IgnoreLAN = false;
  bool CaptureEntry = false;  // the chosen interface is a packet-capture device
};

struct TDependentEnables {
  bool MaxRate = false;  // the rate edit and its unit
  bool MinuteTicks = false;
  bool UsageOnGraphType = false;
  bool ClickThrough = false;  // the box and its hot key
  bool SetupLAN = false;
  bool MonitorRouter = false;
  bool operator==(const TDependentEnables&) const = default;
};
TDependentEnables DependentEnables(const TDependentInputs& In);

// 1 to 31, with the ordinal suffixes in English ("1st", "2nd", "11th", "23rd").
std::vector<std::string> MonthDayTexts(bool English);

// The maximum rate typed by the user: a whole decimal number (blanks around it allowed), else 0.
int32_t MaxRateFromText(const std::string& Text);

// A click on "synchronise instances". The LAN exchange is started only once in the program's life:
// the first click that finds it never started starts it; a click that started it, or found it
// started by that click, enables Apply; a failed start disables the box. Once started (here or at
// start-up) a click only changes the box.
enum TSyncClick : uint8_t { scOnlyBox, scEnableApply, scStartFailed };
class TSyncBoxRule {
public:
  // StartedAtStartup: the program started the exchange itself while it started.
  explicit TSyncBoxRule(bool StartedAtStartup = false) : FStarted(StartedAtStartup) {}
  // StartSync starts the exchange and says whether it then runs.
  TSyncClick Click(const std::function<bool()>& StartSync);
  void StartedAtStartup() { FStarted = true; }

private:
  bool FStarted;
};
