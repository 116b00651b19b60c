#pragma once
// The clipboard's text.
#include <string>

// Replaces the clipboard's contents with Text (UTF-8); raises when the clipboard cannot be opened.
void SetClipboardText(const std::string& Text);
// The text on the clipboard, or empty when it holds none.
std::string ClipboardText();
