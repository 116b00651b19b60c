/*
 * Asks the shell for the current documents path, giving an empty string on any failure.
 */
#include "stats/win32/DocumentsFolder.h"

#include <windows.h>
#include <shlobj.h>

#include "common/win32/Wide.h"

std::string DocumentsFolder() {
  wchar_t Path[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, Path) != S_OK) return {};
  return FromWide(Path);
}
