#include "ui/win32/FileDialogs.h"

#include <commdlg.h>

#include <algorithm>

#include "common/win32/Wide.h"

namespace {
// The system's open or save dialog; FileName is its initial text and, on OK, the choice.
bool RunFileDialog(bool Save, HWND Owner, const std::string& Filter, const std::string& DefaultExt, DWORD Flags,
                   std::string& FileName) {
  // "Description|Pattern|..." as the dialog wants it: parts ended by NUL, the list by two.
  std::wstring F = ToWide(Filter);
  for (wchar_t& C : F)
    if (C == L'|') C = L'\0';
  F.append(2, L'\0');
  std::wstring Ext = ToWide(DefaultExt);
  if (!Ext.empty() && Ext[0] == L'.') Ext.erase(0, 1);
  std::wstring Name(MAX_PATH * 4, L'\0');
  const std::wstring Initial = ToWide(FileName);
  Initial.copy(Name.data(), std::min(Initial.size(), Name.size() - 1));
  OPENFILENAMEW O{};
  O.lStructSize = sizeof O;
  O.hwndOwner = Owner;
  O.lpstrFilter = F.c_str();
  O.lpstrFile = Name.data();
  O.nMaxFile = static_cast<DWORD>(Name.size());
  O.lpstrDefExt = Ext.empty() ? nullptr : Ext.c_str();
  O.Flags = Flags;
  if (!(Save ? GetSaveFileNameW(&O) : GetOpenFileNameW(&O))) return false;
  Name.resize(Name.find(L'\0'));
  FileName = FromWide(Name);
  return true;
}
}  // namespace

bool PromptForOpenFile(HWND Owner, const std::string& Filter, std::string& FileName) {
  return RunFileDialog(false, Owner, Filter, "",
                       OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER,
                       FileName);
}

bool PromptForSaveFile(HWND Owner, const std::string& Filter, const std::string& DefaultExt, std::string& FileName) {
  return RunFileDialog(true, Owner, Filter, DefaultExt,
                       OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR, FileName);
}
