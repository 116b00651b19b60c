#pragma once
// Plain text on the clipboard.
#include <windows.h>

#include <string>

// Replaces the clipboard's contents with Text (as Unicode text); false when the clipboard is busy or
// the memory cannot be had.
bool SetClipboardText(HWND Owner, const std::string& Text);
// The clipboard's Unicode text; empty when it holds none.
std::string GetClipboardText(HWND Owner);
