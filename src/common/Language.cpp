#include "common/Language.h"

std::string Translate(std::string_view English) { return std::string(English); }
