#pragma once
// The one pair of conversions at Win32 calls: UTF-8 inside, UTF-16 (wchar_t) at the API.
#include <string>
#include <string_view>

#include "common/Utf.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

inline std::wstring ToWide(std::string_view Text) {
  const std::u16string U = Utf8ToUtf16(Text);
  return std::wstring(reinterpret_cast<const wchar_t*>(U.data()), U.size());
}

inline std::string FromWide(std::wstring_view Text) {
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(Text.data()), Text.size()));
}
