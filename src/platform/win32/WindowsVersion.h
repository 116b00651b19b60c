#pragma once
// The Windows version as the kernel reports it (not what a manifest makes GetVersionEx say).
#include <cstdint>

struct TWindowsVersion {
  uint32_t Major = 0, Minor = 0, Build = 0;
};

TWindowsVersion GetWindowsVersion();
bool IsWindowsVersionAtLeast(uint32_t Major, uint32_t Minor);
