#pragma once
// A whole file read into memory.
#include <string>

// FileName is UTF-8. Raises "Cannot open file "<name>"" or "Cannot read file "<name>"".
std::string ReadFileBytes(const std::string& FileName);
