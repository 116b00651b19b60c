#pragma once
// A whole file read into memory, or written so that a failure keeps the earlier file.
#include <string>
#include <string_view>

// FileName is UTF-8. Raises "Cannot open file "<name>"" or "Cannot read file "<name>"".
std::string ReadFileBytes(const std::string& FileName);

// Writes Bytes to a new file beside FileName, then puts it in FileName's place: a failed write
// leaves the earlier file as it was. Raises the write's or the replacement's error.
void WriteFileBytesReplacing(const std::string& FileName, std::string_view Bytes);
