#pragma once
// A read-only, report-style list view with whole-row selection: columns, rows of texts with an icon,
// and the column widths kept in the program's column-width store.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/win32/Controls.h"

class TReportListView : public TControl {
public:
  ~TReportListView() override;
  // Name and the parent's name make the keys of the stored column widths.
  void Create(HWND Parent, const std::string& ParentName, const std::string& Name, int X, int Y, int Width,
              int Height, bool ColumnHeaders = true);
  // Widths in 96-dpi units.
  void AddColumn(const std::string& Caption, int Width);
  int ColumnCount() const;
  int ColumnWidth(int Column) const;  // in screen pixels
  void SetColumnWidth(int Column, int Width);
  // Takes the image list and frees it with the list.
  void SetSmallImages(HIMAGELIST Images);

  void Clear();
  // The new row's index.
  int AddItem(const std::string& Caption, int ImageIndex, const std::vector<std::string>& SubItems = {});
  int ItemCount() const;
  std::string ItemText(int Item, int Column) const;
  // The row's whole bounds in the list's client coordinates.
  RECT ItemBounds(int Item) const;

  void LoadColumns();  // from ColumnWidthIni; the current widths are the defaults
  void SaveColumns() const;

  // Before a row's sub-item (column 1 on) is painted.
  std::function<void(int Item, int SubItem)> OnCustomDrawSubItem;
  bool Notify(NMHDR& Header, LRESULT& Result) override;

private:
  std::string FParentName, FName;
  HIMAGELIST FImages = nullptr;
};
