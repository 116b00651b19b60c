/*
 * Reads a program's description from its version resource, trying the languages the file lists and
 * then US English. The first non-empty text wins; any failure gives an empty string.
 */
#include "stats/AppDescription.h"

#include <windows.h>

#include <cstdio>
#include <vector>

#include "common/win32/Wide.h"

std::string ReadFileDescription(const std::string& ImageName) {
  if (ImageName.empty()) return {};
  const std::wstring Name = ToWide(ImageName);
  DWORD Ignored = 0;
  const DWORD Size = GetFileVersionInfoSizeW(Name.c_str(), &Ignored);
  if (Size == 0) return {};
  std::vector<BYTE> Data(Size);
  if (!GetFileVersionInfoW(Name.c_str(), 0, Size, Data.data())) return {};
  struct TTranslation {
    WORD Language, CodePage;
  };
  TTranslation* List = nullptr;
  UINT Length = 0;
  std::vector<TTranslation> Tried;
  // Length is in bytes, so 8 bytes hold two entries.
  if (VerQueryValueW(Data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&List), &Length))
    Tried.assign(List, List + Length / sizeof(TTranslation));
  Tried.push_back({0x0409, 0x04B0});  // US English, Unicode: what most files carry
  for (const auto& T : Tried) {
    wchar_t Key[64];
    // The fallback entry gives "\StringFileInfo\040904b0\FileDescription".
    swprintf(Key, 64, L"\\StringFileInfo\\%04x%04x\\FileDescription", T.Language, T.CodePage);
    wchar_t* Text = nullptr;
    UINT Chars = 0;
    // Chars includes the terminator, so 1 means an empty text.
    if (VerQueryValueW(Data.data(), Key, reinterpret_cast<void**>(&Text), &Chars) && Text && Chars > 1)
      return FromWide(std::wstring(Text, wcsnlen(Text, Chars)));
  }
  return {};
}
