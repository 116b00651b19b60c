#pragma once
// Translation of the program's English texts into the user's language; the English text is the key
// and the fallback.
#include <string>
#include <string_view>

std::string Translate(std::string_view English);
