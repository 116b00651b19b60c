/*
 * Drives a common-controls toolbar through window messages: the buttons live in the control, while
 * the object keeps the two image bases and the hint texts. Create has to run first, since it makes
 * the window and finds the bases that AddButton adds to its image numbers. From then on a button
 * is addressed by its command identifier, and HandleCommand and Notify pass that same number to
 * the callbacks.
 */
#include "ui/win32/ToolBar.h"

#include <commctrl.h>

#include "common/win32/Wide.h"


void TToolBar::Create(HWND Parent) {
  CreateHandle(Parent, TOOLBARCLASSNAMEW, TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP | CCS_NODIVIDER, 0, 0, 0, 0, 0, "");
  // The control must learn the size of TBBUTTON before the first button is added.
  SendMessageW(Handle(), TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessageW(Handle(), TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  SendMessageW(Handle(), TB_SETBITMAPSIZE, 0, MAKELPARAM(24, 24));
  FStandardBase = static_cast<int>(SendMessageW(Handle(), TB_LOADIMAGES, IDB_STD_LARGE_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL)));
  // Both sets go into one image list, the view pictures after the 15 standard ones. If both calls
  // answer 0, the view base becomes 0 + 15, and view image 2 is picture 17 of the list.
  FViewBase = static_cast<int>(SendMessageW(Handle(), TB_LOADIMAGES, IDB_VIEW_LARGE_COLOR, reinterpret_cast<LPARAM>(HINST_COMMCTRL)));
  // TB_LOADIMAGES answers the index of the first added picture only on some versions.
  if (FViewBase <= FStandardBase) FViewBase = FStandardBase + 15;
}

void TToolBar::AddButton(int Id, const std::string& Caption, TImageSet Set, int Image, TButtonStyle Style) {
  std::wstring Text = ToWide(Caption);
  TBBUTTON B{};
  B.iBitmap = (Set == isStandard ? FStandardBase : FViewBase) + Image;
  B.idCommand = Id;
  B.fsState = TBSTATE_ENABLED;
  B.fsStyle = BTNS_BUTTON | BTNS_AUTOSIZE |
              (Style == bsDropDown ? BTNS_DROPDOWN : Style == bsWholeDropDown ? BTNS_WHOLEDROPDOWN : 0);
  B.iString = reinterpret_cast<INT_PTR>(Text.c_str());
  SendMessageW(Handle(), TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&B));
  SendMessageW(Handle(), TB_AUTOSIZE, 0, 0);
}

void TToolBar::AddSeparator() {
  TBBUTTON B{};
  B.fsStyle = BTNS_SEP;
  SendMessageW(Handle(), TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&B));
}

void TToolBar::SetCaption(int Id, const std::string& Caption) {
  std::wstring Text = ToWide(Caption);
  TBBUTTONINFOW I{};
  I.cbSize = sizeof I;
  I.dwMask = TBIF_TEXT;
  I.pszText = Text.data();
  SendMessageW(Handle(), TB_SETBUTTONINFOW, Id, reinterpret_cast<LPARAM>(&I));
  SendMessageW(Handle(), TB_AUTOSIZE, 0, 0);
}

void TToolBar::SetHint(int Id, const std::string& Hint) {
  // Replacing an existing entry keeps one hint per identifier, so the search in Notify finds at
  // most one text.
  for (auto& [Button, Text] : FHints)
    if (Button == Id) {
      Text = ToWide(Hint);
      return;
    }
  FHints.emplace_back(Id, ToWide(Hint));
}

void TToolBar::SetButtonEnabled(int Id, bool Value) { SendMessageW(Handle(), TB_ENABLEBUTTON, Id, MAKELPARAM(Value, 0)); }
bool TToolBar::ButtonEnabled(int Id) const { return SendMessageW(Handle(), TB_ISBUTTONENABLED, Id, 0) != 0; }
// The message takes TRUE to hide, hence the inverted flag.
void TToolBar::SetButtonVisible(int Id, bool Value) { SendMessageW(Handle(), TB_HIDEBUTTON, Id, MAKELPARAM(!Value, 0)); }
bool TToolBar::ButtonVisible(int Id) const { return SendMessageW(Handle(), TB_ISBUTTONHIDDEN, Id, 0) == 0; }

int TToolBar::Height() const {
  RECT R;
  GetWindowRect(Handle(), &R);
  return R.bottom - R.top;
}

RECT TToolBar::ButtonScreenRect(int Id) const {
  RECT R{};
  SendMessageW(Handle(), TB_GETRECT, Id, reinterpret_cast<LPARAM>(&R));
  // The rectangle is passed as two points, its top left and bottom right corners; the null target
  // window stands for the screen.
  MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&R), 2);
  return R;
}

void TToolBar::AutoSize() { SendMessageW(Handle(), TB_AUTOSIZE, 0, 0); }

bool TToolBar::HandleCommand(WPARAM WParam, LPARAM LParam) {
  // For a control's WM_COMMAND, LParam is the control's window; menu and accelerator commands
  // carry 0 there and are left to the holder.
  if (reinterpret_cast<HWND>(LParam) != Handle()) return false;
  if (OnClick) OnClick(LOWORD(WParam));
  return true;
}

bool TToolBar::Notify(NMHDR& Header, LRESULT& Result) {
  if (Header.code == TBN_DROPDOWN) {
    if (OnDropDown) OnDropDown(reinterpret_cast<NMTOOLBARW&>(Header).iItem);
    Result = TBDDRET_DEFAULT;
    return true;
  }
  if (Header.code == TBN_GETINFOTIPW) {
    auto& Tip = reinterpret_cast<NMTBGETINFOTIPW&>(Header);
    // The copy is cut to cchTextMax - 1 characters plus the terminator, so a buffer of 80 takes
    // 79. A button with no hint leaves the buffer untouched.
    for (const auto& [Id, Text] : FHints)
      if (Id == Tip.iItem && Tip.pszText && Tip.cchTextMax > 0) lstrcpynW(Tip.pszText, Text.c_str(), Tip.cchTextMax);
    Result = 0;
    return true;
  }
  return false;
}
