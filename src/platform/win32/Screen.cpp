/*
 * Collects the monitors through an enumeration callback that appends to the TScreenInfo passed as
 * its data.
 */
#include <windows.h>

#include "platform/Screen.h"

namespace {
BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT R, LPARAM Data) {
  reinterpret_cast<TScreenInfo*>(Data)->Monitors.push_back(
      {static_cast<int>(R->left), static_cast<int>(R->top), static_cast<int>(R->right - R->left),
       static_cast<int>(R->bottom - R->top)});
  return TRUE;
}
}  // namespace

TScreenInfo SystemScreenInfo() {
  TScreenInfo S;
  S.PrimaryWidth = GetSystemMetrics(SM_CXSCREEN);
  S.PrimaryHeight = GetSystemMetrics(SM_CYSCREEN);
  // The default 1024x768 entry must go, or it would be reported beside the real monitors.
  S.Monitors.clear();
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&S));
  // Monitors is never returned empty: the primary size stands in when the enumeration gives
  // nothing.
  if (S.Monitors.empty()) S.Monitors.push_back({0, 0, S.PrimaryWidth, S.PrimaryHeight});
  return S;
}
