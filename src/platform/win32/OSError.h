#pragma once
// Raising the last Win32 error as EOSError with the system's text.
#include <cstdint>
#include <string>

std::string SysErrorMessage(uint32_t ErrorCode);
[[noreturn]] void RaiseLastOSError();
