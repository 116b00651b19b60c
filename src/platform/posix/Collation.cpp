#include "platform/Collation.h"

#include "platform/TextCase.h"

// The host has no Windows locale: order by code units, folding case with the invariant mapping.
int CompareTextByLocale(TCollationLocale, bool IgnoreCase, std::u16string_view A, std::u16string_view B) {
  if (!IgnoreCase) return A.compare(B);
  return LowerCaseInvariant(A).compare(LowerCaseInvariant(B));
}

std::u16string UpperCaseText(std::u16string_view Text) { return UpperCaseInvariant(Text); }
std::u16string LowerCaseText(std::u16string_view Text) { return LowerCaseInvariant(Text); }
