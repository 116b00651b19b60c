/*
 * Holds one run-time library at a time: Open releases the previous one, and Close clears the
 * handle so that a second Close does nothing. Symbols are valid while it stays open.
 */
#include <windows.h>

#include "common/DynamicLibrary.h"
#include "common/win32/Wide.h"

TDynamicLibrary::~TDynamicLibrary() { Close(); }

bool TDynamicLibrary::Open(const std::string& FileName) {
  Close();
  FHandle = LoadLibraryW(ToWide(FileName).c_str());
  return FHandle != nullptr;
}

void TDynamicLibrary::Close() noexcept {
  if (FHandle) FreeLibrary(static_cast<HMODULE>(FHandle));
  FHandle = nullptr;
}

void* TDynamicLibrary::Symbol(const char* Name) const {
  return FHandle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(FHandle), Name)) : nullptr;
}
