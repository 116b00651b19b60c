#pragma once
// The GUI thread's message-only window: it receives the timers' WM_TIMER and the wake-up of the
// thread call queue.
#include <windows.h>

constexpr UINT CM_PROCESSCALLS = WM_APP + 1;

// Created on the first call, which must be on the GUI thread.
HWND UtilWindow();
