#pragma once
// Runs the program's message loop in a test until a condition holds or the time is up.
#include <windows.h>

#include <functional>

#include "ui/win32/Application.h"
#include "ui/win32/Timer.h"

inline bool PumpUntil(const std::function<bool()>& Done, DWORD TimeoutMs = 5000) {
  const ULONGLONG End = GetTickCount64() + TimeoutMs;
  TTimer Wake;  // HandleMessage blocks; a short timer keeps it coming back
  Wake.SetInterval(10);
  Wake.OnTimer = [] {};
  while (!Done()) {
    if (GetTickCount64() > End) return false;
    Application().HandleMessage();
  }
  return true;
}
