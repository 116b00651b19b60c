#pragma once
// Posting one of the private messages to the main window from any thread, the window found by its
// computed class name. Does nothing when no such window exists (and on the host).
#include <cstdint>

void PostToMainWindowByClass(uint32_t Msg);
