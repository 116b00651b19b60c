#include "ui/win32/PageControl.h"

#include "common/win32/Wide.h"
#include "ui/HighDPI.h"

void TPageControl::Create(HWND Parent, int X, int Y, int Width, int Height) {
  FParent = Parent;
  CreateHandle(Parent, WC_TABCONTROLW, WS_CLIPSIBLINGS | WS_TABSTOP, 0, X, Y, Width, Height, "");
  PaintTabsAroundPages(Handle());
  // The display area needs a tab row to be measured; the row's height does not depend on the texts.
  TCITEMW Probe{};
  Probe.mask = TCIF_TEXT;
  wchar_t Text[] = L"X";
  Probe.pszText = Text;
  SendMessageW(Handle(), TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&Probe));
  RECT R{0, 0, ScaleByDPI(Width), ScaleByDPI(Height)};
  SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&R));
  SendMessageW(Handle(), TCM_DELETEALLITEMS, 0, 0);
  OffsetRect(&R, ScaleByDPI(X), ScaleByDPI(Y));
  FPageRect = R;
  FPageWidth = MulDivRound(R.right - R.left, 96, ScreenPixelsPerInch());
  FPageHeight = MulDivRound(R.bottom - R.top, 96, ScreenPixelsPerInch());
}

void SendTabCaption(HWND TabControl, UINT Message, int Tab, const std::string& Caption) {
  std::wstring Text = ToWide(Caption);
  TCITEMW Item{};
  Item.mask = TCIF_TEXT;
  Item.pszText = Text.data();
  SendMessageW(TabControl, Message, Tab, reinterpret_cast<LPARAM>(&Item));
}

namespace {

// The visible parts of a paint are the tabs' row and the three edges of the pane around a page; a
// few more come from windows laid over the control.
constexpr DWORD MostPaintParts = 8;

// A themed tab control draws its pane over its whole client area on every full paint, stretched
// from a small picture with HALFTONE. Under Wine's 32-bit GDI that stretch costs about half a
// microsecond per pixel, over 100 ms for a settings-sized control, though the page hides nearly
// all of it. The stretch covers the bounding box of the clip, so the parts are painted one by one.
LRESULT CALLBACK TabPaintProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id, DWORD_PTR) {
  if (Msg == WM_NCDESTROY) RemoveWindowSubclass(Wnd, TabPaintProc, Id);
  // A paint into a given DC (WM_PRINTCLIENT's way) draws everything, as asked.
  if (Msg != WM_PAINT || WParam) return DefSubclassProc(Wnd, Msg, WParam, LParam);
  PAINTSTRUCT Paint;
  const HDC DC = BeginPaint(Wnd, &Paint);
  // The update region as far as it shows, windows over the control left out (the system gives it in
  // screen coordinates; moved to the client area below).
  struct {
    RGNDATAHEADER Header;
    RECT Parts[MostPaintParts];
  } Shown{};
  const HRGN Region = CreateRectRgn(0, 0, 0, 0);
  bool Split = false;
  if (Region && GetRandomRgn(DC, Region, SYSRGN) == 1) {
    POINT Origin{0, 0};
    ClientToScreen(Wnd, &Origin);
    OffsetRgn(Region, -Origin.x, -Origin.y);
    // A region of more parts than the buffer holds is not read (and painted whole).
    if (GetRegionData(Region, sizeof Shown, reinterpret_cast<RGNDATA*>(&Shown)) && Shown.Header.nCount > 1) {
      const RECT& Box = Shown.Header.rcBound;
      long long Area = 0;
      for (DWORD I = 0; I < Shown.Header.nCount; ++I) {
        const RECT& P = Shown.Parts[I];
        Area += static_cast<long long>(P.right - P.left) * (P.bottom - P.top);
      }
      // Each part repeats the drawing of the tabs: worth it only where most of the box is hidden.
      Split = 2 * Area < static_cast<long long>(Box.right - Box.left) * (Box.bottom - Box.top);
    }
  }
  if (Region) DeleteObject(Region);
  if (Split) {
    for (DWORD I = 0; I < Shown.Header.nCount; ++I) {
      const RECT& Part = Shown.Parts[I];
      const int Saved = SaveDC(DC);
      IntersectClipRect(DC, Part.left, Part.top, Part.right, Part.bottom);
      DefSubclassProc(Wnd, WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
      RestoreDC(DC, Saved);
    }
  } else {
    DefSubclassProc(Wnd, WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
  }
  EndPaint(Wnd, &Paint);
  return 0;
}

}  // namespace

void PaintTabsAroundPages(HWND TabControl) { SetWindowSubclass(TabControl, TabPaintProc, 1, 0); }

int TPageControl::TabOf(int Page) const {
  if (Page < 0 || Page >= static_cast<int>(FVisible.size()) || !FVisible[Page]) return -1;
  int Tab = 0;
  for (int I = 0; I < Page; ++I) Tab += FVisible[I];
  return Tab;
}

int TPageControl::PageOfTab(int Tab) const {
  if (Tab < 0) return -1;
  for (int I = 0; I < static_cast<int>(FVisible.size()); ++I)
    if (FVisible[I] && Tab-- == 0) return I;
  return -1;
}

void TPageControl::InsertTab(int Page) { SendTabCaption(Handle(), TCM_INSERTITEMW, TabOf(Page), FCaptions[Page]); }

TPanel& TPageControl::AddPage(const std::string& Caption) {
  FCaptions.push_back(Caption);
  FVisible.push_back(true);
  InsertTab(static_cast<int>(FCaptions.size()) - 1);
  auto Page = std::make_unique<TPanel>();
  Page->Create(FParent, 0, 0, 0, 0);
  MoveWindow(Page->Handle(), FPageRect.left, FPageRect.top, FPageRect.right - FPageRect.left,
             FPageRect.bottom - FPageRect.top, FALSE);
  SetWindowPos(Page->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  FPages.push_back(std::move(Page));
  ShowActivePage();
  return *FPages.back();
}

void TPageControl::SetPageCaption(int Index, const std::string& Caption) {
  FCaptions.at(Index) = Caption;
  const int Tab = TabOf(Index);
  if (Tab >= 0) SendTabCaption(Handle(), TCM_SETITEMW, Tab, Caption);
}

void TPageControl::SetPageVisible(int Index, bool Visible) {
  if (FVisible.at(Index) == Visible) return;
  const int Active = ActivePageIndex();
  if (Visible) {
    FVisible[Index] = true;
    InsertTab(Index);
  } else {
    SendMessageW(Handle(), TCM_DELETEITEM, TabOf(Index), 0);
    FVisible[Index] = false;
  }
  SendMessageW(Handle(), TCM_SETCURSEL, Active == Index ? -1 : TabOf(Active), 0);
  ShowActivePage();
}

int TPageControl::ActivePageIndex() const {
  return PageOfTab(static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0)));
}

void TPageControl::SetActivePageIndex(int Index) {
  if (TabOf(Index) < 0) return;
  SendMessageW(Handle(), TCM_SETCURSEL, TabOf(Index), 0);
  ShowActivePage();
}

void TPageControl::ShowActivePage() {
  int Active = ActivePageIndex();
  if (Active < 0 && PageOfTab(0) >= 0) SendMessageW(Handle(), TCM_SETCURSEL, 0, 0), Active = PageOfTab(0);
  for (int I = 0; I < PageCount(); ++I) ShowWindow(FPages[I]->Handle(), I == Active ? SW_SHOW : SW_HIDE);
}

bool TPageControl::Notify(NMHDR& Header, LRESULT& Result) {
  if (Header.code != TCN_SELCHANGE) return false;
  ShowActivePage();
  if (OnChange) OnChange();
  Result = 0;
  return true;
}
