#pragma once
// Binding a function of a library loaded at run time to a typed pointer.
#include <windows.h>

#include "platform/win32/OSError.h"

// Sets Function from Module's export Name unless it is bound already (an earlier library wins);
// a missing module or name leaves it empty.
template <typename F>
void BindProc(HMODULE Module, const char* Name, F& Function) {
  if (Module && !Function) Function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Module, Name)));
}

// Name of the system library Library, which is loaded on the first call and then kept: what only
// some features need costs nothing at start. Raises the system's error when either is missing.
template <typename F>
F SystemProc(const wchar_t* Library, const char* Name) {
  HMODULE Module = GetModuleHandleW(Library);
  if (!Module) Module = LoadLibraryExW(Library, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  F Function = nullptr;
  BindProc(Module, Name, Function);
  if (!Function) RaiseLastOSError();
  return Function;
}
