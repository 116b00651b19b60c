#pragma once
// Small text rules shared by the parsers of settings, translations, addresses and identifiers, and
// by the writers of quoted texts.
#include <string>
#include <string_view>

// The value of a hexadecimal digit, or -1.
inline int HexDigitValue(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Without leading and trailing blanks and control characters (every byte up to the space).
inline std::string_view TrimBlanksAndControls(std::string_view S) {
  while (!S.empty() && static_cast<unsigned char>(S.front()) <= ' ') S.remove_prefix(1);
  while (!S.empty() && static_cast<unsigned char>(S.back()) <= ' ') S.remove_suffix(1);
  return S;
}

// Text between two Quote characters, each Quote inside doubled (SQL strings, CSV fields, quoted paths).
inline std::string QuotedText(std::string_view Text, char Quote) {
  std::string Out(1, Quote);
  for (char C : Text) {
    if (C == Quote) Out += Quote;
    Out += C;
  }
  return Out + Quote;
}
