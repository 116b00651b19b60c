/*
 * Ties a C++ object to the window it creates. CreateWnd passes the object as the creation
 * parameter, StdWndProc stores it in the window's user data at WM_NCCREATE, and later messages go
 * from there to the virtual WndProc.
 */
#include "ui/win32/Control.h"

#include "common/Barrier.h"
#include "platform/win32/OSError.h"

TWinControl::~TWinControl() {
  if (FHandle) {
    // The link is cut first: DestroyWindow sends further messages, and the derived part of the
    // object is already gone.
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
  }
}

void TWinControl::CreateWnd(HWND Parent, const TRect& Bounds) {
  const HINSTANCE Instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW Existing{};
  Existing.cbSize = sizeof Existing;
  if (!GetClassInfoExW(Instance, WindowClassName(), &Existing)) {
    WNDCLASSEXW C{};
    C.cbSize = sizeof C;
    C.style = CS_DBLCLKS;
    C.lpfnWndProc = StdWndProc;
    C.hInstance = Instance;
    C.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    C.lpszClassName = WindowClassName();
    if (!RegisterClassExW(&C)) RaiseLastOSError();
  }
  // The returned handle is only tested, because WM_NCCREATE has already set FHandle through the
  // last argument.
  if (!CreateWindowExW(0, WindowClassName(), L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, Bounds.Left, Bounds.Top,
                       Bounds.Width(), Bounds.Height(), Parent, nullptr, Instance, this))
    RaiseLastOSError();
}

void TWinControl::SetBounds(const TRect& Bounds) {
  MoveWindow(FHandle, Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height(), TRUE);
}

TRect TWinControl::ClientRect() const {
  RECT R{};
  GetClientRect(FHandle, &R);
  return {R.left, R.top, R.right, R.bottom};
}

void TWinControl::Invalidate() {
  if (FHandle) InvalidateRect(FHandle, nullptr, FALSE);
}

LRESULT TWinControl::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_ERASEBKGND:
      // Claims the background as erased, which avoids flicker since PaintTo covers the client
      // area.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT PS;
      HDC DC = BeginPaint(FHandle, &PS);
      // The inner guard lets EndPaint run even when PaintTo throws, and the canvas is gone before
      // its DC is released.
      RunGuarded([&] {
        TCanvas C(DC);
        PaintTo(C);
      });
      EndPaint(FHandle, &PS);
      return 0;
    }
  }
  return DefWindowProcW(FHandle, Msg, WParam, LParam);
}

LRESULT CALLBACK TWinControl::StdWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_NCCREATE) {
    auto* Control = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
    Control->FHandle = Wnd;
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Control));
  }
  auto* Control = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
  // Messages before WM_NCCREATE or after the destructor cut the link have no object to go to.
  if (!Control) return DefWindowProcW(Wnd, Msg, WParam, LParam);
  LRESULT Result = 0;
  if (!RunGuarded([&] { Result = Control->WndProc(Msg, WParam, LParam); })) return 0;
  return Result;
}
