/*
 * Checks the base layer that other code builds on: the linked SQLite library and its build
 * options, the HashLittle function, conversion between UTF-8 and UTF-16, and the assertion
 * exception. The tests share no state. The expected hashes and code units are literal values, so a
 * change in the algorithms shows up here.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "common/Exceptions.h"
#include "common/Lookup3.h"
#include "common/Utf.h"

TEST(Sqlite, EveryLaneRunsThePinnedVersion) {
  sqlite3* Db = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &Db), SQLITE_OK);
  sqlite3_stmt* St = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(Db, "select sqlite_version()", -1, &St, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(St), SQLITE_ROW);
  // The text belongs to the statement and is gone after sqlite3_finalize, so it is copied first.
  const std::string Version = reinterpret_cast<const char*>(sqlite3_column_text(St, 0));
  sqlite3_finalize(St);
  sqlite3_close(Db);
  std::printf("sqlite_version() = %s\n", Version.c_str());
  EXPECT_EQ(Version, TRAFNIX_SQLITE_VERSION);
  // A value of 1 means SQLite was built in serialized threading mode.
  EXPECT_EQ(sqlite3_threadsafe(), 1);
  EXPECT_TRUE(sqlite3_compileoption_used("DQS=0"));
  EXPECT_TRUE(sqlite3_compileoption_used("OMIT_LOAD_EXTENSION"));
}

TEST(Lookup3, ProgramVariantOfHashLittle) {
  // The letters ABC as little-endian UTF-16 units, six bytes in all.
  const unsigned char Abc[] = {0x41, 0, 0x42, 0, 0x43, 0};
  EXPECT_EQ(HashLittle(Abc, sizeof Abc, 0), 0xD8CA7FC3u);
  // No bytes: the start value unchanged.
  EXPECT_EQ(HashLittle("", 0, 0), 0xDEADBEEFu);
  // Exactly one block, and a block plus a tail, take different paths through the loop.
  const std::string Twelve = "0123456789ab", Thirteen = "0123456789abc";
  EXPECT_NE(HashLittle(Twelve.data(), 12, 0), HashLittle(Thirteen.data(), 13, 0));
  EXPECT_NE(HashLittle(Twelve.data(), 12, 0), HashLittle(Twelve.data(), 12, 1));
}

TEST(Utf, RoundTripsEveryPlaneAndReplacesBrokenInput) {
  const std::string Text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a, e-acute, euro, emoji
  const std::u16string U = Utf8ToUtf16(Text);
  // The emoji is U+1F600. Less 0x10000 that leaves 0xF600, whose upper ten bits give 0xD83D and
  // lower ten 0xDE00.
  EXPECT_EQ(U, (std::u16string{u'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_EQ(Utf16ToUtf8(U), Text);

  // A broken sequence becomes one replacement character however many bytes it has. The split
  // literal keeps the b from being read as part of the hex escape.
  struct { std::string In; std::u16string Out; } Broken[] = {
      {"\xC3", u"\uFFFD"},              // truncated sequence
      {"\xC0\xAF", u"\uFFFD"},          // overlong
      {"\xED\xA0\x80", u"\uFFFD"},      // encoded surrogate
      {"\xFF" "b", u"\uFFFD" "b"},      // invalid lead byte
  };
  for (const auto& B : Broken) EXPECT_EQ(Utf8ToUtf16(B.In), B.Out) << B.In;
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xD800, u'x'}), "\xEF\xBF\xBDx");  // lone surrogate
}

TEST(Assertion, NamesUnitAndLine) {
  try {
    Assert(false, "shared", 1290);
    // Without this the test would pass if Assert simply returned.
    FAIL();
  } catch (const EAssertionFailed& E) {
    EXPECT_EQ(E.Unit(), "shared");
    EXPECT_EQ(E.Line(), 1290);
    EXPECT_STREQ(E.what(), "Assertion failed (shared, line 1290)");
  }
  try {
    TFX_ASSERT(1 == 2);
    FAIL();
  } catch (const EAssertionFailed& E) {
    // The macro reports the bare file name, without its folder.
    EXPECT_EQ(E.Unit(), "Foundation_test.cpp");
  }
}
