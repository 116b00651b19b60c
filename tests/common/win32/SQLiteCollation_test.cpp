// The collations and case functions through the real Windows calls.
#include <gtest/gtest.h>

#include "../SQLiteTestDB.h"


TEST(SQLiteCollationWin32, LocaleCollationsAndCaseFunctions) {
  TPlainDB DB(":memory:");
  EXPECT_EQ(Scalar(DB, "SELECT uupper('abc äöü ж')"), "ABC ÄÖÜ Ж");
  EXPECT_EQ(Scalar(DB, "SELECT ulower('ÀÉÎ ΣΑΣ')"), "àéî σασ");
  EXPECT_EQ(Scalar(DB, "SELECT 'C:\\Apps\\Tool.EXE' = 'c:\\apps\\tool.exe' COLLATE USERNOCASE"), "1");
  EXPECT_EQ(Scalar(DB, "SELECT 'École' = 'ÉCOLE' COLLATE SYSTEMNOCASE"), "1");
  EXPECT_EQ(Scalar(DB, "SELECT 'Tool' = 'tool' COLLATE USER"), "0");
  // The locale orders letters alphabetically across case, unlike code units ('a' > 'B').
  EXPECT_EQ(Scalar(DB, "SELECT 'a' < 'B' COLLATE USER"), "1");
  EXPECT_EQ(Scalar(DB, "SELECT 'a' < 'B' COLLATE SYSTEM"), "1");
}
