#include "ui/win32/LinkLabel.h"

#include <commctrl.h>

namespace {

// The static control keeps the arrow pointer of its parent; a link shows the hand.
LRESULT CALLBACK LinkProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id, DWORD_PTR) {
  if (Msg == WM_NCDESTROY) RemoveWindowSubclass(Wnd, LinkProc, Id);
  if (Msg == WM_SETCURSOR) {
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
    return TRUE;
  }
  return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

}  // namespace

TDerivedFont::TDerivedFont(bool Bold, bool Underline, int PointSize) {
  LOGFONTW Font{};
  GetObjectW(ControlFont(), sizeof Font, &Font);
  if (Bold) Font.lfWeight = FW_BOLD;
  Font.lfUnderline = Underline;
  if (PointSize > 0) {
    const HDC DC = GetDC(nullptr);
    Font.lfHeight = -MulDiv(PointSize, GetDeviceCaps(DC, LOGPIXELSY), 72);
    ReleaseDC(nullptr, DC);
  }
  FFont = CreateFontIndirectW(&Font);
}

TDerivedFont::~TDerivedFont() {
  if (FFont) DeleteObject(FFont);
}

void TDerivedFont::ApplyTo(TControl& Control) const {
  if (FFont) SendMessageW(Control.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(FFont), TRUE);
}

void TLinkLabel::Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height,
                        TAlignment Alignment) {
  TLabel::Create(Parent, Caption, X, Y, Width, Height, Alignment);
  // Clicks reach the parent as STN_CLICKED only with SS_NOTIFY.
  SetWindowLongPtrW(Handle(), GWL_STYLE, GetWindowLongPtrW(Handle(), GWL_STYLE) | SS_NOTIFY);
  SetWindowSubclass(Handle(), LinkProc, 1, 0);
  // One font for every link, kept for the process: it outlives each label's window.
  static const TDerivedFont LinkFont(false, true);
  LinkFont.ApplyTo(*this);
  SetFontColor(RGB(0, 0, 255));
}

void TLinkLabel::Click() {
  if (Enabled() && OnClick) OnClick();
}

void TLinkLabel::Command(WORD Code) {
  if (Code == STN_CLICKED) Click();
}
