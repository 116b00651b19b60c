/*
 * Translates between stored settings and what the settings dialog shows: list positions, dependent
 * controls, day names, the typed maximum rate and the click on the sync box.
 */
#include "shell/SettingsMapping.h"

#include <cctype>
#include <charconv>

int TListMap::PositionOf(int Value) const {
  for (size_t P = 0; P < Stored.size(); ++P)
    if (Stored[P] == Value) return static_cast<int>(P);
  // A stored value the list does not know has no position; StoredOf then keeps the current value
  // for -1, so it survives an untouched list.
  return -1;
}

int TListMap::StoredOf(int Position, int Current) const {
  if (Position < 0 || static_cast<size_t>(Position) >= Stored.size()) return Current;
  return Stored[Position];
}

// The index is the list position and the element the stored value: here position 1 stores 5, and
// PositionOf(5) gives 1. Reordering a list's items means reordering its numbers.
const TListMap VolumeUnitList{{0, 5, 1, 2, 3, 4}};
const TListMap VolumeMultList{{0, 1}};
const TListMap TrayClickList{{0, 7, 1, 4, 5, 2, 8, 3, 6}};
const TListMap TrayHoverList{{0, 6, 1, 4, 5, 2, 3}};
const TListMap TrayDoubleClickList{{0, 1, 3, 2}};
const TListMap GraphInfoModeList{{3, 0, 1, 2}};
const TListMap GraphIconTypeList{{0, 1, 2}};
const TListMap MaxRateUnitList{{0, 1, 2, 3, 4, 5}};

TDependentEnables DependentEnables(const TDependentInputs& In) {
  TDependentEnables E;
  E.MaxRate = In.FixedScale;
  E.MinuteTicks = In.EnableGridAndAxes;
  E.UsageOnGraphType = In.UsageOnGraph;
  E.ClickThrough = In.EnableTransparent;
  E.SetupLAN = In.CaptureEntry || In.IgnoreLAN;
  E.MonitorRouter = !In.IgnoreLAN;
  return E;
}

std::vector<std::string> MonthDayTexts(bool English) {
  std::vector<std::string> Days;
  for (int D = 1; D <= 31; ++D) {
    std::string T = std::to_string(D);
    if (English) {
      const int Last = D % 10;
      // The teens come before the last digit is looked at: 11 gives "11th", while 21 gives "21st".
      const bool Teen = D / 10 == 1;
      T += Teen ? "th" : Last == 1 ? "st" : Last == 2 ? "nd" : Last == 3 ? "rd" : "th";
    }
    Days.push_back(T);
  }
  return Days;
}

int32_t MaxRateFromText(const std::string& Text) {
  size_t B = 0, E = Text.size();
  while (B < E && std::isspace(static_cast<unsigned char>(Text[B]))) ++B;
  while (E > B && std::isspace(static_cast<unsigned char>(Text[E - 1]))) --E;
  const char* First = Text.data() + B;
  // from_chars accepts a minus sign but no plus, so a leading "+" is stepped over.
  if (B < E && *First == '+') ++First;
  int32_t Value = 0;
  const auto [End, Error] = std::from_chars(First, Text.data() + E, Value);
  // The number must fill the trimmed text: " 12 " gives 12, while "12x", an empty text and a value
  // beyond int32_t give 0.
  if (Error != std::errc() || End != Text.data() + E || First == Text.data() + E) return 0;
  return Value;
}

TSyncClick TSyncBoxRule::Click(const std::function<bool()>& StartSync) {
  if (FStarted) return scOnlyBox;
  // Set before StartSync runs, so a click during the call, or after a failed start, returns
  // scOnlyBox and does not start it again.
  FStarted = true;
  return StartSync() ? scEnableApply : scStartFailed;
}
