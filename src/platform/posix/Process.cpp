/*
 * Resolves the /proc/self/exe link, and gives an empty path when that fails.
 */
#include <unistd.h>

#include "platform/Process.h"

std::string ProgramPath() {
  char Buf[4096];
  const ssize_t N = readlink("/proc/self/exe", Buf, sizeof Buf);
  return N > 0 ? std::string(Buf, static_cast<size_t>(N)) : std::string();
}
