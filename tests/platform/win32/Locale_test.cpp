/*
 * Reads the real Windows locale and clock, so the expectations are ranges, non-empty texts and one
 * day name asked from Windows itself, not fixed values that would differ between machines.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "common/win32/Wide.h"
#include "platform/Clock.h"
#include "platform/Locale.h"

TEST(LocaleWin32, FormatsComeFromWindows) {
  const auto F = SystemLocale().Formats();
  EXPECT_FALSE(F->DecimalSeparator.empty());
  EXPECT_FALSE(F->ListSeparator.empty());
  EXPECT_FALSE(F->ShortDateFormat.empty());
  EXPECT_GE(F->FirstDayOfWeek, 0);
  EXPECT_LE(F->FirstDayOfWeek, 6);
  // Day names start from Sunday here, from Monday in Windows' numbering.
  wchar_t Sunday[64];
  // The returned length counts the terminating null, so more than 1 means at least one character.
  ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME7, Sunday, 64), 1);
  EXPECT_EQ(F->LongDayNames[0], FromWide(Sunday));
  EXPECT_FALSE(F->LongMonthNames[11].empty());
  EXPECT_FALSE(F->ShortMonthNames[0].empty());
}

TEST(ClockWin32, LocalTimeIsPlausible) {
  const TLocalTime T = SystemClock().LocalNow();
  EXPECT_GE(T.Year, 2024);
  EXPECT_GE(T.Month, 1);
  EXPECT_LE(T.Month, 12);
}
