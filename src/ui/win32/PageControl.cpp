#include "ui/win32/PageControl.h"

#include "common/win32/Wide.h"
#include "ui/HighDPI.h"

void TPageControl::Create(HWND Parent, int X, int Y, int Width, int Height) {
  FParent = Parent;
  CreateHandle(Parent, WC_TABCONTROLW, WS_CLIPSIBLINGS | WS_TABSTOP, 0, X, Y, Width, Height, "");
  // The display area needs a tab row to be measured; the row's height does not depend on the texts.
  TCITEMW Probe{};
  Probe.mask = TCIF_TEXT;
  wchar_t Text[] = L"X";
  Probe.pszText = Text;
  SendMessageW(Handle(), TCM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&Probe));
  RECT R{0, 0, ScaleByDPI(Width), ScaleByDPI(Height)};
  SendMessageW(Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&R));
  // The probe tab must go, or the first real page would not be the only tab.
  SendMessageW(Handle(), TCM_DELETEALLITEMS, 0, 0);
  // The rectangle is still relative to the tab control; the pages lie on FParent, so it moves by
  // the control's position.
  OffsetRect(&R, ScaleByDPI(X), ScaleByDPI(Y));
  FPageRect = R;
  // Back from pixels to 96-dpi units: at 144 dpi, 600 pixels give 600 * 96 / 144 = 400.
  FPageWidth = MulDivRound(R.right - R.left, 96, ScreenPixelsPerInch());
  FPageHeight = MulDivRound(R.bottom - R.top, 96, ScreenPixelsPerInch());
}

TPanel& TPageControl::AddPage(const std::string& Caption) {
  const std::wstring W = ToWide(Caption);
  TCITEMW Item{};
  Item.mask = TCIF_TEXT;
  Item.pszText = const_cast<wchar_t*>(W.c_str());
  SendMessageW(Handle(), TCM_INSERTITEMW, FPages.size(), reinterpret_cast<LPARAM>(&Item));
  auto Page = std::make_unique<TPanel>();
  Page->Create(FParent, 0, 0, 0, 0);
  MoveWindow(Page->Handle(), FPageRect.left, FPageRect.top, FPageRect.right - FPageRect.left,
             FPageRect.bottom - FPageRect.top, FALSE);
  // Page and tab control are overlapping siblings: below it in the z-order, the page would be
  // covered.
  SetWindowPos(Page->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  FPages.push_back(std::move(Page));
  ShowActivePage();
  return *FPages.back();
}

void TPageControl::SetPageCaption(int Index, const std::string& Caption) {
  const std::wstring W = ToWide(Caption);
  TCITEMW Item{};
  Item.mask = TCIF_TEXT;
  Item.pszText = const_cast<wchar_t*>(W.c_str());
  SendMessageW(Handle(), TCM_SETITEMW, Index, reinterpret_cast<LPARAM>(&Item));
}

int TPageControl::ActivePageIndex() const { return static_cast<int>(SendMessageW(Handle(), TCM_GETCURSEL, 0, 0)); }

void TPageControl::SetActivePageIndex(int Index) {
  // TCM_SETCURSEL sends no TCN_SELCHANGE, so the panels are switched here and OnChange stays
  // silent.
  SendMessageW(Handle(), TCM_SETCURSEL, Index, 0);
  ShowActivePage();
}

void TPageControl::ShowActivePage() {
  int Active = ActivePageIndex();
  if (Active < 0 && !FPages.empty()) SendMessageW(Handle(), TCM_SETCURSEL, Active = 0, 0);
  for (int I = 0; I < PageCount(); ++I) ShowWindow(FPages[I]->Handle(), I == Active ? SW_SHOW : SW_HIDE);
}

bool TPageControl::Notify(NMHDR& Header, LRESULT& Result) {
  if (Header.code != TCN_SELCHANGE) return false;
  ShowActivePage();
  if (OnChange) OnChange();
  Result = 0;
  return true;
}
