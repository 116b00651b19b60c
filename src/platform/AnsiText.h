#pragma once
// Text in the system's ANSI code page, for files that older programs (spreadsheets) read that way.
#include <string>
#include <string_view>

// UTF-8 to the ANSI code page; a character the code page cannot hold becomes its default character.
std::string Utf8ToAnsi(std::string_view Text);
