/*
 * Turns the caller's strings into the buffers of the Windows save dialog, runs it and writes the
 * choice back on success alone.
 */
#include "ui/win32/FileDialogs.h"

#include <commdlg.h>

#include <algorithm>

#include "common/win32/Wide.h"

bool PromptForSaveFile(HWND Owner, const std::string& Filter, const std::string& DefaultExt, std::string& FileName,
                       int* FilterIndex) {
  std::wstring F = ToWide(Filter);
  // The dialog wants NUL-separated pairs closed by an extra NUL, so each bar becomes a NUL and two
  // more are appended.
  for (wchar_t& C : F)
    if (C == L'|') C = L'\0';
  F.append(2, L'\0');
  std::wstring Ext = ToWide(DefaultExt);
  // lpstrDefExt takes the extension without its dot: ".txt" becomes "txt".
  if (!Ext.empty() && Ext[0] == L'.') Ext.erase(0, 1);
  std::wstring Name(MAX_PATH * 4, L'\0');
  const std::wstring Initial = ToWide(FileName);
  // Copying at most 1039 of the 1040 characters keeps a terminating NUL in the zero-filled buffer.
  Initial.copy(Name.data(), std::min(Initial.size(), Name.size() - 1));
  OPENFILENAMEW O{};
  O.lStructSize = sizeof O;
  O.hwndOwner = Owner;
  O.lpstrFilter = F.c_str();
  O.lpstrFile = Name.data();
  O.nMaxFile = static_cast<DWORD>(Name.size());
  O.lpstrDefExt = Ext.empty() ? nullptr : Ext.c_str();
  // OFN_NOCHANGEDIR keeps browsing from moving the process's current directory.
  O.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  O.nFilterIndex = FilterIndex && *FilterIndex > 0 ? static_cast<DWORD>(*FilterIndex) : 1;
  if (!GetSaveFileNameW(&O)) return false;
  if (FilterIndex) *FilterIndex = static_cast<int>(O.nFilterIndex);
  Name.resize(Name.find(L'\0'));
  FileName = FromWide(Name);
  return true;
}
