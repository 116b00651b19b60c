/*
 * Keeps one icon in the notification area and turns the shell's mouse messages into calls of the
 * owner's handlers. A new hint or picture is stored first and, while the icon is visible, sent to
 * the shell in a record built anew from the fields. Adding has a path of its own, which may give
 * up the GUID. Messages come back through a hidden window whose user data points to the object,
 * and the same window adds the icon again after the taskbar is re-created.
 */
#include "ui/win32/TrayIcon.h"

#include <cstring>

#include "common/Barrier.h"
#include "common/Exceptions.h"
#include "common/win32/Wide.h"
#include "platform/win32/OSError.h"
#include "platform/win32/WindowsVersion.h"
#include "ui/TrayText.h"

namespace {

constexpr UINT WM_TRAYCALLBACK = TTrayIcon::CallbackMessage;
constexpr UINT TrayIconId = 1;

UINT TaskbarCreated() {
  static const UINT M = RegisterWindowMessageW(L"TaskbarCreated");
  return M;
}

// The terminator goes to Field[Cut.size()], so BoundedLines must return fewer than N units. The
// memcpy relies on wchar_t being 16 bits wide, as it is on Windows.
template <size_t N> void CopyBounded(wchar_t (&Field)[N], const std::string& Text, size_t Capacity = N) {
  const std::u16string Cut = BoundedLines(Utf8ToUtf16(Text), Capacity < N ? Capacity : N);
  std::memcpy(Field, Cut.data(), Cut.size() * sizeof(wchar_t));
  Field[Cut.size()] = L'\0';
}

}  // namespace

TTrayIcon::TShellNotify TTrayIcon::ShellNotify = [](DWORD Message, NOTIFYICONDATAW* Data) {
  return Shell_NotifyIconW(Message, Data);
};

TTrayIcon::TTrayIcon() {
  static const ATOM Class = [] {
    WNDCLASSW C{};
    C.lpfnWndProc = WndProc;
    C.hInstance = GetModuleHandleW(nullptr);
    C.lpszClassName = L"TrafnixTrayWindow";
    return RegisterClassW(&C);
  }();
  // A hidden top-level window: message-only windows do not get the TaskbarCreated broadcast.
  FWnd = CreateWindowExW(WS_EX_TOOLWINDOW, reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(Class)), L"", WS_POPUP,
                         0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!FWnd) RaiseLastOSError();
  TaskbarCreated();
}

// The icon is deleted while its window still exists, since the record names that window. The user
// data is cleared before DestroyWindow so that the messages it sends no longer reach this object.
TTrayIcon::~TTrayIcon() {
  if (FVisible) Notify(NIM_DELETE, 0);
  SetWindowLongPtrW(FWnd, GWLP_USERDATA, 0);
  DestroyWindow(FWnd);
  for (HICON I : FIcons) DestroyIcon(I);
  if (FOwnIcon) DestroyIcon(FOwnIcon);
}

DWORD TTrayIcon::RecordSize() {
  if (IsWindowsVersionAtLeast(6, 0)) return sizeof(NOTIFYICONDATAW);
  if (IsWindowsVersionAtLeast(5, 1)) return NOTIFYICONDATAW_V3_SIZE;
  if (IsWindowsVersionAtLeast(5, 0)) return NOTIFYICONDATAW_V2_SIZE;
  return NOTIFYICONDATAW_V1_SIZE;
}

NOTIFYICONDATAW TTrayIcon::Record(UINT Flags) const {
  NOTIFYICONDATAW D{};
  D.cbSize = RecordSize();
  D.hWnd = FWnd;
  D.uID = TrayIconId;
  D.uFlags = Flags;
  D.uCallbackMessage = WM_TRAYCALLBACK;
  D.hIcon = CurrentIcon();
  // The first record size holds a 64-unit tip.
  CopyBounded(D.szTip, FHint, D.cbSize == NOTIFYICONDATAW_V1_SIZE ? 64 : sizeof D.szTip / sizeof D.szTip[0]);
  if (FHasGuid) {
    // With this flag the shell knows the icon by guidItem instead of window and id, so add, change
    // and delete must agree on it.
    D.uFlags |= NIF_GUID;
    D.guidItem = FGuid;
  }
  return D;
}

bool TTrayIcon::Notify(DWORD Action, UINT Flags) {
  NOTIFYICONDATAW D = Record(Flags);
  return ShellNotify(Action, &D) != FALSE;
}

bool TTrayIcon::Add() {
  if (Notify(NIM_ADD, NIF_ICON | NIF_TIP | NIF_MESSAGE)) return true;
  if (!FHasGuid) return false;
  // A second program file of the same folder has the folder's GUID, which the shell keeps for the
  // first file: this copy's icon goes by its window instead.
  const DWORD Error = GetLastError();
  // When the second try succeeds this stays false, so later changes and the delete also name the
  // icon by its window.
  FHasGuid = false;
  if (Notify(NIM_ADD, NIF_ICON | NIF_TIP | NIF_MESSAGE)) return true;
  // Refused either way (no shell yet): the next try starts with the GUID again.
  FHasGuid = true;
  // SetVisible reads the last error for its message, and the second try may have overwritten it.
  SetLastError(Error);
  return false;
}

HICON TTrayIcon::CurrentIcon() const {
  if (FOwnIcon) return FOwnIcon;
  // An index outside the list is no error: with three icons, 3 or -1 ends in nullptr.
  if (FIconIndex >= 0 && FIconIndex < static_cast<int>(FIcons.size())) return FIcons[FIconIndex];
  return nullptr;
}

void TTrayIcon::Refresh() {
  if (FVisible) Notify(NIM_MODIFY, NIF_ICON | NIF_TIP | NIF_MESSAGE);
}

void TTrayIcon::SetVisible(bool Value) {
  if (Value == FVisible) return;
  if (Value) {
    if (!Add()) {
      const DWORD Error = GetLastError();
      throw EOSError(Error, "Cannot add the notification area icon" +
                                (Error ? ": " + SysErrorMessage(Error) : std::string()));
    }
    // Set only once the shell took the icon: after the throw it is still false, so the next call
    // tries again.
    FVisible = true;
  } else {
    Notify(NIM_DELETE, 0);
    FVisible = false;
  }
}

void TTrayIcon::SetHint(const std::string& Hint) {
  if (Hint == FHint) return;
  FHint = Hint;
  Refresh();
}

void TTrayIcon::SetIcons(std::vector<HICON> Icons) {
  // The new list must not hold handles of the old one, as those are destroyed here.
  for (HICON I : FIcons) DestroyIcon(I);
  FIcons = std::move(Icons);
  Refresh();
}

void TTrayIcon::SetIconIndex(int Index) {
  FIconIndex = Index;
  // A picture from SetIcon outranks the list, so it has to go before the index can show.
  if (FOwnIcon) DestroyIcon(FOwnIcon);
  FOwnIcon = nullptr;
  Refresh();
}

void TTrayIcon::SetIcon(HICON Icon) {
  if (FOwnIcon) DestroyIcon(FOwnIcon);
  FOwnIcon = Icon;
  Refresh();
}

void TTrayIcon::SetGuid(const std::array<uint8_t, 16>& Guid) {
  if (!IsWindowsVersionAtLeast(6, 1)) return;
  // Version 6.1 also passes RecordSize's test for 6.0, so the full record, which includes
  // guidItem, is in use.
  TFX_ASSERT(RecordSize() == sizeof(NOTIFYICONDATAW));
  std::memcpy(&FGuid, Guid.data(), sizeof FGuid);
  FHasGuid = true;
}

void TTrayIcon::ShowBalloonHint() {
  if (!FVisible) return;
  NOTIFYICONDATAW D = Record(NIF_INFO);
  CopyBounded(D.szInfoTitle, BalloonTitle);
  CopyBounded(D.szInfo, BalloonHint);
  D.dwInfoFlags = BalloonFlags;
  ShellNotify(NIM_MODIFY, &D);
}

void TTrayIcon::HandleCallback(LPARAM Event) {
  TTrayMouse M = tmOther;
  switch (LOWORD(Event)) {
    case WM_LBUTTONDOWN: M = tmLeftDown; break;
    case WM_LBUTTONUP: M = tmLeftUp; break;
    case WM_LBUTTONDBLCLK: M = tmLeftDblClk; break;
    case WM_RBUTTONUP: M = tmRightUp; break;
    default: break;
  }
  switch (FClicks.Feed(M)) {
    case taClick: if (OnClick) OnClick(); break;
    case taDblClick: if (OnDblClick) OnDblClick(); break;
    case taPopup: if (OnPopup) OnPopup(); break;
    case taNone: break;
  }
}

LRESULT CALLBACK TTrayIcon::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // The object's pointer arrives with this message; a message that comes earlier finds null and
  // gets the default handling.
  if (Msg == WM_NCCREATE)
    SetWindowLongPtrW(Wnd, GWLP_USERDATA,
                      reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams));
  auto* Self = reinterpret_cast<TTrayIcon*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
  if (Self && Msg == WM_TRAYCALLBACK) {
    RunGuarded([&] { Self->HandleCallback(LParam); });
    return 0;
  }
  if (Self && Msg == TaskbarCreated()) {
    // The shell forgot the icon (or, when it still knows it, takes a change); a refusal leaves it
    // hidden for the caller's retry.
    if (Self->FVisible)
      Self->FVisible = Self->Add() || Self->Notify(NIM_MODIFY, NIF_ICON | NIF_TIP | NIF_MESSAGE);
    return 0;
  }
  return DefWindowProcW(Wnd, Msg, WParam, LParam);
}
