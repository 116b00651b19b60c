/*
 * Pins down the text that Format builds from placeholders and typed arguments, the errors it
 * raises, and the signature strings FormatSignature derives from the same syntax. The locale comes
 * in as a parameter, so English and German settings sit side by side without shared state. Number
 * cases compare whole strings, which fixes signs, padding and rounding at once.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "common/Format.h"

namespace {
const TLocaleFormats English;
// The lambda allows single fields to be changed while the object itself stays const.
const TLocaleFormats German = [] {
  TLocaleFormats F;
  F.ThousandSeparator = ".";
  F.DecimalSeparator = ",";
  return F;
}();
}  // namespace

TEST(Format, IntegersAndTexts) {
  EXPECT_EQ(Format(English, "%d|%u|%x", -5, 7u, 255), "-5|7|FF");
  // The two limits need separate signed and unsigned handling: the largest uint64_t would print as
  // -1 if it were squeezed into int64_t.
  EXPECT_EQ(Format(English, "%d", std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(Format(English, "%d", std::numeric_limits<uint64_t>::max()), "18446744073709551615");
  // A precision pads with zeros, a width with blanks, and a minus moves the blanks to the right.
  EXPECT_EQ(Format(English, "%.4d|%5d|%-5d|", 42, 42, 42), "0042|   42|42   |");
  EXPECT_EQ(Format(English, "%s of %s, 100%%", "1", std::string("2")), "1 of 2, 100%");
  // An index also sets where counting goes on: after %0:s the plain %s takes argument 1, which is
  // "b".
  EXPECT_EQ(Format(English, "%1:s %0:s %s", "a", "b"), "b a b");
  // Widths and precisions count characters, not bytes.
  EXPECT_EQ(Format(English, "%.2s|%4s|%-3s|", "\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\xA4", "x"),
            "\xC3\xA4\xC3\xB6|   \xC3\xA4|x  |");
  EXPECT_EQ(Format(English, "%S %D", "up", 3), "up 3");
  EXPECT_EQ(Format(English, "no placeholders"), "no placeholders");
}

TEST(Format, FloatsRoundHalfAwayFromZeroOnTheirDecimalForm) {
  struct {
    const char* Fmt;
    double V;
    const char* Out;
  } Cases[] = {
      {"%.2f", 1.125, "1.13"},  {"%.2f", 1.005, "1.01"},   {"%.2f", 2.675, "2.68"},
      {"%.2f", 0.125, "0.13"},  {"%.0f", 0.5, "1"},        {"%.0f", 2.5, "3"},
      {"%.2f", -1.125, "-1.13"}, {"%.2f", -0.001, "0.00"}, {"%.2f", 0, "0.00"},
      {"%f", 3.14159, "3.14"},  {"%.1f", 9.96, "10.0"},    {"%.2f", 1e20, "100000000000000000000.00"},
      {"%.3f", 0.0004, "0.000"}, {"%.3f", 0.0005, "0.001"},
      {"%.2n", 1234567.891, "1,234,567.89"}, {"%.1n", 999.96, "1,000.0"}, {"%.0n", 999.4, "999"},
      {"%.3e", 1234.5, "1.23E+003"}, {"%e", 1234.5, "1.23450000000000E+003"}, {"%.2e", -0.00012, "-1.2E-004"},
      {"%g", 0.5, "0.5"},       {"%g", 100, "100"},        {"%g", 1e20, "1E20"},
      {"%g", 1.0 / 3, "0.333333333333333"}, {"%g", 0, "0"},
      {"%.2f", std::nan(""), "NAN"}, {"%.2f", -INFINITY, "-INF"}, {"%8.1f", 2.25, "     2.3"},
  };
  // 1.005 is stored in binary as slightly less than 1.005, so rounding the stored value would give
  // 1.00. The expected 1.01 needs rounding on the short decimal form.
  for (const auto& C : Cases) EXPECT_EQ(Format(English, C.Fmt, C.V), C.Out) << C.Fmt << " " << C.V;
  EXPECT_EQ(Format(German, "%.2n|%.1f|%.2e", 1234567.891, 0.25, 1.0), "1.234.567,89|0,3|1,0E+000");
}

TEST(Format, RefusesWhatItCannotFormatSafely) {
  EXPECT_THROW(Format(English, "%d", "x"), EConvertError);
  EXPECT_THROW(Format(English, "%d", 1.5), EConvertError);
  EXPECT_THROW(Format(English, "%s", 5), EConvertError);
  EXPECT_THROW(Format(English, "%f", 5), EConvertError);
  EXPECT_THROW(Format(English, "%s %s", "one"), EConvertError);
  EXPECT_THROW(Format(English, "%2:s", "a", "b"), EConvertError);
  // The integer 1 would suit %d, so "%.d" and "%5000d" are refused for their precision and width,
  // not for the argument type.
  for (const char* Bad : {"%", "100%", "%q", "%.d", "%5000d", "%-", "%1:"})
    EXPECT_THROW(Format(English, Bad, 1), EConvertError) << Bad;
  try {
    Format(English, "%d", "x");
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "Format '%d' invalid or incompatible with argument");
  }
  // Arguments nobody asks for are ignored.
  EXPECT_EQ(Format(English, "%s", "a", 2), "a");
}

TEST(Format, SignatureTellsWhichTextsTakeTheSameArguments) {
  struct {
    const char* Fmt;
    const char* Sig;
  } Cases[] = {
      {"plain", ""},      {"%%", ""},           {"%s", "s"},        {"%d %s", "is"},
      {"%u/%x", "ii"},    {"%.2f %.1n", "ff"},  {"%1:d %0:s", "si"}, {"%1:s", "-s"},
      {"%0:s %0:s", "s"}, {"%0:s %0:d", "!"},   {"100%", "!"},      {"%q", "!"},
  };
  // Letters follow argument order, not placeholder order: "%1:d %0:s" gives "si". A "-" stands for
  // an argument that is skipped, and "!" for a malformed text or one argument used as two types.
  for (const auto& C : Cases) EXPECT_EQ(FormatSignature(C.Fmt), C.Sig) << C.Fmt;
}
