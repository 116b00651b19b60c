/*
 * Keeps a report's rows in FShown and lets a virtual list fetch them by index, so that list,
 * drawing and sorting work on one vector. A fill goes through BeginFill, AddRow and EndFill: FRows
 * formats and sums, FShown collects the rows, and the chart gets the same volumes. A column click
 * reorders FShown and leaves a sort tag that later fills apply again. Window messages for size and
 * splitter drags end in Layout, which places list and chart from FBottomHeight.
 */
#include "stats/win32/UsagePanel.h"

#include <windowsx.h>

#include <algorithm>

#include "common/Exceptions.h"
#include "common/Language.h"
#include "engine/Settings.h"
#include "engine/UnitFormat.h"
#include "engine/win32/ShellRoutines.h"
#include "stats/win32/UsageCommands.h"
#include "ui/win32/ListViewRead.h"
#include "ui/HighDPI.h"

namespace {

constexpr COLORREF ExceededColor = RGB(0xFF, 0xCC, 0xCC);
// In pixels; InSplitter and Layout share it, so that the strip that takes the mouse is the gap
// left between list and chart.
constexpr int SplitterHeight = 5;

// Image 0 marks a period row, image 1 the total row.
HIMAGELIST MakeRowImages() {
  const int Size = ScaleByDPI(16);
  HIMAGELIST List = ImageList_Create(Size, Size, ILC_COLOR24 | ILC_MASK, 2, 0);
  const HDC Screen = GetDC(nullptr);
  const HDC DC = CreateCompatibleDC(Screen);
  for (int Image = 0; Image < 2; ++Image) {
    // Made from the screen DC: a fresh memory DC holds a monochrome bitmap, and one compatible
    // with it would have no colours.
    HBITMAP Bitmap = CreateCompatibleBitmap(Screen, Size, Size);
    HGDIOBJ Old = SelectObject(DC, Bitmap);
    RECT R{0, 0, Size, Size};
    // Magenta is the mask colour given to ImageList_AddMasked below: what the shapes leave
    // uncovered becomes transparent, so no shape may use it.
    HBRUSH Back = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(DC, &R, Back);
    DeleteObject(Back);
    const COLORREF Colour = Image == 0 ? RGB(0x30, 0x60, 0xC0) : RGB(0x20, 0x90, 0x30);
    HBRUSH Fill = CreateSolidBrush(Colour);
    if (Image == 0) {
      // A small sheet with a header band: one period.
      RECT Sheet{Size / 8, Size / 8, Size - Size / 8, Size - Size / 8};
      FrameRect(DC, &Sheet, Fill);
      RECT Band{Sheet.left, Sheet.top, Sheet.right, Sheet.top + Size / 4};
      FillRect(DC, &Band, Fill);
    } else {
      // Three stacked bars: the sum.
      for (int Bar = 0; Bar < 3; ++Bar) {
        // The lone Bar term adds a one-pixel gap per bar: with Size 16 the bars span 2 to 6, 7 to
        // 11 and 12 to 16.
        RECT B{Size / 8, Size / 8 + Bar * Size / 4 + Bar, Size - Size / 8, Size / 8 + (Bar + 1) * Size / 4 + Bar};
        FillRect(DC, &B, Fill);
      }
    }
    DeleteObject(Fill);
    // The bitmap must leave the DC before the image list reads it and before it is deleted. The
    // image list keeps its own copy.
    SelectObject(DC, Old);
    ImageList_AddMasked(List, Bitmap, RGB(255, 0, 255));
    DeleteObject(Bitmap);
  }
  DeleteDC(DC);
  ReleaseDC(nullptr, Screen);
  return List;
}

}  // namespace

TUsagePanel::~TUsagePanel() {
  if (FBoldFont) DeleteObject(FBoldFont);
}

void TUsagePanel::Create(HWND Parent, const TRect& Bounds) {
  CreateWnd(Parent, Bounds);
  FListView.CreateReport(Handle(), 0, 0, 100, 100, true);
  FListView.SetSmallImages(MakeRowImages(), true);
  FListView.OnGetItem = [this](int Index, TListItemModel& Item, int& Image) {
    // A request for a row FShown doesn't hold leaves Item untouched; the list's count and FShown
    // change one after the other, not together.
    if (Index < 0 || Index >= static_cast<int>(FShown.size())) return;
    const TUsagePanelRow& Row = FShown[static_cast<size_t>(Index)];
    Item.Caption = Row.Caption;
    Item.SubItems.assign(Row.Values.begin(), Row.Values.end());
    Image = Row.Image;
  };
  for (int C = 0; C < 5; ++C) FListView.AddColumn(C == 0 ? "%TITLE%" : "", 80);
  FBottomHeight = ScaleByDPI(115);
  FBottomPanel.Create(Handle(), 0, 0, 100, 115);
  FChart.Create(FBottomPanel.Handle(), {0, 0, 100, 100});
  // Copies the control font and changes only its weight, so that the total row matches the others
  // in face and height.
  LOGFONTW Font{};
  GetObjectW(ControlFont(), sizeof Font, &Font);
  Font.lfWeight = FW_BOLD;
  FBoldFont = CreateFontIndirectW(&Font);
  Layout();
}

void TUsagePanel::Init() {
  TUsageChart& C = FChart.Chart();
  C.SetReceivedColor(static_cast<TColor>(ColorDataIn));
  C.SetSentColor(static_cast<TColor>(ColorDataOut));
  C.SetGradientColor(static_cast<TColor>(GradientColor));
  C.SetGradient(EnableGradient);
  C.SetBackColor(static_cast<TColor>(ColorBack));
  C.SetGridColor(static_cast<TColor>(ColorDataFrame));
  C.SetTextColor(static_cast<TColor>(ColorDataText));
  // The unit format is read at each call, so the chart's texts follow a changed unit setting
  // without another Init.
  C.OnFormatValue = [](uint64_t Value, std::string& Text) { Text = FormatVolume(CurrentUnitFormat(), Value); };
  FListView.SetGridLines(EnableGridLines);
  const char* Captions[] = {"Received", "Sent", "Total", "Dial-up"};
  for (int I = 0; I < 4; ++I) FListView.SetColumnCaption(I + 1, Translate(Captions[I]));
  // Rows keep their fifth text; no column shows it.
  if (!ShowDialupFeatures) SendMessageW(FListView.Handle(), LVM_DELETECOLUMN, 4, 0);
}

void TUsagePanel::SetTitle(const std::string& Title) { FListView.SetColumnCaption(0, Title); }

void TUsagePanel::BeginFill() {
  // One format is fixed here for the whole fill, so SetRawNumbers has no effect on rows already
  // made.
  FRows.Units = CurrentUnitFormat(FRawNumbers);
  FRows.BeginFill();
  // As deleting every row did: no selection, the view at the top.
  FShown.clear();
  FListView.SetVirtualCount(0);
  FChart.BeginUpdate();
  FChart.Chart().Clear();
}

void TUsagePanel::AddRow(const std::string& Caption, const std::string& ChartCaption, uint64_t Received,
                         uint64_t Sent, int32_t DialupSeconds, const TDataHolder& Data) {
  FShown.push_back(FRows.AddRow(Caption, Received, Sent, DialupSeconds, Data));
  FChart.Chart().AddPoint(Received, Sent, ChartCaption.empty() ? Caption : ChartCaption);
}

void TUsagePanel::EndFill() {
  TFX_ASSERT(FRows.Updating());
  FChart.EndUpdate();
  // The sums are closed and the total row is made even when ShowTotal is off; then it is just not
  // added to FShown.
  TUsagePanelRow Total = FRows.EndFill();
  if (ShowTotal) FShown.insert(TotalOnTop ? FShown.begin() : FShown.end(), std::move(Total));
  // A column the user sorted by stays sorted through refills.
  if (FSortTag != 0) Sort();
  // The list learns its count last, when FShown is complete and in its final order.
  FListView.SetVirtualCount(static_cast<int>(FShown.size()));
  // Only the first fill fits the columns, so a refill leaves widths the user has set; Layout fits
  // them again on a resize.
  if (!FColumnsFitted) {
    FitListViewColumns(FListView.Handle());
    FColumnsFitted = true;
  }
}

std::function<TListViewModel(bool Raw)> TUsagePanel::ExportRows() const {
  std::vector<std::string> Columns = ReadListViewColumns(FListView.Handle());
  // The first column is the caption. With five columns each row gets four sub-items; with the
  // dial-up column deleted it gets three, and the row's last text is dropped.
  const size_t SubItems = Columns.empty() ? 0 : Columns.size() - 1;
  // The function returned owns copies of the rows, columns and sums and never touches the panel,
  // so later fills can't disturb it. Texts are made anew because the stored ones are in the fill's
  // units.
  return ExportRowsOf(FShown, std::move(Columns),
                      [SubItems, Sums = FRows](const TUsagePanelRow& R, const TUnitFormat& Units) {
                        const TDataHolder& D = R.Data;
                        const TUsagePanelRow Row =
                            D.IsTotal() ? TUsagePanelRows::MakeRow(Units, R.Caption, Sums.SumReceived, Sums.SumSent, Sums.SumDialup)
                                        : TUsagePanelRows::MakeRow(Units, R.Caption, D.Received, D.Sent, D.DialupSeconds);
                        TListItemModel Item{Row.Caption, {}};
                        for (size_t I = 0; I < SubItems; ++I) Item.SubItems.push_back(I < Row.Values.size() ? Row.Values[I] : "");
                        return Item;
                      });
}

bool TUsagePanel::IsStacked() const { return FChart.GetMode() == cmStacked; }
void TUsagePanel::SetStacked(bool Value) { FChart.SetMode(Value ? cmStacked : cmRegular); }

void TUsagePanel::ShowChart(bool Value) {
  // Set first because Layout reads it. FBottomHeight is kept while the chart is hidden, so it
  // comes back at its former height.
  FChartShown = Value;
  FBottomPanel.SetVisible(Value);
  Layout();
}

void TUsagePanel::SetThreshold(int Index, uint64_t Value) {
  TFX_ASSERT(Index >= 0 && Index < 4);
  FThresholds[Index] = Value;
  // Thresholds are compared while cells are drawn, so a repaint is enough and no refill is needed.
  InvalidateRect(FListView.Handle(), nullptr, FALSE);
}

void TUsagePanel::Sort() {
  // Stable, as the list's own sort: rows that compare equal keep their order.
  std::vector<int> Order(FShown.size());
  // After the sort, Order[I] is the old position of the row now at I: values 30, 10, 20 in
  // ascending order give 1, 2, 0.
  for (size_t I = 0; I < Order.size(); ++I) Order[I] = static_cast<int>(I);
  std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) {
    return CompareUsageRows(FShown[static_cast<size_t>(A)].Data, FShown[static_cast<size_t>(B)].Data, FSortTag) < 0;
  });
  std::vector<TUsagePanelRow> Sorted;
  Sorted.reserve(FShown.size());
  // Rows move only after the sort, whose comparison still reads FShown; each index occurs once, so
  // no row is moved twice.
  for (int From : Order) Sorted.push_back(std::move(FShown[static_cast<size_t>(From)]));
  FShown = std::move(Sorted);
  FListView.RowsReordered(Order);
}

void TUsagePanel::ListViewColumnClick(int Column) {
  FSortTag = NextUsageSortTag(FSortTag, Column);
  Sort();
}

// The pointer goes into FShown and is valid only until the next fill or sort.
const TDataHolder* TUsagePanel::RowData(int Index) const {
  return Index >= 0 && Index < static_cast<int>(FShown.size()) ? &FShown[static_cast<size_t>(Index)].Data : nullptr;
}

bool TUsagePanel::CellHighlighted(int Index, int SubItem) const {
  const TDataHolder* Data = RowData(Index);
  return Data && UsageCellExceeds(*Data, SubItem, FThresholds);
}

LRESULT TUsagePanel::CustomDraw(NMLVCUSTOMDRAW& Draw) {
  switch (Draw.nmcd.dwDrawStage) {
    // Each stage must ask for the next one; without these two answers the sub-item stage below
    // would never arrive.
    case CDDS_PREPAINT: return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT: return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const TDataHolder* Data = RowData(static_cast<int>(Draw.nmcd.dwItemSpec));
      // Set for every cell, because colours given to one cell would otherwise carry over to the
      // next.
      Draw.clrTextBk = GetSysColor(COLOR_WINDOW);
      Draw.clrText = GetSysColor(COLOR_WINDOWTEXT);
      SelectObject(Draw.nmcd.hdc, Data && Data->IsTotal() ? FBoldFont : ControlFont());
      if (Data && UsageCellExceeds(*Data, Draw.iSubItem, FThresholds)) Draw.clrTextBk = ExceededColor;
      // Makes the list use the font just selected into its DC.
      return CDRF_NEWFONT;
    }
    default: return CDRF_DODEFAULT;
  }
}

bool TUsagePanel::InSplitter(int Y) const {
  if (!FChartShown) return false;
  const TRect R = ClientRect();
  // The strip lies right above the chart: a client height of 400 and a chart of 115 give rows 280
  // to 284.
  const int Top = R.Bottom - FBottomHeight - SplitterHeight;
  return Y >= Top && Y < Top + SplitterHeight;
}

void TUsagePanel::Layout() {
  // A size message can arrive while the window is being created, before the list exists.
  if (!FListView.Handle()) return;
  const TRect R = ClientRect();
  // The chart keeps at least 50 pixels, the list at least 30.
  if (FChartShown) FBottomHeight = std::clamp(FBottomHeight, ScaleByDPI(50), std::max(ScaleByDPI(50), R.Height() - ScaleByDPI(30)));
  const int ListBottom = FChartShown ? R.Bottom - FBottomHeight - SplitterHeight : R.Bottom;
  // In a very low window the chart's minimum leaves less than nothing: 40 - 50 - 5 is -15, which
  // becomes 0.
  MoveWindow(FListView.Handle(), 0, 0, R.Width(), std::max(ListBottom, 0), TRUE);
  if (FChartShown) {
    MoveWindow(FBottomPanel.Handle(), 0, R.Bottom - FBottomHeight, R.Width(), FBottomHeight, TRUE);
    FChart.SetBounds({0, 0, R.Width(), FBottomHeight});
  }
  FitListViewColumns(FListView.Handle());
}

LRESULT TUsagePanel::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_SIZE: Layout(); return 0;
    case WM_NOTIFY: {
      auto& Header = *reinterpret_cast<NMHDR*>(LParam);
      // Drawing and column clicks are answered here; the list's other notifications go back to the
      // control through ReflectToControl.
      if (Header.hwndFrom == FListView.Handle()) {
        if (Header.code == NM_CUSTOMDRAW) return CustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(Header));
        if (Header.code == LVN_COLUMNCLICK) {
          ListViewColumnClick(reinterpret_cast<NMLISTVIEW&>(Header).iSubItem);
          return 0;
        }
      }
      LRESULT Result = 0;
      if (ReflectToControl(Handle(), Msg, WParam, LParam, Result)) return Result;
      break;
    }
    case WM_SETCURSOR:
      if (reinterpret_cast<HWND>(WParam) == Handle()) {
        POINT P;
        // This message carries no pointer position, so it is asked for. Returning TRUE keeps the
        // default handling from setting the arrow again.
        GetCursorPos(&P);
        ScreenToClient(Handle(), &P);
        if (InSplitter(P.y)) {
          SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_SIZENS)));
          return TRUE;
        }
      }
      break;
    case WM_LBUTTONDOWN:
      if (InSplitter(GET_Y_LPARAM(LParam))) {
        // The distance from the pointer to the chart's top, 1 to 5 within the strip, so -1 can
        // mean no drag. Bottom 400, chart 115 and a press at 282 give 3; moving to 262 then makes
        // the chart 400 - 262 - 3 = 135.
        FDragOffset = ClientRect().Bottom - FBottomHeight - GET_Y_LPARAM(LParam);
        // Keeps the moves coming here when the pointer runs over the list or out of the window.
        SetCapture(Handle());
      }
      return 0;
    case WM_MOUSEMOVE:
      if (FDragOffset >= 0) {
        FBottomHeight = ClientRect().Bottom - GET_Y_LPARAM(LParam) - FDragOffset;
        Layout();
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (FDragOffset >= 0) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this branch; the
        // nested call then finds nothing to do.
        FDragOffset = -1;
        if (GetCapture() == Handle()) ReleaseCapture();
      }
      return 0;
    default: break;
  }
  return TWinControl::WndProc(Msg, WParam, LParam);
}
