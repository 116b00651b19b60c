#pragma once
// Reads a report-style list-view control (SysListView32) into plain data for the exports.
#include <windows.h>

#include "ui/ListViewModel.h"

// Every column (in column order, not display order) and every item with one sub-item per further
// column; the control keeps no sub-items beyond its columns, and one never set reads as empty.
TListViewModel ReadListView(HWND ListView);
// The column captions alone.
std::vector<std::string> ReadListViewColumns(HWND ListView);
