/*
 * Checks that a file TIniFile creates is UTF-16 and reads back, and that its gathered writes give
 * the same bytes as the system's own profile calls.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>

#include "../TempFolder.h"
#include "common/IniFileStore.h"
#include "common/win32/Wide.h"

namespace {
// Binary mode keeps the byte-order mark and line ends as stored; an unreadable file gives an empty
// string.
std::string FileText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}
}  // namespace

// A file the program creates starts with the UTF-16 byte-order mark, so that the system keeps
// characters outside the ANSI code page.
TEST(IniFileStoreWin32, ANewFileIsUnicode) {
  TTempFolder Dir;
  const std::string Path = Dir.File("new.ini");
  TIniFile Ini(Path);
  Ini.WriteString("Main", "Name", "\xE4\xB8\xAD\xE6\x96\x87 \xC5\x81\xC3\xB3" "d\xC5\xBA");
  Ini.UpdateFile();
  const std::string Text = FileText(Path);
  ASSERT_GE(Text.size(), 2u);
  EXPECT_EQ(Text.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(TIniFile(Path).ReadString("Main", "Name", ""), "\xE4\xB8\xAD\xE6\x96\x87 \xC5\x81\xC3\xB3" "d\xC5\xBA");
}

// Sections the file lacks are written whole; the file must be the one the system's single writes give.
TEST(IniFileStoreWin32, GatheredSectionsLeaveTheFileAsSingleWritesWould) {
  // Order matters: the system ignores case in names, so new/NAME overwrites New/Name with "again".
  // With the second start text, Main's A goes from 1 to 2 and B is added there, while New and
  // Second are still missing.
  const char* Writes[][3] = {
      {"New", "Name", "\xE4\xB8\xAD\xE6\x96\x87 \xC5\x81\xC3\xB3" "d\xC5\xBA"}, {"New", "Quoted", "\"x\""},
      {"Main", "A", "2"}, {"New", "Spaced", " y "}, {"Second", "Path", "C:\\Program Files\\x"},
      {"New", "Empty", ""}, {"new", "NAME", "again"}, {"Second", "Eq", "a=b=c"}, {"Main", "B", "b"}};
  TTempFolder Dir;
  for (const char* Start : {"", "[Main]\r\nA=1\r\n\r\n[Other]\r\nO=o\r\n"}) {
    SCOPED_TRACE(Start);
    const std::string Single = Dir.File("single.ini"), Batch = Dir.File("batch.ini");
    // The mark is stored low byte first, so the empty start text gives a two-byte file, FF FE.
    std::wstring Wide = L"\xFEFF" + ToWide(Start);
    for (const std::string& P : {Single, Batch})
      std::ofstream(P, std::ios::binary).write(reinterpret_cast<const char*>(Wide.data()), Wide.size() * 2);
    for (const auto& W : Writes)
      ASSERT_TRUE(WritePrivateProfileStringW(ToWide(W[0]).c_str(), ToWide(W[1]).c_str(),
                                             ToWide(ProtectIniValue(W[2])).c_str(), ToWide(Single).c_str()));
    // With all three names null the call flushes the system's cached copy, so that FileText sees
    // the single writes.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, ToWide(Single).c_str());
    TIniFile Ini(Batch);
    for (const auto& W : Writes) Ini.WriteString(W[0], W[1], W[2]);
    Ini.UpdateFile();
    EXPECT_EQ(FileText(Batch), FileText(Single));
  }
}
