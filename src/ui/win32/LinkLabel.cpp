#include "ui/win32/LinkLabel.h"

#include <commctrl.h>

#include "common/Exceptions.h"

namespace {
constexpr COLORREF Navy = 0x800000;
constexpr UINT_PTR SubclassId = 1;
}  // namespace

TDerivedFont::TDerivedFont(bool Bold, bool Underline) {
  LOGFONTW F{};
  GetObjectW(ControlFont(), sizeof(F), &F);
  if (Bold) F.lfWeight = FW_BOLD;
  F.lfUnderline = Underline;
  FFont = CreateFontIndirectW(&F);
}

TDerivedFont::~TDerivedFont() {
  if (FFont) DeleteObject(FFont);
}

void TDerivedFont::ApplyTo(const TControl& Control) const {
  SendMessageW(Control.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(FFont), TRUE);
}

void TLinkLabel::Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height) {
  CreateHandle(Parent, L"STATIC", SS_LEFT | SS_NOPREFIX | SS_NOTIFY, 0, X, Y, Width, Height, Caption);
  FFont.ApplyTo(*this);
  SetFontColor(Navy);
  SetWindowSubclass(Handle(), SubclassProc, SubclassId, 0);
}

void TLinkLabel::Click() {
  if (Enabled() && OnClick) OnClick();
}

void TLinkLabel::Command(WORD Code) {
  if (Code == STN_CLICKED) Click();
}

LRESULT CALLBACK TLinkLabel::SubclassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR, DWORD_PTR) {
  if (Msg == WM_SETCURSOR) {
    SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND)));
    return TRUE;
  }
  if (Msg == WM_NCDESTROY) RemoveWindowSubclass(Wnd, SubclassProc, SubclassId);
  return DefSubclassProc(Wnd, Msg, WParam, LParam);
}
