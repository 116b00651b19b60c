#include "platform/AnsiText.h"

#include <windows.h>

#include "common/win32/Wide.h"

std::string Utf8ToAnsi(std::string_view Text) {
  const std::wstring W = ToWide(Text);
  if (W.empty()) return {};
  // No look-alike letters: what the code page lacks shows as its default character. UTF-8 as the
  // ANSI code page (a Windows option) takes no flags.
  const DWORD Flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int N = WideCharToMultiByte(CP_ACP, Flags, W.data(), static_cast<int>(W.size()), nullptr, 0, nullptr, nullptr);
  std::string Out(static_cast<size_t>(N), '\0');
  WideCharToMultiByte(CP_ACP, Flags, W.data(), static_cast<int>(W.size()), Out.data(), N, nullptr, nullptr);
  return Out;
}

std::string AnsiToUtf8(std::string_view Text) {
  if (Text.empty()) return {};
  const int Size = static_cast<int>(Text.size());
  const int Length = MultiByteToWideChar(CP_ACP, 0, Text.data(), Size, nullptr, 0);
  if (Length <= 0) return {};
  std::wstring Wide(static_cast<size_t>(Length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, Text.data(), Size, Wide.data(), Length);
  return FromWide(Wide);
}
