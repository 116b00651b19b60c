#pragma once
// The small icons of the report pages' rows: 0 a row, 1 a total row. The caller owns the list.
#include <windows.h>
#include <commctrl.h>

HIMAGELIST MakeStatsRowImages();
