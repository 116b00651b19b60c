#include "shell/HourMap.h"

#include "common/Exceptions.h"
#include "engine/Settings.h"

// Sunday, 0, becomes (0 + 6) % 7 = row 6, and Monday, 1, becomes row 0.
int HourGridRowOfWeekDay(int WeekDay) { return (WeekDay + 6) % 7; }
int WeekDayOfHourGridRow(int Row) { return (Row + 1) % 7; }

void LoadHourMap(TSQLiteDB& DB, TCustomHourDisplay& Grid) {
  TSQLiteLock L(DB);
  DB.OpenQuery("SELECT WEEK_DAY, HOUR_DAY, STATUS FROM hour");
  try {
    while (DB.Next()) {
      const int WeekDay = DB.GetFieldAsInt(0), Hour = DB.GetFieldAsInt(1);
      const std::string Text = DB.GetFieldAsString(2);
      THourStatus Status = hsIgnoreHour;
      // A row that a damaged or foreign table holds leaves its cell as it was, so the settings
      // window still opens; the next save writes the cell's status over it.
      if (Text.size() != 1 || !HourStatusOfLetter(Text[0], Status) || WeekDay < 0 || WeekDay > 6 || Hour < 0 ||
          Hour >= TCustomHourDisplay::Hours)
        continue;
      Grid.SetStatus(HourGridRowOfWeekDay(WeekDay), Hour, Status);
    }
  } catch (...) {
    DB.FreeQuery();
    throw;
  }
  DB.FreeQuery();
}

void SaveHourMap(TSQLiteDB& DB, const TCustomHourDisplay& Grid) {
  if (!Grid.Modified()) return;
  TSQLiteLock L(DB);
  DB.BeginTrans();
  try {
    // The fourth parameter repeats the new letter, so a row that already has it is not matched.
    DB.OpenQuery("UPDATE hour SET STATUS = ? WHERE WEEK_DAY = ? AND HOUR_DAY = ? AND STATUS <> ?");
    for (int Row = 0; Row < TCustomHourDisplay::Days; ++Row)
      for (int Hour = 0; Hour < TCustomHourDisplay::Hours; ++Hour) {
        const std::string Letter(1, HourStatusLetter(static_cast<THourStatus>(Grid.GetStatus(Row, Hour))));
        DB.SetParamAsString(1, Letter);
        DB.SetParamAsInt(2, WeekDayOfHourGridRow(Row));
        DB.SetParamAsInt(3, Hour);
        DB.SetParamAsString(4, Letter);
        DB.Exec();
      }
    DB.FreeQuery();
    DB.CommitTrans();
  } catch (...) {
    DB.FreeQuery();
    DB.RollbackTrans();
    throw;
  }
}

void HourColorsFromSettings(TCustomHourDisplay& Grid) {
  Grid.SetStatusColor(hsOnPeakHour, static_cast<TColor>(OnPeakColor));
  Grid.SetStatusColor(hsOffPeakHour, static_cast<TColor>(OffPeakColor));
  Grid.SetStatusColor(hsIgnoreHour, static_cast<TColor>(IgnoreColor));
}

void HourColorsToSettings(const TCustomHourDisplay& Grid) {
  OnPeakColor = static_cast<int32_t>(Grid.StatusColor(hsOnPeakHour));
  OffPeakColor = static_cast<int32_t>(Grid.StatusColor(hsOffPeakHour));
  IgnoreColor = static_cast<int32_t>(Grid.StatusColor(hsIgnoreHour));
}
