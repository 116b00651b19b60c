/*
 * Maps case through Windows' invariant locale, so the result does not depend on the user's
 * regional settings.
 */
#include <windows.h>

#include "common/Exceptions.h"
#include "platform/TextCase.h"
#include "platform/win32/OSError.h"

namespace {

std::u16string Map(std::u16string_view Text, DWORD Flags) {
  // LCMapStringEx rejects a zero length, so empty text must return before the call or it would
  // raise.
  if (Text.empty()) return {};
  std::u16string Out(Text.size(), u'\0');
  const int N = LCMapStringEx(LOCALE_NAME_INVARIANT, Flags, reinterpret_cast<LPCWSTR>(Text.data()),
                              static_cast<int>(Text.size()), reinterpret_cast<LPWSTR>(Out.data()),
                              static_cast<int>(Out.size()), nullptr, nullptr, 0);
  if (N == 0) RaiseLastOSError();
  Out.resize(N);
  return Out;
}

}  // namespace

std::u16string UpperCaseInvariant(std::u16string_view Text) { return Map(Text, LCMAP_UPPERCASE); }
std::u16string LowerCaseInvariant(std::u16string_view Text) { return Map(Text, LCMAP_LOWERCASE); }
