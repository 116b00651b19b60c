#include "ui/win32/FileDialogs.h"

#include <commdlg.h>
#include <ole2.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string_view>

#include "common/win32/ProcBinding.h"
#include "common/win32/Wide.h"
#include "ui/win32/ModalJob.h"

bool PromptForSaveFile(HWND Owner, const std::string& Filter, const std::string& DefaultExt, std::string& FileName) {
  TFileDialogOptions O;
  O.Save = true;
  O.Filter = Filter;
  O.DefaultExt = DefaultExt;
  return PromptForFile(Owner, O, FileName);
}

namespace {

// One dialog, run on a thread of its own: the system builds it (and loads its libraries the first
// time) in well over a frame, and its modal loop would hold the GUI thread all the while. Owning
// every text it points to, it outlives a caller that gave up on it.
struct TDialogCall {
  TDialogCall(HWND Owner, const TFileDialogOptions& Options, const std::string& FileName)
      : Save(Options.Save), Filter(ToWide(Options.Filter)), Ext(ToWide(Options.DefaultExt)),
        Title(ToWide(Options.Title)), Dir(ToWide(Options.InitialDir)), Name(MAX_PATH * 4, L'\0') {
    for (wchar_t& C : Filter)
      if (C == L'|') C = L'\0';
    Filter.append(2, L'\0');
    if (!Ext.empty() && Ext[0] == L'.') Ext.erase(0, 1);
    const std::wstring Initial = ToWide(FileName);
    Initial.copy(Name.data(), std::min(Initial.size(), Name.size() - 1));
    O.lStructSize = sizeof O;
    O.hwndOwner = Owner;
    O.lpstrFilter = Filter.c_str();
    O.nFilterIndex = static_cast<DWORD>(std::max(Options.FilterIndex, 1));
    O.lpstrFile = Name.data();
    O.nMaxFile = static_cast<DWORD>(Name.size());
    O.lpstrDefExt = Ext.empty() ? nullptr : Ext.c_str();
    O.lpstrTitle = Title.empty() ? nullptr : Title.c_str();
    O.lpstrInitialDir = Dir.empty() ? nullptr : Dir.c_str();
    O.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | (Save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  }

  // On the dialog's thread. The dialog disables its owner and enables and activates it again at
  // its end, as it does on the owner's own thread.
  void Run() {
    Thread = GetCurrentThreadId();
    using TFileDialog = decltype(&GetOpenFileNameW);
    static const TFileDialog Open = SystemProc<TFileDialog>(L"comdlg32.dll", "GetOpenFileNameW");
    static const TFileDialog SaveAs = SystemProc<TFileDialog>(L"comdlg32.dll", "GetSaveFileNameW");
    // The shell's parts of the dialog (its folder view, drag and drop) want a single-threaded apartment.
    static const auto Initialize = SystemProc<decltype(&OleInitialize)>(L"ole32.dll", "OleInitialize");
    static const auto Uninitialize = SystemProc<decltype(&OleUninitialize)>(L"ole32.dll", "OleUninitialize");
    const bool Apartment = SUCCEEDED(Initialize(nullptr));
    Chosen = (Save ? SaveAs : Open)(&O) != FALSE;
    if (Apartment) Uninitialize();
  }

  // On the caller's thread when the application ends under the dialog: cancel it, so that its
  // thread ends soon.
  void Close() const { EnumThreadWindows(Thread, CancelDialog, 0); }
  static BOOL CALLBACK CancelDialog(HWND W, LPARAM) {
    wchar_t Class[16] = {};
    GetClassNameW(W, Class, 16);
    if (std::wstring_view(Class) == L"#32770") PostMessageW(W, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
  }

  const bool Save;
  std::wstring Filter, Ext, Title, Dir, Name;
  OPENFILENAMEW O{};
  std::atomic<DWORD> Thread{0};
  bool Chosen = false;
};

}  // namespace

bool PromptForFile(HWND Owner, TFileDialogOptions& Options, std::string& FileName) {
  auto Call = std::make_shared<TDialogCall>(Owner, Options, FileName);
  if (!RunModalJob([Call] { Call->Run(); }, nullptr, [Call] { Call->Close(); }) || !Call->Chosen) return false;
  Call->Name.resize(Call->Name.find(L'\0'));
  FileName = FromWide(Call->Name);
  Options.FilterIndex = static_cast<int>(Call->O.nFilterIndex);
  return true;
}

bool PromptForOpenFile(HWND Owner, const std::string& Filter, std::string& FileName) {
  TFileDialogOptions O;
  O.Filter = Filter;
  return PromptForFile(Owner, O, FileName);
}
