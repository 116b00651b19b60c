#pragma once
// A report-style list view: columns, items with sub-items, optional groups and small images.
// Read-only (no label editing) with whole-row selection.
#include "ui/win32/Controls.h"

class TReportListView : public TControl {
public:
  void Create(HWND Parent, int X, int Y, int Width, int Height, bool ShowColumnHeaders = true);
  void AddColumn(const std::string& Caption, int Width = 100);
  // Every column as wide as its widest text.
  void AutoSizeColumns();
  // Items then show in headed groups (comctl32 6); a group is named by the Id the caller gives it.
  void EnableGroups();
  void AddGroup(int Id, const std::string& Header);
  void SetGroupHeader(int Id, const std::string& Header);
  // Not owned; the caller keeps it alive while the control shows it.
  void SetSmallImages(HIMAGELIST Images);
  // Appended at the end; GroupId -1 for none, ImageIndex -1 for no image. Returns its index.
  int AddItem(const std::string& Caption, int ImageIndex = -1, int GroupId = -1);
  void SetItemText(int Item, int SubItem, const std::string& Text);
  std::string ItemText(int Item, int SubItem) const;
  int ItemCount() const;

private:
  int FColumns = 0;
};
