#include <windows.h>

#include <gtest/gtest.h>

#include "platform/Clock.h"
#include "platform/Locale.h"

TEST(LocaleWin32, FormatsComeFromWindows) {
  const auto F = SystemLocale().Formats();
  EXPECT_FALSE(F->DecimalSeparator.empty());
  EXPECT_FALSE(F->ListSeparator.empty());
  EXPECT_FALSE(F->ShortDateFormat.empty());
  EXPECT_GE(F->FirstDayOfWeek, 0);
  EXPECT_LE(F->FirstDayOfWeek, 6);
}

TEST(ClockWin32, LocalTimeIsPlausible) {
  const TLocalTime T = SystemClock().LocalNow();
  EXPECT_GE(T.Year, 2024);
  EXPECT_GE(T.Month, 1);
  EXPECT_LE(T.Month, 12);
}
