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
