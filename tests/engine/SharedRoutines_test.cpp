#include <gtest/gtest.h>

#include <cmath>

#include "SettingsTestSupport.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"

namespace {

class UsageAdjustmentTest : public ::testing::Test {
protected:
  TSettingsWorld World;
  struct TPair {
    uint64_t In, Out;
  };
  TPair Apply(double F, uint64_t In, uint64_t Out, bool Swap = false) {
    UsageAdjustment = F;
    ApplyUsageAdjustment(In, Out, Swap);
    return {In, Out};
  }
  TPair Remove(double F, uint64_t In, uint64_t Out, bool Swap = false) {
    UsageAdjustment = F;
    RemoveUsageAdjustment(In, Out, Swap);
    return {In, Out};
  }
};

TEST_F(UsageAdjustmentTest, ScalesWithHalvesToEvenAndSaturates) {
  const uint64_t Big = (1ull << 53) + 1;  // not exact as a double
  struct TCase {
    double Factor;
    uint64_t Value, Applied, Removed;
  } Cases[] = {
      {1.0, Big, Big, Big},
      {1.0 + 1e-13, UINT64_MAX, UINT64_MAX, UINT64_MAX},  // within the tolerance of 1
      {2.5, 3, 8, 1},                                     // 7.5 -> 8; 1.2 -> 1
      {2.5, 5, 12, 2},                                    // 12.5 -> 12; 2.0
      {0.5, 5, 2, 10},                                    // 2.5 -> 2
      {0.0, 12345, 0, 0},
      {1e-13, 12345, 0, 0},                               // zero within 1e-12
      {2.0, UINT64_MAX, UINT64_MAX, 9223372036854775808ull},
      {1000.0, UINT64_MAX / 2, UINT64_MAX, 9223372036854776ull},
      {-1.0, 7, 0, 0},                                    // never an undefined conversion
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(Apply(C.Factor, C.Value, 0).In, C.Applied) << C.Factor << " " << C.Value;
    EXPECT_EQ(Remove(C.Factor, C.Value, 0).In, C.Removed) << C.Factor << " " << C.Value;
  }
}

TEST_F(UsageAdjustmentTest, SwapsOnlyWhenBothAskForIt) {
  SwapInOut = true;
  EXPECT_EQ(Apply(1.0, 1, 2, true).In, 2u);
  EXPECT_EQ(Apply(1.0, 1, 2, false).In, 1u);
  EXPECT_EQ(Remove(2.0, 10, 20, true).In, 10u);
  SwapInOut = false;
  EXPECT_EQ(Apply(1.0, 1, 2, true).In, 1u);
}

TEST(SharedRoutines, AdjustedNowAddsTheOffset) {
  TSettingsWorld World;
  TZOffSetMins = 90;
  EXPECT_NEAR(GetAdjustedNow(), EncodeDateTime(2024, 6, 15, 13, 30, 0), 1e-9);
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
  EXPECT_EQ(QuoteLaunchPath("https://example.org/a b"), "https://example.org/a b");
  EXPECT_EQ(OnlineManualURL("Português (Brasil)"),
            "https://www.trafnix.com/products/trafnix/manual/?lang=Portugu%C3%AAs%20%28Brasil%29");
}

TEST(SharedRoutines, ColumnsShareTheWidth) {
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
  EXPECT_FALSE(IsPasswordHash("$pbkdf2-sha256$0$AAAA$AAAA"));
}
