/*
 * Holds the process-wide values and derives the main window's class name from the program path, so
 * that the same path gives the same name whatever its letter case.
 */
#include "engine/Shared.h"

#include <cstdio>

#include "common/Lookup3.h"
#include "common/Utf.h"
#include "platform/Process.h"
#include "platform/TextCase.h"

TByteDelta LastDelta;
std::atomic<bool> FormReady{false};
std::atomic<bool> DialupLoggingAvailable{true};

std::string MainWindowClassNameFor(const std::string& Path) {
  const std::u16string Upper = UpperCaseInvariant(Utf8ToUtf16(Path));
  // Hash the UTF-16LE bytes, whatever the byte order of this machine.
  std::string Bytes;
  Bytes.reserve(Upper.size() * 2);
  for (char16_t C : Upper) {
    // Low byte first: "A" (0x0041) adds 41 and then 00.
    Bytes += static_cast<char>(C & 0xFF);
    Bytes += static_cast<char>(C >> 8);
  }
  // Eight digits and the terminator.
  char Hex[9];
  std::snprintf(Hex, sizeof Hex, "%08X", HashLittle(Bytes.data(), Bytes.size(), 0));
  return std::string("TMainTrafnixForm") + Hex;
}

std::string GetMainWindowClassName() { return MainWindowClassNameFor(ProgramPath()); }
