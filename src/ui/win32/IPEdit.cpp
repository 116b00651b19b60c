/*
 * Puts two native controls behind one interface that reads and writes a TIPAddr. Each Create makes
 * the window first and then subclasses it, and the subclass procedure takes itself off again at
 * WM_NCDESTROY. The address is kept in the control, so getters ask the window and setters write to
 * it. Addr and SetAddr hold the bytes in reverse of TIPAddr, which is why GetEditAddr and
 * SetEditAddr swap them.
 */
#include "ui/win32/IPEdit.h"

#include <commctrl.h>

#include "common/TextRules.h"
#include "common/win32/Wide.h"
#include "ui/win32/Clipboard.h"

bool TIPEdit::CanFocus() const {
  const HWND H = Handle();
  return H && IsWindow(H) && IsWindowVisible(H) && IsWindowEnabled(H);
}

TIPv4Edit::~TIPv4Edit() {
  // The window goes with the base destructor; its font copy must not outlive it.
  if (Handle() && IsWindow(Handle())) DestroyWindow(Handle());
  if (FLocalFont) DeleteObject(FLocalFont);
}

void TIPv4Edit::Create(HWND Parent, int X, int Y, int Width, int Height) {
  CreateHandle(Parent, WC_IPADDRESSW, WS_TABSTOP, 0, X, Y, Width, Height, "");
  // The procedure gets this object's address as its data, so the object must stay in place as long
  // as the window lives.
  SetWindowSubclass(Handle(), SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
  // Again, now that the copy is made: the first font arrived before the subclass.
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont()), FALSE);
}

LRESULT CALLBACK TIPv4Edit::SubclassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id,
                                         DWORD_PTR Data) {
  auto* Self = reinterpret_cast<TIPv4Edit*>(Data);
  switch (Msg) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      // The number fields and the dots in the control's own colour.
      DefSubclassProc(Wnd, Msg, WParam, LParam);
      // The default call above still sets up the device context; only its brush is replaced. A
      // system colour brush belongs to Windows and must not be deleted.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(IsWindowEnabled(Wnd) ? COLOR_WINDOW : COLOR_BTNFACE));
    // Asks the dialog manager to hand the Tab key to the control instead of moving the focus
    // itself.
    case WM_GETDLGCODE: return DefSubclassProc(Wnd, Msg, WParam, LParam) | DLGC_WANTTAB;
    case WM_SETFONT: {
      // A copy of our own: whoever gave the font may free it while the fields still draw with it.
      LOGFONTW Font{};
      HFONT Copy = nullptr;
      if (WParam && GetObjectW(reinterpret_cast<HFONT>(WParam), sizeof Font, &Font)) Copy = CreateFontIndirectW(&Font);
      // The control switches to the new font before the old copy is deleted, so no field is left
      // with a freed one. If no copy could be made, the caller's font is passed through and
      // FLocalFont becomes null.
      const LRESULT R = DefSubclassProc(Wnd, Msg, Copy ? reinterpret_cast<WPARAM>(Copy) : WParam, LParam);
      if (Self->FLocalFont) DeleteObject(Self->FLocalFont);
      Self->FLocalFont = Copy;
      return R;
    }
    case WM_NCDESTROY: RemoveWindowSubclass(Wnd, SubclassProc, Id); break;
    default: break;
  }
  return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

void TIPv4Edit::Command(WORD Code) {
  if (Code == EN_SETFOCUS) FFocused = true;
  if (Code == EN_KILLFOCUS) FFocused = false;
  if (Code == EN_CHANGE && OnChange) OnChange();
}

void TIPv4Edit::Clear() { SendMessageW(Handle(), IPM_CLEARADDRESS, 0, 0); }

uint32_t TIPv4Edit::Addr() const {
  DWORD Value = 0;
  SendMessageW(Handle(), IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&Value));
  return Value;
}

void TIPv4Edit::SetAddr(uint32_t Value) { SendMessageW(Handle(), IPM_SETADDRESS, 0, Value); }

TIPAddr TIPv4Edit::GetEditAddr() const { return TIPAddr(ByteSwap32(Addr())); }

void TIPv4Edit::SetEditAddr(const TIPAddr& Value) {
  TFX_ASSERT(Value.Ver == atIPv4);
  SetAddr(ByteSwap32(Value.V4Addr));
}

bool TIPv4Edit::GetIsEmpty() const { return Addr() == 0; }

void TIPv6Edit::Create(HWND Parent, int X, int Y, int Width, int Height) {
  CreateHandle(Parent, L"EDIT", ES_AUTOHSCROLL | ES_LOWERCASE | WS_TABSTOP, WS_EX_CLIENTEDGE, X, Y, Width, Height, "");
  SendMessageW(Handle(), EM_LIMITTEXT, 39, 0);  // eight groups of four digits and seven colons
  SetWindowSubclass(Handle(), SubclassProc, 1, reinterpret_cast<DWORD_PTR>(this));
}

LRESULT CALLBACK TIPv6Edit::SubclassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id,
                                         DWORD_PTR Data) {
  switch (Msg) {
    case WM_CHAR: {
      const WPARAM C = WParam;
      // Codes below 32 pass because Backspace (8) and Ctrl+V (22) also arrive as WM_CHAR. A dot is
      // refused, so the mixed form with an IPv4 tail cannot be typed.
      const bool Allowed = C < 32 || (C >= '0' && C <= '9') || C == ':' || (C >= 'a' && C <= 'f') ||
                           (C >= 'A' && C <= 'F');
      if (!Allowed) {
        MessageBeep(MB_OK);
        return 0;
      }
      break;
    }
    case WM_PASTE: {
      // A paste replaces the whole text, not just the selection, and only when the trimmed
      // clipboard text is a valid address; otherwise the old text stays.
      std::string Text(TrimBlanksAndControls(GetClipboardText(Wnd)));
      if (IsValidIPv6Str(Text)) {
        // ES_LOWERCASE converts typed characters; the pasted text is lowered here to match.
        for (char& C : Text) C = static_cast<char>(C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C);
        SetWindowTextW(Wnd, ToWide(Text).c_str());
        SendMessageW(Wnd, EM_SETSEL, Text.size(), Text.size());
      } else {
        MessageBeep(MB_OK);
      }
      return 0;
    }
    case WM_NCDESTROY: RemoveWindowSubclass(Wnd, SubclassProc, Id); break;
    default: break;
  }
  return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

void TIPv6Edit::Command(WORD Code) {
  if (Code == EN_CHANGE && OnChange) OnChange();
}

TIn6_addr TIPv6Edit::Addr() const { return ByteSwap128(StrToIn6Addr(Text())); }

void TIPv6Edit::SetAddr(const TIn6_addr& Value) { SetText(In6AddrToStr(ByteSwap128(Value), 0)); }

// Addr has already reversed the bytes, so this second swap restores the order StrToIn6Addr gave.
TIPAddr TIPv6Edit::GetEditAddr() const { return TIPAddr(ByteSwap128(Addr())); }

void TIPv6Edit::SetEditAddr(const TIPAddr& Value) {
  TFX_ASSERT(Value.Ver == atIPv6);
  SetAddr(ByteSwap128(Value.V6Addr));
}

// Text that is no address also parses to zero, so a half-typed address counts as empty too.
bool TIPv6Edit::GetIsEmpty() const { return Text().empty() || StrToIn6Addr(Text()).IsZero(); }
