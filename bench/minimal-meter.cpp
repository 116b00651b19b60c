// The floor an idle traffic meter is measured against (bench/idle-cost.sh): a hidden window, a tray
// icon, and one timer a second that sums every interface's octet counters into the icon's hint.
// Nothing else, so whatever Trafnix costs above it is its own.
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <netioapi.h>
#include <shellapi.h>

#include <cstdio>

namespace {
const UINT TrayMessage = WM_APP + 1;
NOTIFYICONDATAW Icon{};

void UpdateHint() {
  MIB_IF_TABLE2* Table = nullptr;
  unsigned long long In = 0, Out = 0;
  if (GetIfTable2(&Table) == NO_ERROR) {
    for (ULONG I = 0; I < Table->NumEntries; ++I) {
      In += Table->Table[I].InOctets;
      Out += Table->Table[I].OutOctets;
    }
    FreeMibTable(Table);
  }
  swprintf(Icon.szTip, sizeof Icon.szTip / sizeof Icon.szTip[0], L"In %llu\nOut %llu", In, Out);
  Shell_NotifyIconW(NIM_MODIFY, &Icon);
}

LRESULT CALLBACK WindowProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  switch (Msg) {
    case WM_TIMER: UpdateHint(); return 0;
    case WM_DESTROY:
      Shell_NotifyIconW(NIM_DELETE, &Icon);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(Wnd, Msg, W, L);
}
}  // namespace

int WINAPI wWinMain(HINSTANCE Instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW C{};
  C.lpfnWndProc = WindowProc;
  C.hInstance = Instance;
  C.lpszClassName = L"MinimalMeter";
  RegisterClassW(&C);
  HWND Wnd = CreateWindowExW(0, C.lpszClassName, L"Minimal meter", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                             nullptr, Instance, nullptr);
  Icon.cbSize = sizeof Icon;
  Icon.hWnd = Wnd;
  Icon.uID = 1;
  Icon.uFlags = NIF_ICON | NIF_TIP | NIF_MESSAGE;
  Icon.uCallbackMessage = TrayMessage;
  Icon.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  lstrcpyW(Icon.szTip, L"Minimal meter");
  Shell_NotifyIconW(NIM_ADD, &Icon);
  SetTimer(Wnd, 1, 1000, nullptr);
  MSG M;
  while (GetMessageW(&M, nullptr, 0, 0) > 0) {
    TranslateMessage(&M);
    DispatchMessageW(&M);
  }
  return 0;
}
