// The tray icon's identity from the program's folder.
#include <gtest/gtest.h>

#include "shell/TrayIconGuid.h"

namespace {

// The file name is cut off and the folder upper-cased before hashing, so a renamed copy in the
// same folder keeps the identity.
TEST(TrayIconGuid, OneFolderOneIdentityWhateverTheFileNameOrLetterCase) {
  const auto G = TrayIconGuidFor("C:\\Program Files\\Trafnix\\trafnix.exe");
  // MD5 of "C:\PROGRAM FILES\TRAFNIX", in memory order.
  const std::array<uint8_t, 16> Expected = {0xcb, 0x04, 0x64, 0x63, 0xd7, 0x7e, 0xae, 0xaf,
                                            0x6f, 0xbd, 0x1f, 0x7b, 0x2c, 0x94, 0x47, 0x8f};
  EXPECT_EQ(G, Expected);
  EXPECT_EQ(TrayIconGuidFor("C:\\Program Files\\Trafnix\\other copy.exe"), G);
  EXPECT_EQ(TrayIconGuidFor("c:\\PROGRAM FILES\\trafnix\\TRAFNIX.EXE"), G);
  EXPECT_NE(TrayIconGuidFor("C:\\Program Files\\Trafnix2\\trafnix.exe"), G);

  // Every backslash at the end of the folder goes, the doubled one included. A drive root becomes
  // "C:", and a bare file name has an empty folder.
  EXPECT_EQ(ProgramFolderOf("C:\\Tools\\\\trafnix.exe"), "C:\\Tools");
  EXPECT_EQ(ProgramFolderOf("C:\\trafnix.exe"), "C:");
  EXPECT_EQ(ProgramFolderOf("trafnix.exe"), "");
}

}  // namespace
