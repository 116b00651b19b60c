#include <cstddef>

#include "common/Language.h"

// Generated at build time from resources/languages.ini (cmake/EmbedFile.cmake).
extern const unsigned char LanguagesIni[];
extern const std::size_t LanguagesIniSize;

std::string_view EmbeddedLanguageFile() {
  return std::string_view(reinterpret_cast<const char*>(LanguagesIni), LanguagesIniSize);
}
