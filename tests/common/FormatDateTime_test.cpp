/*
 * Runs one table of picture strings against two fixed local times, with the locale settings left
 * as constructed.
 */
#include <gtest/gtest.h>

#include "common/FormatDateTime.h"

TEST(FormatDateTimePicture, WindowsPictures) {
  TLocaleFormats F;
  // Morning has one-digit fields, so M and MM differ. Evening's hour 0 prints as 12 with hh and 00
  // with HH.
  const TLocalTime Morning{2026, 3, 7, 9, 5, 4}, Evening{2026, 12, 21, 0, 30, 59};
  const struct {
    const char* Picture;
    TLocalTime T;
    const char* Expected;
  } Cases[] = {
      {"M/d/yyyy", Morning, "3/7/2026"},
      {"dd.MM.yy", Morning, "07.03.26"},
      {"h:mm:ss tt", Morning, "9:05:04 AM"},
      {"hh:mm t", Evening, "12:30 A"},
      {"HH:mm:ss", Evening, "00:30:59"},
      {"ddd, d MMM yyyy", Evening, "Mon, 21 Dec 2026"},
      {"dddd 'de' MMMM", Morning, "Saturday de March"},
      {"yyyy-MM-dd'T'HH", Morning, "2026-03-07T09"},
  };
  for (const auto& C : Cases) EXPECT_EQ(FormatDateTimePicture(C.Picture, C.T, F), C.Expected) << C.Picture;
}
