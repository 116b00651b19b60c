#include "common/FileBytes.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/Exceptions.h"
#include "common/Stream.h"

std::string ReadFileBytes(const std::string& FileName) {
  // A u8string makes the path constructor read the bytes as UTF-8, not in the platform's narrow
  // encoding.
  const std::filesystem::path Path(std::u8string(FileName.begin(), FileName.end()));
  std::ifstream In(Path, std::ios::binary);
  if (!In) throw Exception("Cannot open file \"" + FileName + "\"");
  std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  if (In.bad()) throw Exception("Cannot read file \"" + FileName + "\"");
  return Bytes;
}

void WriteFileBytesReplacing(const std::string& FileName, std::string_view Bytes) {
  const std::string Temporary = FileName + ".tmp";
  const auto PathOf = [](const std::string& Name) { return std::filesystem::path(std::u8string(Name.begin(), Name.end())); };
  try {
    {
      TFileStream Out(Temporary);
      Out.Write(Bytes);
    }
    std::error_code Code;
    std::filesystem::rename(PathOf(Temporary), PathOf(FileName), Code);
    if (Code) throw Exception("Cannot replace file \"" + FileName + "\". " + Code.message());
  } catch (...) {
    std::error_code Ignored;
    std::filesystem::remove(PathOf(Temporary), Ignored);
    throw;
  }
}
