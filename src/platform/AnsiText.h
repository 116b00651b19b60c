#pragma once
// 8-bit text in the system's ANSI code page, as old interfaces return it, read as UTF-8.
#include <string>
#include <string_view>

// The host has no ANSI code page: it reads the bytes as Latin-1.
std::string AnsiToUtf8(std::string_view Text);
