// A translation file that the user loads: every language of it selected in turn, and texts with
// placeholders translated and formatted.
#include "common/Language.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  try {
    TLanguage L(std::string_view(reinterpret_cast<const char*>(Data), Size));
    for (const std::string& Name : L.GetLanguageList()) {
      L.SetLanguage(Name);
      L.LanguageName();
      for (const char* Key : {"Line %d: %s", "'%s' is not a valid integer value", "%s of %s (%d%%)", "OK"})
        Format(L.Translate(Key), 12, "text");
    }
  } catch (const Exception&) {
  }
  return 0;
}
