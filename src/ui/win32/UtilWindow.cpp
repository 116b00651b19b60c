/*
 * Runs timers and queued calls through one hidden window, on the thread that first calls
 * UtilWindow. That call also names the thread as the queue's GUI thread and gives the queue its
 * wake function.
 */
#include "ui/win32/UtilWindow.h"

#include "common/Barrier.h"
#include "common/CallQueue.h"
#include "platform/win32/OSError.h"
#include "ui/win32/Timer.h"

namespace {

LRESULT CALLBACK UtilWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_TIMER: TTimer::Fire(WParam); return 0;
    case CM_PROCESSCALLS: RunGuarded([] { GuiCallQueue().Process(); }); return 0;
    default: return DefWindowProcW(Wnd, Msg, WParam, LParam);
  }
}

}  // namespace

HWND UtilWindow() {
  static const HWND Wnd = [] {
    WNDCLASSW C{};
    C.lpfnWndProc = UtilWndProc;
    C.hInstance = GetModuleHandleW(nullptr);
    C.lpszClassName = L"TrafnixUtilWindow";
    RegisterClassW(&C);
    const HWND H = CreateWindowExW(0, C.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, C.hInstance, nullptr);
    if (!H) RaiseLastOSError();
    GuiCallQueue().SetGuiThread(std::this_thread::get_id());
    // Posting returns at once, so a worker can wake the queue without waiting for the GUI thread.
    GuiCallQueue().SetWake([H] { PostMessageW(H, CM_PROCESSCALLS, 0, 0); });
    return H;
  }();
  return Wnd;
}
