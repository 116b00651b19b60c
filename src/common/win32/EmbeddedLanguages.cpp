/*
 * Returns a view straight into the resource data of the running program, without copying or
 * freeing it. The length comes from the resource, so no terminating null may be expected.
 */
#include <windows.h>

#include "common/Exceptions.h"
#include "common/Language.h"

// The RCDATA resource "LANGUAGES" of the program file (resources/languages.rc).
std::string_view EmbeddedLanguageFile() {
  HMODULE Module = GetModuleHandleW(nullptr);
  HRSRC Info = FindResourceW(Module, L"LANGUAGES", RT_RCDATA);
  HGLOBAL Data = Info ? LoadResource(Module, Info) : nullptr;
  const void* Bytes = Data ? LockResource(Data) : nullptr;
  if (!Bytes) throw Exception("Resource LANGUAGES not found");
  return std::string_view(static_cast<const char*>(Bytes), SizeofResource(Module, Info));
}
