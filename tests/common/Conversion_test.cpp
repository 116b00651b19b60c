/*
 * Checks the texts made for volumes, rates, bits and durations against a table of exact results. A
 * row names the function, the value, the expected text and the settings; Formatted calls the
 * function and supplies English formats where the row gives none. Smaller tests cover an unknown
 * rate kind, settings out of range, and the helpers for precision and digit grouping.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "common/Conversion.h"
#include "common/Exceptions.h"

// Designated initialisers name only the settings a case changes.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

const auto English = std::make_shared<const TLocaleFormats>();
// The separators are the reverse of the English ones, so a mix-up shows at once: 5.000,00 against
// 5,000.00.
const auto German = [] {
  TLocaleFormats F;
  F.ThousandSeparator = ".";
  F.DecimalSeparator = ",";
  return std::make_shared<const TLocaleFormats>(F);
}();

enum TCall { cVolume, cRateBytes, cRateBits, cBits, cDuration };

// The settings come last, so a row that needs only defaults ends in {}.
struct TCase {
  TCall Call;
  uint64_t Value;
  const char* Expected;
  TUnitFormat U;
};

std::string Formatted(const TCase& C) {
  TUnitFormat U = C.U;
  // A row's {} leaves Formats null, so the default is filled in on a copy here.
  if (!U.Formats) U.Formats = English;
  switch (C.Call) {
    case cVolume: return FormatVolume(U, C.Value);
    case cRateBytes: return FormatRate(U, 0, C.Value);
    case cRateBits: return FormatRate(U, 1, C.Value);
    case cBits: return FormatBits(U, C.Value);
    // Durations are 32-bit; the table's largest, 4294967295, just fits the cast.
    case cDuration: return FormatDuration(U, static_cast<uint32_t>(C.Value));
  }
  return {};
}

// As a volume with base 1000 this is 18,446,744 TB: TB is the largest unit, so the number grows
// instead.
constexpr uint64_t Max64 = std::numeric_limits<uint64_t>::max();

}  // namespace

// Some rows sit at the limits. A rate of 2^62 bytes times 8 would be 2^65, so it is held at the
// 64-bit maximum, which reads 18,446,744,073.7 Gbit/s. The longest duration is 1193046 hours and
// 1695 seconds, shown as 28 min with the 15 seconds dropped.
TEST(Conversion, FormatsVolumesRatesBitsAndDurations) {
  // By default the unit changes at 1000 while the divisor is 1024: 1000 / 1024 = 0.977 gives 0.98
  // KB, and 1536000 / 1048576 = 1.4648 gives 1.46 MB. Decimals shrink as the number grows, so
  // 12.345 becomes 12.3 and 123.456 becomes 123. The unit is chosen before rounding, which is why
  // 999999 shows as 1,000 KB and not as 1.00 MB.
  const TCase Cases[] = {
      // Automatic volume unit: steps at powers of 1000, divides by the kilo base.
      {cVolume, 0, "0 bytes", {}},
      {cVolume, 999, "999 bytes", {}},
      {cVolume, 1000, "0.98 KB", {}},
      {cVolume, 1152, "1.13 KB", {}},  // exactly 1.125: ties round away from zero
      {cVolume, 1536000, "1.46 MB", {}},
      {cVolume, 12345, "12.3 KB", {.VolumeMult = 1}},
      {cVolume, 123456, "123 KB", {.VolumeMult = 1}},
      {cVolume, 999999, "1,000 KB", {.VolumeMult = 1}},
      {cVolume, 1000000000000, "1.00 TB", {.VolumeMult = 1}},
      {cVolume, Max64, "18,446,744 TB", {.VolumeMult = 1}},
      {cVolume, 1536000, "1.465 MB", {.NumberOfDecimals = 3}},
      // Fixed volume units always show two decimals.
      {cVolume, 5000000, "5,000.00 KB", {.VolumeUnit = 3, .VolumeMult = 1}},
      {cVolume, 5000000, "5000.00 KB", {.VolumeUnit = 3, .VolumeMult = 1, .UseThousandSeparator = false}},
      {cVolume, 5000000, "5.000,00 KB", {.VolumeUnit = 3, .VolumeMult = 1, .Formats = German}},
      {cVolume, 1048576, "1.00 MB", {.VolumeUnit = 2}},
      {cVolume, 1500000000, "1.50 GB", {.VolumeUnit = 1, .VolumeMult = 1}},
      {cVolume, 2000000000000, "2.00 TB", {.VolumeUnit = 5, .VolumeMult = 1}},
      {cVolume, 1234567, "1,234,567 bytes", {.VolumeUnit = 4}},
      {cVolume, 1234567, "1234567 bytes", {.VolumeUnit = 4, .UseThousandSeparator = false}},
      {cVolume, 1234567, "1.234.567 bytes", {.VolumeUnit = 4, .Formats = German}},
      // Rates divide by 1024 whatever the volume base.
      {cRateBytes, 1000, "0.98 KB/s", {.VolumeMult = 1}},
      {cRateBytes, 999, "999 bytes/s", {}},
      {cRateBytes, 2048, "2.00 KB/s", {.RateUnit = 1}},
      {cRateBytes, 2048, "0.00 MB/s", {.RateUnit = 2}},
      {cRateBytes, 5ull << 30, "5.00 GB/s", {.RateUnit = 3}},
      {cRateBytes, 500ull << 30, "500 GB/s", {.RateUnit = 3}},
      {cRateBits, 1000, "8.00 kbit/s", {}},
      {cRateBits, 1ull << 62, "18,446,744,073.7 Gbit/s", {.RateUnit = 3, .NumberOfDecimals = 1}},  // x 8 saturates
      // Bits use 1000 and stop at Gbit.
      {cBits, 999, "999 bit", {}},
      {cBits, 1500, "1.50 kbit", {}},
      {cBits, 2500000000, "2.50 Gbit", {}},
      {cBits, 5000000000000, "5,000 Gbit", {}},
      {cBits, 1500000, "1.50 Mbit", {.RateUnit = 2}},
      {cBits, 1500000, "1,500 kbit", {.RateUnit = 1}},
      // Durations hide the seconds once hours show.
      {cDuration, 0, "None", {}},
      {cDuration, 59, "59 s", {}},
      {cDuration, 60, "1 min", {}},
      {cDuration, 61, "1 min 1 s", {}},
      {cDuration, 3600, "1 h", {}},
      {cDuration, 3601, "1 h", {}},
      {cDuration, 3661, "1 h 1 min", {}},
      {cDuration, 7325, "2 h 2 min", {}},
      {cDuration, 4294967295, "1193046 h 28 min", {}},
      // Raw numbers: plain digits, no unit, no "/s", whatever the units say.
      {cRateBytes, 1536, "1536", {.RawNumbers = true}},
      {cRateBits, 1536, "12288", {.RawNumbers = true}},
      {cVolume, 1536000, "1536000", {.VolumeUnit = 3, .RawNumbers = true}},
      {cBits, 1234567, "1234567", {.RawNumbers = true}},
      {cDuration, 3661, "3661", {.RawNumbers = true}},
      {cDuration, 0, "0", {.RawNumbers = true}},
  };
  // The rows share one line of code, so the message names the call and value that failed.
  for (const auto& C : Cases) EXPECT_EQ(Formatted(C), C.Expected) << "call " << C.Call << ", value " << C.Value;
}

TEST(Conversion, RateOfAnUnknownUnitIsEmpty) {
  // Kind 2 is neither bytes (0) nor bits (1); the answer is an empty text, not an assertion.
  EXPECT_EQ(FormatRate(TUnitFormat{.Formats = English}, 2, 1000), "");
}

// Each row is one step past the last valid setting, and the reported line ties it to its own
// check.
TEST(Conversion, ValuesNoWindowProducesFailAnAssertion) {
  struct {
    TCall Call;
    TUnitFormat U;
    int Line;
  } Cases[] = {
      {cVolume, {.VolumeMult = 2}, 56},
      {cVolume, {.VolumeUnit = 6}, 179},
      {cRateBytes, {.RateUnit = 4}, 155},
      {cBits, {.RateUnit = 4}, 206},
  };
  for (const auto& C : Cases) {
    try {
      Formatted({C.Call, 5000, "", C.U});
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << "line " << C.Line;
    } catch (const EAssertionFailed& E) {
      EXPECT_EQ(E.Unit(), "Conversion");
      EXPECT_EQ(E.Line(), C.Line);
    }
  }
  // The two valid bases, next to the value 2 refused above.
  EXPECT_EQ(GetKiloBase(0), 1024u);
  EXPECT_EQ(GetKiloBase(1), 1000u);
}

TEST(Conversion, PrecisionFormatAndThousandSeparators) {
  const TUnitFormat U{.Formats = English};
  // The limits belong to the upper range: exactly 10 already has one decimal, and exactly 100 has
  // none.
  EXPECT_EQ(GetPrecisionFormat(U, 9.99), "%.2n %s");
  EXPECT_EQ(GetPrecisionFormat(U, 10), "%.1n %s");
  EXPECT_EQ(GetPrecisionFormat(U, 100), "%.0n %s");
  // A given number of decimals overrides the size rule, and without thousand separators the format
  // uses f in place of n.
  EXPECT_EQ(GetPrecisionFormat({.UseThousandSeparator = false, .NumberOfDecimals = 3}, 5), "%.3f %s");
  // Grouping starts at the fourth digit; three digits and the empty text stay as they are.
  for (const auto& [In, Out] : {std::pair{"1234567", "1,234,567"}, {"123", "123"}, {"1234", "1,234"}, {"", ""}})
    EXPECT_EQ(InsertThousandSeparators(U, In), Out);
  EXPECT_EQ(InsertThousandSeparators({.UseThousandSeparator = false}, "1234567"), "1234567");
}
