#pragma once
// Binding a function of a library loaded at run time to a typed pointer.
#include <windows.h>

// Sets Function from Module's export Name unless it is bound already (an earlier library wins);
// a missing module or name leaves it empty.
template <typename F>
void BindProc(HMODULE Module, const char* Name, F& Function) {
  if (Module && !Function) Function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Module, Name)));
}
