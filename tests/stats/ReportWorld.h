#pragma once
// The fixed world of the scheduled-report tests: settings at their defaults, weeks from Monday and
// months from the 1st, a US locale and a clock the test sets; everything put back at the end.
#include <string>

#include "common/Guid.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "engine/SettingsLists.h"
#include "platform/FakeClock.h"
#include "platform/Locale.h"

class TReportWorld {
public:
  explicit TReportWorld(TLocalTime Now) : Clock(Now) {
    ResetSettingsToDefaults();
    SetClock(&Clock);
    SetLocale(&Fixed);
    WeekStartsOn = 1;
    MonthStartsOn = 1;
  }
  ~TReportWorld() {
    SetClock(nullptr);
    SetLocale(nullptr);
    AutoReportList.clear();
    ResetSettingsToDefaults();
  }
  TReportWorld(const TReportWorld&) = delete;
  TReportWorld& operator=(const TReportWorld&) = delete;

  TFakeClock Clock;
  TFixedLocale Fixed;
};

inline TAutoReportItem MakeReport(uint8_t Output, uint8_t Period, uint8_t Format, std::string Target = {},
                                  TDateTime LastRun = 0) {
  TAutoReportItem R;
  R.ID = NewGuid();
  R.Output = Output;
  R.Period = Period;
  R.Format = Format;
  R.Target = std::move(Target);
  R.LastRun = LastRun;
  return R;
}
