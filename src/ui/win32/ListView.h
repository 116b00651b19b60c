#pragma once
// A report-style list-view control (SysListView32): columns, rows with an image, optional headed
// groups, whole-row selection, and the column widths kept in the settings.
#include <string>
#include <vector>

#include "ui/ListViewModel.h"
#include "ui/win32/Controls.h"

class TListView : public TControl {
public:
  ~TListView() override;
  void Create(HWND Parent, int X, int Y, int Width, int Height, bool ShowColumnHeaders = true);
  // Width in 96-dpi units.
  void AddColumn(const std::string& Caption, int Width);
  void SetColumnCaption(int Index, const std::string& Caption);
  int ColumnCount() const;
  int ColumnWidth(int Column) const;  // in screen pixels
  void SetColumnWidth(int Column, int Width);
  // Every column as wide as its widest text.
  void AutoSizeColumns();
  void SetGridLines(bool Value);
  // Rows then show in headed groups (comctl32 6); a group is named by the Id the caller gives it.
  void EnableGroups();
  void AddGroup(int Id, const std::string& Header);
  void SetGroupHeader(int Id, const std::string& Header);
  // The list draws from it while it lives; with TakeOwnership the list frees it.
  void SetSmallImages(HIMAGELIST Images, bool TakeOwnership = false);

  // Adds a row at the end, in group GroupId (-1: none); the index of the new row.
  int AddItem(const TListItemModel& Item, int ImageIndex = -1, int GroupId = -1);
  void SetItemText(int Index, int SubItem, const std::string& Text);
  std::string ItemText(int Index, int SubItem) const;
  // Adds a row at the end and scrolls to it when the view stood at the end before, else keeps the
  // view where the user put it.
  void AddItemFollowing(const TListItemModel& Item, int ImageIndex = -1);
  void Clear();
  int ItemCount() const;
  // The first selected row, or -1.
  int SelectedIndex() const;
  void SetSelectedIndex(int Index);
  TListItemModel Item(int Index) const;
  // The row's whole bounds in the list's client coordinates.
  RECT ItemBounds(int Index) const;
  TListViewModel Model() const;

  // A check box in front of every row.
  void SetCheckBoxes(bool Value);
  bool Checked(int Index) const;
  void SetChecked(int Index, bool Value);
  // The first column's texts may be edited in place (a click on a selected row, or F2).
  void SetEditableCaptions(bool Value);
  void EditCaption(int Index);
  // A number the caller keeps with a row.
  LPARAM ItemData(int Index) const;
  void SetItemData(int Index, LPARAM Data);
  // The text colour of a whole row; CLR_INVALID keeps the default.
  std::function<COLORREF(int Index)> OnItemTextColor;

  // A right click on the list, in screen coordinates.
  std::function<void(POINT At)> OnContextPopup;
  // A row was selected or lost its selection.
  std::function<void()> OnSelectionChange;
  // Before a row's sub-item (column 1 on) is painted.
  std::function<void(int Index, int SubItem)> OnCustomDrawSubItem;
  bool Notify(NMHDR& Header, LRESULT& Result) override;

private:
  HIMAGELIST FOwnedImages = nullptr;
};

// The view follows a new last row when, after adding it, the scroll position equals its maximum
// less the page (the view stood at the end), or when the list cannot scroll yet.
bool ListViewFollowsNewRow(int Position, int Maximum, int Page);

// Column widths from and to the settings' column-width store, under keys made of the names of the
// list view's holder and of the list view.
void LoadListViewColumns(TListView& ListView, const std::string& ParentName, const std::string& ListViewName);
void SaveListViewColumns(const TListView& ListView, const std::string& ParentName, const std::string& ListViewName);
