#include <windows.h>

#include "common/win32/Wide.h"
#include "platform/AnsiText.h"

std::string AnsiToUtf8(std::string_view Text) {
  if (Text.empty()) return {};
  const int Size = static_cast<int>(Text.size());
  const int Length = MultiByteToWideChar(CP_ACP, 0, Text.data(), Size, nullptr, 0);
  if (Length <= 0) return {};
  std::wstring Wide(static_cast<size_t>(Length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, Text.data(), Size, Wide.data(), Length);
  return FromWide(Wide);
}
