/*
 * Reads a file to its end in binary mode, so line ends and zero bytes arrive unchanged.
 */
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
