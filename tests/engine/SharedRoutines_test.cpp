/*
 * Checks small helpers the engine shares: the adjusted clock, command line splitting, launch
 * messages and paths, column widths, SQL dates, and the hashing of the settings password. Most are
 * pure functions compared with fixed results. Those that depend on time run inside a
 * TSettingsWorld, whose clock stands at noon.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SettingsTestSupport.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"

namespace {

TEST(SharedRoutines, AdjustedNowAddsTheOffset) {
  TSettingsWorld World;
  // 12:00 plus 90 minutes is 13:30. The tolerance allows for rounding in the floating-point day
  // fraction.
  TZOffSetMins = 90;
  EXPECT_NEAR(GetAdjustedNow(), EncodeDateTime(2024, 6, 15, 13, 30, 0), 1e-9);
  // Twelve hours back from noon is 00:00 of the same day, the earliest moment that still counts as
  // the 15th.
  TZOffSetMins = -720;
  EXPECT_EQ(DayNumberOf(GetAdjustedNow()), EncodeDate(2024, 6, 15));
}

TEST(SharedRoutines, SplitCommandLineAtTheFirstBlankOutsideQuotes) {
  struct TCase {
    const char *Line, *Program, *Params;
  } Cases[] = {
      {"\"C:\\Program Files\\App\\app.exe\" /a /b", "\"C:\\Program Files\\App\\app.exe\"", "/a /b"},
      {"\"C:\\Program Files\\App\\app.exe\"", "\"C:\\Program Files\\App\\app.exe\"", ""},
      {"notepad.exe file.txt", "notepad.exe", "file.txt"},
      {"", "", ""},
      {"a\"b c\"d e", "a\"b c\"d", "e"},
  };
  for (const auto& C : Cases) {
    // Both start as "x", so an output the call leaves untouched fails, above all where an empty
    // text is expected.
    std::string P = "x", Q = "x";
    SplitCommandLine(C.Line, P, Q);
    EXPECT_EQ(P, C.Program) << C.Line;
    EXPECT_EQ(Q, C.Params) << C.Line;
  }
}

TEST(SharedRoutines, LaunchTexts) {
  EXPECT_EQ(LaunchErrorMessage("x.txt", 2), "Unable to launch x.txt: The specified file was not found.");
  EXPECT_EQ(ShellExecuteErrorText(31), "No program is associated to open this file.");
  EXPECT_EQ(ShellExecuteErrorText(12), "Unknown error (12).");
  EXPECT_EQ(QuoteLaunchPath("C:\\Program Files\\App\\app.exe"), "\"C:\\Program Files\\App\\app.exe\"");
  EXPECT_EQ(QuoteLaunchPath("C:\\Tools\\app.exe"), "C:\\Tools\\app.exe");
  // The blank does not bring quotes here, as it does for a file path.
  EXPECT_EQ(QuoteLaunchPath("https://example.org/a b"), "https://example.org/a b");
  EXPECT_EQ(OnlineManualURL("Português (Brasil)"),
            "https://www.trafnix.com/products/trafnix/manual/?lang=Portugu%C3%AAs%20%28Brasil%29");
}

TEST(SharedRoutines, ColumnsShareTheWidth) {
  // (417 - 17) / 4 is 100, and (418 - 17) / 4 is 100.25, cut to 100, so the columns never exceed
  // the width. No columns gives 0 instead of a division by zero.
  EXPECT_EQ(FitColumnWidth(417, 17, 4), 100);
  EXPECT_EQ(FitColumnWidth(418, 17, 4), 100);
  EXPECT_EQ(FitColumnWidth(400, 17, 0), 0);
  EXPECT_EQ(ColumnWidthKey("TabSheet1", "lvApps", 2), "TabSheet1.lvApps.Column-2");
  EXPECT_EQ(FormatSQLDateTime(EncodeDateTime(2024, 1, 31, 23, 59, 5), true), "2024-01-31 23:59:05");
  EXPECT_EQ(FormatSQLDateTime(EncodeDateTime(2024, 1, 31, 23, 59, 5), false), "2024-01-31");
}

TEST(SharedRoutines, TheUserNameIsKnown) {
  const std::string Name = GetCurrentUserName();
  EXPECT_FALSE(Name.empty());
  EXPECT_NE(Name, "Error");
}

}  // namespace

#include "engine/PasswordHash.h"

TEST(PasswordHash, OnlyTheSaltedHashIsKept) {
  const std::string A = HashSettingsPassword("s3cret", 1000);
  const std::string B = HashSettingsPassword("s3cret", 1000);
  // Equal passwords give different texts, so two hashes cannot be compared directly;
  // CheckSettingsPassword has to do it.
  EXPECT_NE(A, B);  // salted
  EXPECT_TRUE(IsPasswordHash(A));
  EXPECT_EQ(A.find("s3cret"), std::string::npos);
  EXPECT_TRUE(CheckSettingsPassword(A, "s3cret"));
  EXPECT_FALSE(CheckSettingsPassword(A, "s3cret "));
  EXPECT_FALSE(CheckSettingsPassword(A, ""));
  // An old clear value is no hash and is compared as it stands.
  EXPECT_FALSE(IsPasswordHash("s3cret"));
  EXPECT_TRUE(CheckSettingsPassword("s3cret", "s3cret"));
  EXPECT_FALSE(CheckSettingsPassword("s3cret", "s3cre"));
  // The shape of a hash is not enough: with a count of 0 it is refused.
  EXPECT_FALSE(IsPasswordHash("$pbkdf2-sha256$0$AAAA$AAAA"));
}
