#pragma once
// Text in the system's ANSI code page: files that older programs (spreadsheets) read that way, and the
// 8-bit texts that old interfaces return.
#include <string>
#include <string_view>

// UTF-8 to the ANSI code page; a character the code page cannot hold becomes its default character.
std::string Utf8ToAnsi(std::string_view Text);
// ANSI code page text to UTF-8.
std::string AnsiToUtf8(std::string_view Text);
