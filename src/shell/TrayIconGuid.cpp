/*
 * Derives a stable 16-byte identifier from the program's folder, by cutting off the file name,
 * upper-casing the rest and hashing it. Nothing is stored: the same folder text gives the same
 * bytes at each start, and moving the program changes them.
 */
#include "shell/TrayIconGuid.h"

#include <cstring>

#include "common/Crypto.h"
#include "common/Exceptions.h"
#include "common/Utf.h"
#include "platform/Collation.h"

std::string ProgramFolderOf(const std::string& ProgramPath) {
  const size_t Slash = ProgramPath.find_last_of("\\/");
  if (Slash == std::string::npos) return {};
  // "C:\App\x.exe" gives "C:\App", and "C:\x.exe" gives "C:"; doubled separators before the file
  // name are dropped too.
  std::string Folder = ProgramPath.substr(0, Slash);
  while (!Folder.empty() && (Folder.back() == '\\' || Folder.back() == '/')) Folder.pop_back();
  return Folder;
}

std::array<uint8_t, 16> TrayIconGuidFor(const std::string& ProgramPath) {
  // Upper-casing makes paths that differ only in letter case yield the same identifier.
  const std::string Folder = Utf16ToUtf8(UpperCaseText(Utf8ToUtf16(ProgramFolderOf(ProgramPath))));
  InitCrypto();
  const std::string Digest = HashBytes(haMD5, Folder);
  // The copy below reads 16 bytes, so a shorter digest must not get that far.
  TFX_ASSERT(Digest.size() == 16);
  std::array<uint8_t, 16> Guid{};
  std::memcpy(Guid.data(), Digest.data(), Guid.size());
  return Guid;
}
