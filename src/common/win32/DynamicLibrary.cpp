#include <windows.h>

#include "common/DynamicLibrary.h"
#include "common/win32/Wide.h"

TDynamicLibrary::~TDynamicLibrary() { Close(); }

namespace {

// The folder of a path, without the last backslash; empty when it has none.
std::wstring FolderOf(const std::wstring& Path) {
  const size_t Slash = Path.find_last_of(L"\\/");
  return Slash == std::wstring::npos ? std::wstring() : Path.substr(0, Slash);
}

std::wstring ProgramFolder() {
  std::wstring Path(32768, L'\0');
  const DWORD N = GetModuleFileNameW(nullptr, Path.data(), static_cast<DWORD>(Path.size()));
  Path.resize(N);
  return FolderOf(Path);
}

std::wstring SystemFolder() {
  std::wstring Path(MAX_PATH, L'\0');
  const UINT N = GetSystemDirectoryW(Path.data(), static_cast<UINT>(Path.size()));
  Path.resize(N < Path.size() ? N : 0);
  return Path;
}

}  // namespace

bool TDynamicLibrary::Open(const std::string& FileName) {
  Close();
  // By full path from the program's folder, then the system folder: the standard search would also
  // try the current folder, where anybody's file of that name would run inside this program. The
  // altered search path finds the library's own dependencies beside it.
  for (const std::wstring& Folder : {ProgramFolder(), SystemFolder()}) {
    if (Folder.empty()) continue;
    FHandle = LoadLibraryExW((Folder + L"\\" + ToWide(FileName)).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (FHandle) return true;
  }
  return false;
}

void TDynamicLibrary::Close() noexcept {
  if (FHandle) FreeLibrary(static_cast<HMODULE>(FHandle));
  FHandle = nullptr;
}

void* TDynamicLibrary::Symbol(const char* Name) const {
  return FHandle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(FHandle), Name)) : nullptr;
}
