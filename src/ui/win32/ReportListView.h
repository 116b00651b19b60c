#pragma once
// The list view of the report pages: column clicks, the selected row, bold and coloured cells, and
// optionally rows produced on demand (a virtual list: only the rows on screen are ever made).
#include <functional>
#include <vector>

#include "ui/win32/ListView.h"

struct TCellStyle {
  bool Bold = false;
  COLORREF Background = CLR_DEFAULT;  // CLR_DEFAULT: the list's own
};

class TReportListView : public TListView {
public:
  ~TReportListView() override;
  // Virtual: the rows come from OnGetItem, their number from SetVirtualCount.
  void CreateReport(HWND Parent, int X, int Y, int Width, int Height, bool Virtual);
  bool IsVirtual() const { return FVirtual; }
  // The number of rows of a virtual list; all rows are redrawn.
  void SetVirtualCount(int Count);
  // The rows of a virtual list were put in a new order, row I being the one at OldIndex[I]: the
  // selected and the focused row move with their rows, as in a list of its own items, and the view
  // stays where it is. All rows are redrawn.
  void RowsReordered(const std::vector<int>& OldIndex);

  // A virtual row's texts and image.
  std::function<void(int Index, TListItemModel& Item, int& ImageIndex)> OnGetItem;
  std::function<void(int Column)> OnColumnClick;
  // A row became selected.
  std::function<void(int Index)> OnSelectItem;
  // The look of one cell; SubItem 0 is the caption.
  std::function<void(int Index, int SubItem, TCellStyle& Style)> OnCellStyle;

  bool Notify(NMHDR& Header, LRESULT& Result) override;

private:
  // The first row from Start (wrapping when asked) whose caption is, or begins with, the text; -1.
  int FindCaption(const LVFINDINFOW& Find, int Start);
  HFONT NormalFont() const;
  HFONT BoldFont();
  bool FVirtual = false;
  HFONT FBoldFont = nullptr;
  // The texts handed to the control must live until the next request.
  std::wstring FDispText;
};
