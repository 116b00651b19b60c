#pragma once
// The contents of a report-style list view as plain data: what the exports read, whether it came
// from a window (ui/win32/ListViewRead.h) or from the code that fills one.
#include <string>
#include <vector>

struct TListItemModel {
  std::string Caption;                // the first column's text
  std::vector<std::string> SubItems;  // the further columns' texts, in column order
};

struct TListViewModel {
  std::vector<std::string> Columns;  // captions, in the order of the column collection
  std::vector<TListItemModel> Items;
};
