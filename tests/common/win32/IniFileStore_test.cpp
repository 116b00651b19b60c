#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../TempFolder.h"
#include "common/IniFileStore.h"

// A file the program creates starts with the UTF-16 byte-order mark, so that the system keeps
// characters outside the ANSI code page.
TEST(IniFileStoreWin32, ANewFileIsUnicode) {
  TTempFolder Dir;
  const std::string Path = Dir.File("new.ini");
  TIniFile Ini(Path);
  Ini.WriteString("Main", "Name", "\xE4\xB8\xAD\xE6\x96\x87 \xC5\x81\xC3\xB3" "d\xC5\xBA");
  Ini.UpdateFile();
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  ASSERT_GE(S.str().size(), 2u);
  EXPECT_EQ(S.str().substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(TIniFile(Path).ReadString("Main", "Name", ""), "\xE4\xB8\xAD\xE6\x96\x87 \xC5\x81\xC3\xB3" "d\xC5\xBA");
}
