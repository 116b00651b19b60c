// The portable collation tests run here too, through CompareStringW and CharUpperBuffW; this adds
// what only the Windows locale does.
#include <gtest/gtest.h>

#include "../SQLiteTestDB.h"

TEST(SQLiteCollationWin32, LocaleOrdersLettersAcrossCase) {
  TPlainDB DB(":memory:");
  // Code units put 'B' before 'a'; the locale does not.
  for (const char* Collation : {"USER", "SYSTEM"})
    EXPECT_EQ(Scalar(DB, std::string("SELECT 'a' < 'B' COLLATE ") + Collation), "1") << Collation;
  EXPECT_EQ(Scalar(DB, "SELECT uupper('ǆ ﬀ')").size(), std::string("ǆ ﬀ").size());  // one unit for one unit
}
