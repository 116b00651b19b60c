#include "ui/win32/FileDialogs.h"

#include <commdlg.h>

#include <algorithm>

#include "common/win32/ProcBinding.h"
#include "common/win32/Wide.h"

bool PromptForSaveFile(HWND Owner, const std::string& Filter, const std::string& DefaultExt, std::string& FileName) {
  TFileDialogOptions O;
  O.Save = true;
  O.Filter = Filter;
  O.DefaultExt = DefaultExt;
  return PromptForFile(Owner, O, FileName);
}

bool PromptForFile(HWND Owner, TFileDialogOptions& Options, std::string& FileName) {
  std::wstring F = ToWide(Options.Filter);
  for (wchar_t& C : F)
    if (C == L'|') C = L'\0';
  F.append(2, L'\0');
  std::wstring Ext = ToWide(Options.DefaultExt);
  if (!Ext.empty() && Ext[0] == L'.') Ext.erase(0, 1);
  const std::wstring Title = ToWide(Options.Title), Dir = ToWide(Options.InitialDir);
  std::wstring Name(MAX_PATH * 4, L'\0');
  const std::wstring Initial = ToWide(FileName);
  Initial.copy(Name.data(), std::min(Initial.size(), Name.size() - 1));
  OPENFILENAMEW O{};
  O.lStructSize = sizeof O;
  O.hwndOwner = Owner;
  O.lpstrFilter = F.c_str();
  O.nFilterIndex = static_cast<DWORD>(std::max(Options.FilterIndex, 1));
  O.lpstrFile = Name.data();
  O.nMaxFile = static_cast<DWORD>(Name.size());
  O.lpstrDefExt = Ext.empty() ? nullptr : Ext.c_str();
  O.lpstrTitle = Title.empty() ? nullptr : Title.c_str();
  O.lpstrInitialDir = Dir.empty() ? nullptr : Dir.c_str();
  O.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
            (Options.Save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  using TFileDialog = decltype(&GetOpenFileNameW);
  static const TFileDialog Open = SystemProc<TFileDialog>(L"comdlg32.dll", "GetOpenFileNameW");
  static const TFileDialog Save = SystemProc<TFileDialog>(L"comdlg32.dll", "GetSaveFileNameW");
  if (!(Options.Save ? Save(&O) : Open(&O))) return false;
  Name.resize(Name.find(L'\0'));
  FileName = FromWide(Name);
  Options.FilterIndex = static_cast<int>(O.nFilterIndex);
  return true;
}

bool PromptForOpenFile(HWND Owner, const std::string& Filter, std::string& FileName) {
  TFileDialogOptions O;
  O.Filter = Filter;
  return PromptForFile(Owner, O, FileName);
}
