#pragma once
// The peak-hour map between the usage database's hour table and the settings window's grid. The
// table counts WEEK_DAY from Sunday (0), the grid its rows from Monday.
#include "common/SQLiteDB.h"
#include "shell/HourDisplay.h"

// Table -> grid, under the database lock. A status other than 'P', 'N' or 'I', or a day or hour
// outside the week, stops the load with a consistency failure; the rows before it stay applied.
void LoadHourMap(TSQLiteDB& DB, TCustomHourDisplay& Grid);
// Grid -> table in one transaction when the grid was ever modified; unchanged rows are not rewritten.
// A failure rolls the whole map back and is raised again.
void SaveHourMap(TSQLiteDB& DB, const TCustomHourDisplay& Grid);

// The three status colours from and to [Advanced] OnPeakColor, OffPeakColor and IgnoreColor.
void HourColorsFromSettings(TCustomHourDisplay& Grid);
void HourColorsToSettings(const TCustomHourDisplay& Grid);

int HourGridRowOfWeekDay(int WeekDay);
int WeekDayOfHourGridRow(int Row);
