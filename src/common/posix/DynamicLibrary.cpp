/*
 * Wraps one dlopen handle, with all symbols bound at loading so that unresolved functions fail in
 * Open, and releases it on reopening or destruction.
 */
#include <dlfcn.h>

#include "common/DynamicLibrary.h"

TDynamicLibrary::~TDynamicLibrary() { Close(); }

bool TDynamicLibrary::Open(const std::string& FileName) {
  Close();
  FHandle = dlopen(FileName.c_str(), RTLD_NOW | RTLD_LOCAL);
  return FHandle != nullptr;
}

void TDynamicLibrary::Close() noexcept {
  if (FHandle) dlclose(FHandle);
  FHandle = nullptr;
}

void* TDynamicLibrary::Symbol(const char* Name) const { return FHandle ? dlsym(FHandle, Name) : nullptr; }
