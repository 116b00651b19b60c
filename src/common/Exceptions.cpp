/*
 * Builds the assertion message from unit and line, and cuts a source path down to what follows its
 * last separator.
 */
#include "common/Exceptions.h"

EAssertionFailed::EAssertionFailed(const std::string& Unit, int Line)
    : Exception("Assertion failed (" + Unit + ", line " + std::to_string(Line) + ")"),
      FUnit(Unit), FLine(Line) {}

const char* AssertUnitName(const char* SourcePath) noexcept {
  const char* Name = SourcePath;
  for (const char* P = SourcePath; *P; ++P)
    if (*P == '/' || *P == '\\') Name = P + 1;
  return Name;
}
