/*
 * Compares and case-maps text by the Windows locale settings rather than by the invariant mapping.
 */
#include <windows.h>

#include "platform/Collation.h"

int CompareTextByLocale(TCollationLocale Locale, bool IgnoreCase, std::u16string_view A, std::u16string_view B) {
  // Every value other than clUserLocale selects the system locale.
  const LCID Id = Locale == clUserLocale ? LOCALE_USER_DEFAULT : LOCALE_SYSTEM_DEFAULT;
  const int R = CompareStringW(Id, IgnoreCase ? NORM_IGNORECASE : 0, reinterpret_cast<LPCWSTR>(A.data()),
                               static_cast<int>(A.size()), reinterpret_cast<LPCWSTR>(B.data()),
                               static_cast<int>(B.size()));
  // 0 is a failure (bad arguments); fall back to code-unit order so a sort stays consistent.
  if (R == 0) return A.compare(B);
  // CompareStringW answers 1, 2 or 3 for less, equal and greater; subtracting 2 gives -1, 0 or 1.
  return R - CSTR_EQUAL;
}

std::u16string UpperCaseText(std::u16string_view Text) {
  std::u16string Out(Text);
  if (!Out.empty()) CharUpperBuffW(reinterpret_cast<LPWSTR>(Out.data()), static_cast<DWORD>(Out.size()));
  return Out;
}

std::u16string LowerCaseText(std::u16string_view Text) {
  std::u16string Out(Text);
  if (!Out.empty()) CharLowerBuffW(reinterpret_cast<LPWSTR>(Out.data()), static_cast<DWORD>(Out.size()));
  return Out;
}
