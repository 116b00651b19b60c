/*
 * Wraps the standard Windows controls in objects with callbacks. CreateHandle makes the window and
 * stores the object in a window property; the parent passes its messages to ReflectToControl,
 * which finds the object by that property and calls its Command, Notify, DrawItem or CtlColor.
 * Those overrides then run callbacks such as OnClick or OnChange. Create must therefore come
 * before the other calls on a control, as they work on its handle.
 */
#include "ui/win32/Controls.h"

#include <algorithm>
#include <memory>

#include "common/Barrier.h"
#include "common/win32/Wide.h"
#include "platform/win32/OSError.h"
#include "ui/HighDPI.h"
#include "ui/win32/Forms.h"

namespace {

// A property links the window to its object without touching the window procedure or user data of
// system classes such as BUTTON.
constexpr wchar_t ControlProp[] = L"TrafnixControl";
constexpr wchar_t PanelClass[] = L"TrafnixPanel";

// Identifiers of controls other than the dialog keys' buttons; they only need to differ from those.
int NextControlId() {
  // Starts well above IDOK (1) and IDCANCEL (2), which SetDefault and SetCancel assign.
  static int Next = 1000;
  return Next++;
}

// Makes a panel pass on its children's notifications as a form does. If a handler throws, Handled
// stays false and the message takes the default route.
LRESULT CALLBACK PanelWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  LRESULT Result = 0;
  bool Handled = false;
  RunGuarded([&] { Handled = ReflectToControl(Wnd, Msg, WParam, LParam, Result); });
  return Handled ? Result : DefWindowProcW(Wnd, Msg, WParam, LParam);
}

void RegisterPanelClass() {
  // Set only after success, so a failed registration is tried again by the next panel.
  static bool Done = false;
  if (Done) return;
  WNDCLASSEXW C{};
  C.cbSize = sizeof C;
  C.lpfnWndProc = PanelWndProc;
  C.hInstance = GetModuleHandleW(nullptr);
  C.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // A window class takes a system colour in place of a brush as its index plus one.
  C.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  C.lpszClassName = PanelClass;
  if (!RegisterClassExW(&C) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) RaiseLastOSError();
  Done = true;
}

struct TFontHolder {
  HFONT Font = nullptr;
  ~TFontHolder() {
    if (Font) DeleteObject(Font);
  }
};

struct TFindButton {
  int Id;
  TButton* Found;
};

// Called for each descendant of the parent; TRUE goes on and FALSE stops. Hidden and disabled
// windows are passed over, so a hidden page may hold a button with the same identifier. The cast
// rejects windows that are not a TButton.
BOOL CALLBACK FindButton(HWND Wnd, LPARAM Param) {
  auto* F = reinterpret_cast<TFindButton*>(Param);
  if (GetDlgCtrlID(Wnd) != F->Id || !IsWindowVisible(Wnd) || !IsWindowEnabled(Wnd)) return TRUE;
  F->Found = dynamic_cast<TButton*>(TControl::FromHandle(Wnd));
  return F->Found ? FALSE : TRUE;
}

}  // namespace

// The font is made once and shared, so callers must not delete it. If it cannot be made, the stock
// font is returned but not kept, and the next call tries again.
HFONT ControlFont() {
  static TFontHolder Holder;
  if (!Holder.Font) {
    NONCLIENTMETRICSW M{};
    M.cbSize = sizeof M;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof M, &M, 0)) Holder.Font = CreateFontIndirectW(&M.lfMessageFont);
    if (!Holder.Font) return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  }
  return Holder.Font;
}

TControl::~TControl() {
  // Destroying the parent destroys its child windows too, so the window may be gone before this
  // object. The property is removed first so that messages sent during destruction no longer find
  // the object.
  if (FHandle && IsWindow(FHandle)) {
    RemovePropW(FHandle, ControlProp);
    DestroyWindow(FHandle);
  }
}

TControl* TControl::FromHandle(HWND Wnd) {
  return Wnd ? static_cast<TControl*>(GetPropW(Wnd, ControlProp)) : nullptr;
}

void TControl::CreateHandle(HWND Parent, const wchar_t* ClassName, DWORD Style, DWORD ExStyle, int X, int Y,
                            int Width, int Height, const std::string& Text, int Id) {
  if (!Id) Id = NextControlId();
  FHandle = CreateWindowExW(ExStyle, ClassName, ToWide(Text).c_str(), Style | WS_CHILD | WS_VISIBLE, ScaleByDPI(X),
                            ScaleByDPI(Y), ScaleByDPI(Width), ScaleByDPI(Height), Parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), GetModuleHandleW(nullptr), nullptr);
  if (!FHandle) RaiseLastOSError();
  // Set only once the window exists: notifications sent while it is being created find no control.
  SetPropW(FHandle, ControlProp, this);
  // Without this the control would draw in the old system font.
  SendMessageW(FHandle, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont()), FALSE);
}

void TControl::SetBounds(int X, int Y, int Width, int Height) {
  MoveWindow(FHandle, ScaleByDPI(X), ScaleByDPI(Y), ScaleByDPI(Width), ScaleByDPI(Height), TRUE);
}

void TControl::SetText(const std::string& Text) { SetWindowTextW(FHandle, ToWide(Text).c_str()); }

namespace {
constexpr wchar_t ToolTipProp[] = L"TrafnixToolTip";

// One tool-tip window per top-level window, owned by it and so destroyed with it.
HWND ToolTipOf(HWND Control, bool Make) {
  // The top-level window is the key, so controls inside panels share the tool tip of their form.
  const HWND Root = GetAncestor(Control, GA_ROOT);
  if (!Root) return nullptr;
  HWND Tip = static_cast<HWND>(GetPropW(Root, ToolTipProp));
  if (!Tip && Make) {
    Tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Root, nullptr,
                          GetModuleHandleW(nullptr), nullptr);
    if (Tip) SetPropW(Root, ToolTipProp, Tip);
  }
  return Tip;
}

// The size common controls 5 and 6 both take.
TOOLINFOW ToolOf(HWND Control, wchar_t* Text) {
  TOOLINFOW T{};
  T.cbSize = TTTOOLINFOW_V2_SIZE;
  // The tool is identified by the parent and the control's handle, so adding, querying, updating
  // and deleting must all fill these fields alike. TTF_SUBCLASS lets the tool tip watch the mouse
  // itself, with no messages relayed by the form.
  T.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  T.hwnd = GetParent(Control);
  T.uId = reinterpret_cast<UINT_PTR>(Control);
  T.lpszText = Text;
  return T;
}
}  // namespace

void TControl::SetHint(const std::string& Text) {
  // Clearing a hint does not create a tool-tip window just to find nothing in it.
  const HWND Tip = ToolTipOf(FHandle, !Text.empty());
  if (!Tip) return;
  // The query copies the present text into its buffer.
  wchar_t Present[1024] = {};
  TOOLINFOW Query = ToolOf(FHandle, Present);
  const bool Known = SendMessageW(Tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&Query)) != 0;
  std::wstring W = ToWide(Text);
  TOOLINFOW T = ToolOf(FHandle, W.data());
  if (Text.empty()) {
    if (Known) SendMessageW(Tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&T));
  } else {
    // Whether the tool is already known decides between changing its text and adding it.
    SendMessageW(Tip, Known ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&T));
  }
}

std::string TControl::Hint() const {
  const HWND Tip = ToolTipOf(FHandle, false);
  if (!Tip) return {};
  wchar_t Buffer[1024] = {};
  TOOLINFOW T = ToolOf(FHandle, Buffer);
  if (!SendMessageW(Tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&T))) return {};
  // The query has written into T, so it is filled anew before the text is fetched.
  T = ToolOf(FHandle, Buffer);
  SendMessageW(Tip, TTM_GETTEXTW, 1024, reinterpret_cast<LPARAM>(&T));
  return FromWide(Buffer);
}

std::string TControl::Text() const {
  // One more character for the terminating zero: "abc" gets a buffer of 4, and the copied count of
  // 3 then cuts the zero off.
  std::wstring W(GetWindowTextLengthW(FHandle) + 1, L'\0');
  W.resize(GetWindowTextW(FHandle, W.data(), static_cast<int>(W.size())));
  return FromWide(W);
}

void TControl::SetVisible(bool Value) { ShowWindow(FHandle, Value ? SW_SHOW : SW_HIDE); }
bool TControl::Visible() const { return IsWindowVisible(FHandle); }
void TControl::SetEnabled(bool Value) { EnableWindow(FHandle, Value); }
bool TControl::Enabled() const { return IsWindowEnabled(FHandle); }
void TControl::SetFocus() { ::SetFocus(FHandle); }

// Result is meaningful only when this returns true; on false the caller goes on to its default
// handling.
bool ReflectToControl(HWND Parent, UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result) {
  switch (Msg) {
    case WM_COMMAND: {
      const HWND From = reinterpret_cast<HWND>(LParam);
      if (TControl* C = TControl::FromHandle(From)) {
        // The handler may destroy the control, so C is not used after this call.
        C->Command(HIWORD(WParam));
        Result = 0;
        return true;
      }
      // Enter and Escape of the dialog keys name a button that may sit inside a panel.
      const int Id = LOWORD(WParam);
      if (!From && (Id == IDOK || Id == IDCANCEL) && ClickButtonById(Parent, Id)) {
        Result = 0;
        return true;
      }
      return false;
    }
    case WM_NOTIFY: {
      auto* Header = reinterpret_cast<NMHDR*>(LParam);
      TControl* C = Header ? TControl::FromHandle(Header->hwndFrom) : nullptr;
      // Notify fills in Result itself, as its meaning depends on the notification.
      return C && C->Notify(*Header, Result);
    }
    case WM_DRAWITEM: {
      auto* Item = reinterpret_cast<DRAWITEMSTRUCT*>(LParam);
      TControl* C = Item ? TControl::FromHandle(Item->hwndItem) : nullptr;
      if (!C || !C->DrawItem(*Item)) return false;
      Result = TRUE;
      return true;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: {
      TControl* C = TControl::FromHandle(reinterpret_cast<HWND>(LParam));
      HBRUSH Brush = C ? C->CtlColor(reinterpret_cast<HDC>(WParam)) : nullptr;
      // Without a brush the message counts as unhandled, which gives the control its default
      // colours.
      if (!Brush) return false;
      Result = reinterpret_cast<LRESULT>(Brush);
      return true;
    }
    default: return false;
  }
}

bool ClickButtonById(HWND Parent, int Id) {
  TFindButton F{Id, nullptr};
  EnumChildWindows(Parent, FindButton, reinterpret_cast<LPARAM>(&F));
  if (!F.Found) return false;
  // Clicked only after the enumeration has ended, since the handler may destroy the windows being
  // listed.
  F.Found->Click();
  return true;
}

void TButton::Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height) {
  CreateHandle(Parent, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP, 0, X, Y, Width, Height, Caption);
}

void TButton::SetDefault() {
  // The identifier is what makes Enter find the button; the style below only changes its look. A
  // window has one identifier, so calling SetCancel on the same button would take Enter away from
  // it.
  SetWindowLongPtrW(Handle(), GWLP_ID, IDOK);
  SendMessageW(Handle(), BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

void TButton::SetCancel() { SetWindowLongPtrW(Handle(), GWLP_ID, IDCANCEL); }

void TButton::Click() {
  // The handler may free the form and this button with it: keep what is needed first.
  const int Result = ModalResult;
  const HWND Root = GetAncestor(Handle(), GA_ROOT);
  if (OnClick) {
    // Runs a copy, because destroying the button would destroy OnClick while it is still
    // executing.
    auto Handler = OnClick;
    Handler();
  }
  // A result of 0 leaves the form alone. Root is checked again and the form looked up only now, as
  // the handler may have closed it.
  if (Result != 0 && IsWindow(Root))
    if (TForm* Form = TForm::FromHandle(Root)) Form->ModalResult = Result;
}

void TButton::Command(WORD Code) {
  // Also drops a click for a button that has been hidden or disabled.
  if (Code == BN_CLICKED && IsWindowVisible(Handle()) && IsWindowEnabled(Handle())) Click();
}

void TLabel::Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height,
                    TAlignment Alignment) {
  const DWORD Align = Alignment == taCenter ? SS_CENTER : Alignment == taRight ? SS_RIGHT : SS_LEFT;
  CreateHandle(Parent, L"STATIC", Align | SS_NOPREFIX, 0, X, Y, Width, Height, Caption);
}

void TLabel::SetFontColor(COLORREF Color) {
  FColor = Color;
  // A static control asks for its colours only while painting, so a new colour needs a repaint.
  InvalidateRect(Handle(), nullptr, TRUE);
}

int TLabel::TextHeight() const {
  RECT R;
  GetClientRect(Handle(), &R);
  const std::wstring W = ToWide(Text());
  HDC DC = GetDC(Handle());
  HGDIOBJ Old = SelectObject(DC, ControlFont());
  // DT_CALCRECT draws nothing: it wraps the text at the width of R and moves R.bottom to fit, so
  // three lines of 15 pixels give 45. The control's own font must be selected, or the lines would
  // break elsewhere.
  DrawTextW(DC, W.c_str(), static_cast<int>(W.size()), &R, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(DC, Old);
  ReleaseDC(Handle(), DC);
  return R.bottom - R.top;
}

// The text background is set to match the brush, or the letters would stand in boxes of another
// colour. The brush belongs to the system and is not to be deleted.
HBRUSH TLabel::CtlColor(HDC DC) {
  if (FColor == CLR_INVALID) return nullptr;
  SetTextColor(DC, FColor);
  SetBkColor(DC, GetSysColor(COLOR_BTNFACE));
  return GetSysColorBrush(COLOR_BTNFACE);
}

void TEdit::Create(HWND Parent, const std::string& Text, int X, int Y, int Width, int Height, DWORD ExtraStyle) {
  CreateHandle(Parent, L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP | ExtraStyle, WS_EX_CLIENTEDGE, X, Y, Width, Height, Text);
  if (ExtraStyle & ES_PASSWORD) SendMessageW(Handle(), EM_SETPASSWORDCHAR, 0x25CF, 0);
}

void TEdit::Command(WORD Code) {
  if (Code == EN_CHANGE && OnChange) OnChange();
}

void TUpDown::Create(HWND Parent, TEdit& Buddy) {
  // Created without a size, as UDS_ALIGNRIGHT fits it to Buddy once that is set. Buddy must
  // already have its window.
  CreateHandle(Parent, UPDOWN_CLASSW, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS, 0, 0, 0, 0,
               0, "");
  SendMessageW(Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(Buddy.Handle()), 0);
  // An up-down control starts with the range 100 to 0, in which the up arrow counts down. The
  // range comes before the position because SetPosition clamps to it.
  SetRange(0, 100);
  SetPosition(0);
}

int TUpDown::Position() const { return static_cast<int>(SendMessageW(Handle(), UDM_GETPOS32, 0, 0)); }

void TUpDown::SetPosition(int Value) {
  const int Lo = Min(), Hi = Max();
  // std::clamp needs Lo <= Hi, so a reversed range is passed on unclamped. In 0 to 100, a value of
  // 150 becomes 100.
  if (Lo <= Hi) Value = std::clamp(Value, Lo, Hi);
  SendMessageW(Handle(), UDM_SETPOS32, 0, Value);
}

int TUpDown::Min() const {
  int Lo = 0, Hi = 0;
  SendMessageW(Handle(), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&Lo), reinterpret_cast<LPARAM>(&Hi));
  return Lo;
}

int TUpDown::Max() const {
  int Lo = 0, Hi = 0;
  SendMessageW(Handle(), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&Lo), reinterpret_cast<LPARAM>(&Hi));
  return Hi;
}

void TUpDown::SetRange(int Min, int Max) { SendMessageW(Handle(), UDM_SETRANGE32, Min, Max); }

void TUpDown::SetIncrement(int Value) {
  // A single step that applies from the first second, so holding an arrow does not speed up in
  // larger steps. Zero and negative values become 1.
  UDACCEL A{0, static_cast<UINT>(std::max(Value, 1))};
  SendMessageW(Handle(), UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&A));
}

bool TUpDown::Notify(NMHDR& Header, LRESULT& Result) {
  // UDN_DELTAPOS arrives before the position changes, which is why the handler can still refuse
  // it.
  if (Header.code != UDN_DELTAPOS) return false;
  bool Allow = true;
  if (OnChanging) OnChanging(Allow);
  Result = Allow ? 0 : 1;  // non-zero keeps the position
  return true;
}

bool TCheckable::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
// Does not run OnClick, as BM_SETCHECK sends no BN_CLICKED. On a radio button it also leaves the
// others of the group as they are.
void TCheckable::SetChecked(bool Value) { SendMessageW(Handle(), BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0); }

void TCheckable::Command(WORD Code) {
  // The automatic button styles change the state before they notify, so Checked() already gives
  // the new state in OnClick.
  if (Code == BN_CLICKED && OnClick) OnClick();
}

void TRadioButton::Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height,
                          bool FirstOfGroup) {
  // A group runs in creation order up to the next control with WS_GROUP, so its radio buttons
  // should be created one after another.
  CreateHandle(Parent, L"BUTTON", BS_AUTORADIOBUTTON | WS_TABSTOP | (FirstOfGroup ? WS_GROUP : 0), 0, X, Y, Width,
               Height, Caption);
}

void TCheckBox::Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height) {
  CreateHandle(Parent, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, 0, X, Y, Width, Height, Caption);
}

void TComboBox::Create(HWND Parent, int X, int Y, int Width, int Height, bool Editable) {
  CreateHandle(Parent, WC_COMBOBOXW, (Editable ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST) | WS_VSCROLL | WS_TABSTOP,
               0, X, Y, Width, Height, "");
}

void TComboBox::SetItems(const std::vector<std::string>& Items) {
  // This clears the selection too, so ItemIndex() is -1 until a new one is set.
  SendMessageW(Handle(), CB_RESETCONTENT, 0, 0);
  for (const auto& I : Items) SendMessageW(Handle(), CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(I).c_str()));
}

int TComboBox::Count() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCOUNT, 0, 0)); }

std::string TComboBox::Item(int Index) const {
  const LRESULT Len = SendMessageW(Handle(), CB_GETLBTEXTLEN, Index, 0);
  // An index outside the list gives an empty string.
  if (Len == CB_ERR) return {};
  std::wstring W(Len + 1, L'\0');
  W.resize(SendMessageW(Handle(), CB_GETLBTEXT, Index, reinterpret_cast<LPARAM>(W.data())));
  return FromWide(W);
}

int TComboBox::ItemIndex() const { return static_cast<int>(SendMessageW(Handle(), CB_GETCURSEL, 0, 0)); }
// An index of -1 clears the selection. CB_SETCURSEL sends no CBN_SELCHANGE, so OnChange runs for
// the user's choice only.
void TComboBox::SetItemIndex(int Index) { SendMessageW(Handle(), CB_SETCURSEL, Index, 0); }

void TComboBox::Command(WORD Code) {
  // Typing into an editable box sends CBN_EDITCHANGE instead, which does not run OnChange.
  if (Code == CBN_SELCHANGE && OnChange) OnChange();
  if (Code == CBN_DROPDOWN && OnDropDown) OnDropDown();
  if (Code == CBN_CLOSEUP && OnCloseUp) OnCloseUp();
}

void TGroupBox::Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height) {
  // Only a frame: it passes no notifications on, so the controls shown inside it should be
  // children of Parent.
  CreateHandle(Parent, L"BUTTON", BS_GROUPBOX, 0, X, Y, Width, Height, Caption);
}

void TBevel::Create(HWND Parent, int X, int Y, int Width) {
  CreateHandle(Parent, L"STATIC", SS_ETCHEDHORZ, 0, X, Y, Width, 2, "");
}

void TImage::Create(HWND Parent, HICON Icon, int X, int Y, int Size) {
  // SS_REALSIZECONTROL keeps the given size; otherwise the control would resize itself to the
  // icon.
  CreateHandle(Parent, L"STATIC", SS_ICON | SS_REALSIZECONTROL, 0, X, Y, Size, Size, "");
  SendMessageW(Handle(), STM_SETICON, reinterpret_cast<WPARAM>(Icon), 0);
}

void TPanel::Create(HWND Parent, int X, int Y, int Width, int Height) {
  RegisterPanelClass();
  // WS_EX_CONTROLPARENT lets the Tab key reach the controls inside the panel.
  CreateHandle(Parent, PanelClass, WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, X, Y, Width, Height, "");
}
