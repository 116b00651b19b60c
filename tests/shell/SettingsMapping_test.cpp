// The settings window's conversions and enable rules.
#include <gtest/gtest.h>

#include "shell/SettingsMapping.h"

namespace {

// Stored holds the number kept in the settings for each list position, so {0, 5, 1, ...} means
// that position 1 is saved as 5.
struct TListCase {
  const char* Name;
  const TListMap* List;
  std::vector<int> Stored;  // by position
};

TEST(SettingsListMaps, EveryPositionStoresItsValueAndComesBack) {
  const TListCase Cases[] = {
      {"volume unit", &VolumeUnitList, {0, 5, 1, 2, 3, 4}},
      {"tray click", &TrayClickList, {0, 7, 1, 4, 5, 2, 8, 3, 6}},
      {"tray hover", &TrayHoverList, {0, 6, 1, 4, 5, 2, 3}},
      {"tray double-click", &TrayDoubleClickList, {0, 1, 3, 2}},
      {"graph summary", &GraphInfoModeList, {3, 0, 1, 2}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // ASSERT ends the test here on a mismatch, because the loop below indexes by position.
    ASSERT_EQ(C.List->Stored.size(), C.Stored.size());
    for (size_t P = 0; P < C.Stored.size(); ++P) {
      // The fallback -7 occurs in no table, so getting it back would show a position that was not
      // found.
      EXPECT_EQ(C.List->StoredOf(static_cast<int>(P), -7), C.Stored[P]);
      EXPECT_EQ(C.List->PositionOf(C.Stored[P]), static_cast<int>(P));
    }
  }
}

TEST(SettingsListMaps, NamedChoicesStoreTheirValues) {
  EXPECT_EQ(VolumeUnitList.StoredOf(1, 0), 5);  // Terabyte
  EXPECT_EQ(VolumeUnitList.StoredOf(5, 0), 4);  // Byte
  EXPECT_EQ(TrayClickList.StoredOf(1, 0), 7);   // Session traffic
  EXPECT_EQ(TrayClickList.StoredOf(6, 0), 8);   // Usage Report
  EXPECT_EQ(TrayHoverList.StoredOf(6, 0), 3);   // Version
}

TEST(SettingsListMaps, AStoredValueOutsideTheListSelectsNothingAndIsKept) {
  EXPECT_EQ(TrayClickList.PositionOf(9), -1);
  EXPECT_EQ(VolumeUnitList.PositionOf(255), -1);
  // Saved with nothing selected, or with a position the list does not have: the stored value stays.
  EXPECT_EQ(TrayClickList.StoredOf(-1, 9), 9);
  // Positions run from 0 to 6 here, so 7 is the first one past the end and the second argument
  // comes back.
  EXPECT_EQ(TrayHoverList.StoredOf(7, 200), 200);
}

// The rule latches: a change with the window active sets it, a later change without it does not
// clear it, and Disable does.
TEST(ApplyButtonRule, OnlyChangesWhileTheWindowIsActiveEnableIt) {
  TApplyButtonRule R;
  EXPECT_FALSE(R.Enabled());
  R.OptionChanged(false);  // code changed a box while another window was in front
  EXPECT_FALSE(R.Enabled());
  R.OptionChanged(true);
  EXPECT_TRUE(R.Enabled());
  R.OptionChanged(false);  // stays enabled
  EXPECT_TRUE(R.Enabled());
  R.Disable();
  EXPECT_FALSE(R.Enabled());
}

TEST(DependentEnables, EachControlFollowsItsBox) {
  struct TCase {
    TDependentInputs In;
    TDependentEnables Out;
  };
  // Each row sets at most one input, so a wrong link shows up in the row of its input. With no
  // input set, only the last output is on; the fifth input turns it off and the fifth output on.
  const TCase Cases[] = {
      {{}, {false, false, false, false, false, true}},
      {{true, false, false, false, false, false}, {true, false, false, false, false, true}},
      {{false, true, false, false, false, false}, {false, true, false, false, false, true}},
      {{false, false, true, false, false, false}, {false, false, true, false, false, true}},
      {{false, false, false, true, false, false}, {false, false, false, true, false, true}},
      // Ignoring LAN traffic offers the ranges and rules out monitoring the router.
      {{false, false, false, false, true, false}, {false, false, false, false, true, false}},
      // A capture device always offers the ranges, and leaves the router link alone.
      {{false, false, false, false, false, true}, {false, false, false, false, true, true}},
  };
  for (size_t I = 0; I < std::size(Cases); ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(DependentEnables(Cases[I].In), Cases[I].Out);
  }
}

TEST(MonthDayTexts, OrdinalsInEnglishBareNumbersOtherwise) {
  const auto En = MonthDayTexts(true);
  ASSERT_EQ(En.size(), 31u);
  // 11 to 13 take "th" although they end in 1, 2 and 3, while 21 to 23 follow the last digit
  // again.
  const std::pair<int, const char*> Expected[] = {{1, "1st"},   {2, "2nd"},   {3, "3rd"},   {4, "4th"},
                                                  {11, "11th"}, {12, "12th"}, {13, "13th"}, {21, "21st"},
                                                  {22, "22nd"}, {23, "23rd"}, {30, "30th"}, {31, "31st"}};
  for (const auto& [Day, Text] : Expected) EXPECT_EQ(En[Day - 1], Text);
  const auto Other = MonthDayTexts(false);
  ASSERT_EQ(Other.size(), 31u);
  EXPECT_EQ(Other[0], "1");
  EXPECT_EQ(Other[30], "31");
}

TEST(MaxRateFromText, WholeNumbersOnlyElseZero) {
  // Spaces around the number and a sign are accepted, and a negative value passes through.
  // 99999999999 does not fit 32 bits and gives 0, while 2147483647, the largest int32_t, is kept.
  const std::pair<const char*, int32_t> Cases[] = {
      {"150", 150},  {" 42 ", 42}, {"+7", 7},  {"-3", -3},  {"0", 0},          {"", 0},
      {"abc", 0},    {"12kb", 0},  {"1.5", 0}, {"+", 0},    {"99999999999", 0}, {"2147483647", 2147483647},
  };
  for (const auto& [Text, Value] : Cases) EXPECT_EQ(MaxRateFromText(Text), Value) << '"' << Text << '"';
}

TEST(SyncBoxRule, StartsTheExchangeOnceInTheProgramsLife) {
  int Starts = 0;
  // Counts the calls and reports success; the comma returns true whatever the count is.
  auto Running = [&] { return ++Starts, true; };
  TSyncBoxRule R;
  EXPECT_EQ(R.Click(Running), scEnableApply);
  EXPECT_EQ(R.Click(Running), scOnlyBox);
  EXPECT_EQ(Starts, 1);

  // Built with true, the rule treats the exchange as already started, so even the first click
  // starts nothing and Starts stays 1.
  TSyncBoxRule AtStartup(true);
  EXPECT_EQ(AtStartup.Click(Running), scOnlyBox);
  EXPECT_EQ(Starts, 1);

  TSyncBoxRule Failing;
  EXPECT_EQ(Failing.Click([] { return false; }), scStartFailed);
}

}  // namespace
