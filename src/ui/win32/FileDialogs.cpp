#include "ui/win32/FileDialogs.h"

#include <commdlg.h>

#include <algorithm>

#include "common/win32/Wide.h"

namespace {
// "Description|Pattern|..." as the dialogs take it: each part ended by a zero, two zeros at the end.
std::wstring DialogFilter(const std::string& Filter) {
  std::wstring F = ToWide(Filter);
  for (wchar_t& C : F)
    if (C == L'|') C = L'\0';
  F.append(2, L'\0');
  return F;
}
}  // namespace

bool PromptForSaveFile(HWND Owner, const std::string& Filter, const std::string& DefaultExt, std::string& FileName) {
  const std::wstring F = DialogFilter(Filter);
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
  O.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&O)) return false;
  Name.resize(Name.find(L'\0'));
  FileName = FromWide(Name);
  return true;
}

bool PromptForOpenFile(HWND Owner, const std::string& Filter, std::string& FileName) {
  const std::wstring F = DialogFilter(Filter);
  std::wstring Name(MAX_PATH * 4, L'\0');
  OPENFILENAMEW O{};
  O.lStructSize = sizeof O;
  O.hwndOwner = Owner;
  O.lpstrFilter = Filter.empty() ? nullptr : F.c_str();
  O.lpstrFile = Name.data();
  O.nMaxFile = static_cast<DWORD>(Name.size());
  O.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_EXPLORER;
  if (!GetOpenFileNameW(&O)) return false;
  FileName = FromWide(Name.c_str());
  return true;
}
