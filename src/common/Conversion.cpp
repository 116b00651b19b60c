/*
 * Writes byte counts, bit counts, rates and durations as text according to the settings in a
 * TUnitFormat. Each formatter first handles raw numbers, then a fixed unit if one is set, and
 * otherwise picks the unit from the size of the value. FormatRate builds on FormatVolume or
 * FormatBits and adds the "per second" suffix. Scaled and counted texts go through TWriter, which
 * applies the separators and translates the unit word.
 */
#include "common/Conversion.h"

#include <limits>

#include "common/Exceptions.h"
#include "common/Format.h"
#include "common/Language.h"

namespace {

// Automatic units step up at every power of 1000, whatever the kilo base.
constexpr uint64_t UnitStep = 1000;
constexpr uint64_t BitDivisor = 1000;

// Returned as a shared pointer so that the separators stay alive while a text is being built.
std::shared_ptr<const TLocaleFormats> FormatsOf(const TUnitFormat& U) {
  return U.Formats ? U.Formats : Locale().Formats();
}

std::string Grouped(const TUnitFormat& U, const TLocaleFormats& F, std::string_view Digits) {
  return U.UseThousandSeparator ? GroupDigits(Digits, F.ThousandSeparator) : std::string(Digits);
}

// Nothing checks for overflow; the largest use here is 1024^4 = 2^40, far inside 64 bits.
uint64_t Power(uint64_t Base, int N) {
  uint64_t P = 1;
  while (N-- > 0) P *= Base;
  return P;
}

// Keeps a reference to the unit format, so it must not outlive it. The separators are fetched
// once, when it is made.
class TWriter {
public:
  explicit TWriter(const TUnitFormat& U) : FU(U), FFormats(FormatsOf(U)) {}

  // Value / Base^N with the word, in the format that fits its size or with two decimals.
  std::string Scaled(uint64_t Value, uint64_t Base, int N, std::string_view Word, bool TwoDecimals) const {
    const double V = static_cast<double>(Value) / static_cast<double>(Power(Base, N));
    // Two decimals are forced for most fixed units, and NumberOfDecimals is then ignored; the
    // other texts follow GetPrecisionFormat.
    const std::string Fmt =
        TwoDecimals ? std::string("%.2") + GetNumberFormatChar(FU) + " %s" : GetPrecisionFormat(FU, V);
    return Format(*FFormats, Fmt, V, Translate(Word));
  }

  std::string Counted(uint64_t Value, std::string_view Word) const {
    // The digits are grouped as text, so a count stays exact and never passes through a double.
    return Format(*FFormats, "%s %s", Grouped(FU, *FFormats, std::to_string(Value)), Translate(Word));
  }

private:
  const TUnitFormat& FU;
  std::shared_ptr<const TLocaleFormats> FFormats;
};

}  // namespace

uint64_t GetKiloBase(uint8_t VolumeMult) {
  switch (VolumeMult) {
    case 0: return 1024;
    case 1: return 1000;
  }
  Assert(false, "Conversion", 56);
  return 0;
}

char GetNumberFormatChar(const TUnitFormat& U) { return U.UseThousandSeparator ? 'n' : 'f'; }

std::string GetPrecisionFormat(const TUnitFormat& U, double X) {
  const char C = GetNumberFormatChar(U);
  // A set number of decimals wins over the size of the value. With 0, 9.5 gets two decimals, 42
  // one and 123 none; the limits are compared before rounding, so 9.999 is still written with two,
  // as 10.00.
  if (U.NumberOfDecimals != 0) return "%." + std::to_string(U.NumberOfDecimals) + C + " %s";
  if (X < 10) return std::string("%.2") + C + " %s";
  if (X < 100) return std::string("%.1") + C + " %s";
  return std::string("%.0") + C + " %s";
}

std::string InsertThousandSeparators(const TUnitFormat& U, std::string_view Digits) {
  return Grouped(U, *FormatsOf(U), Digits);
}

std::string FormatVolume(const TUnitFormat& U, uint64_t Bytes, bool IsRate) {
  if (U.RawNumbers) return std::to_string(Bytes);
  // Rates use 1024 whatever the volume setting says.
  const uint64_t B = IsRate ? 1024 : GetKiloBase(U.VolumeMult);
  const TWriter W(U);
  if (IsRate && U.RateUnit != 0) {
    // RateUnit counts upwards from KB, whereas VolumeUnit starts at GB and goes down, so the two
    // codes must not be mixed.
    switch (U.RateUnit) {
      case 1: return W.Scaled(Bytes, B, 1, TranslatableText("KB"), true);
      case 2: return W.Scaled(Bytes, B, 2, TranslatableText("MB"), true);
      case 3: return W.Scaled(Bytes, B, 3, TranslatableText("GB"), false);
    }
    Assert(false, "Conversion", 155);
  }
  if (IsRate || U.VolumeUnit == 0) {
    // The unit changes at 1000 while the divisor may be 1024, so values just past a step show
    // below one: 1000 bytes are 0.98 KB.
    if (Bytes < UnitStep) return W.Counted(Bytes, TranslatableText("bytes"));
    if (Bytes < Power(UnitStep, 2)) return W.Scaled(Bytes, B, 1, TranslatableText("KB"), false);
    if (Bytes < Power(UnitStep, 3)) return W.Scaled(Bytes, B, 2, TranslatableText("MB"), false);
    if (Bytes < Power(UnitStep, 4)) return W.Scaled(Bytes, B, 3, TranslatableText("GB"), false);
    return W.Scaled(Bytes, B, 4, TranslatableText("TB"), false);
  }
  switch (U.VolumeUnit) {
    case 1: return W.Scaled(Bytes, B, 3, TranslatableText("GB"), true);
    case 2: return W.Scaled(Bytes, B, 2, TranslatableText("MB"), true);
    case 3: return W.Scaled(Bytes, B, 1, TranslatableText("KB"), true);
    case 4: return W.Counted(Bytes, TranslatableText("bytes"));
    case 5: return W.Scaled(Bytes, B, 4, TranslatableText("TB"), true);
  }
  Assert(false, "Conversion", 179);
  return {};
}

std::string FormatBits(const TUnitFormat& U, uint64_t Bits) {
  if (U.RawNumbers) return std::to_string(Bits);
  const TWriter W(U);
  switch (U.RateUnit) {
    case 0: break;
    case 1: return W.Scaled(Bits, BitDivisor, 1, TranslatableText("kbit"), false);
    case 2: return W.Scaled(Bits, BitDivisor, 2, TranslatableText("Mbit"), false);
    case 3: return W.Scaled(Bits, BitDivisor, 3, TranslatableText("Gbit"), false);
    default: Assert(false, "Conversion", 206);
  }
  // Step and divisor are both 1000 here, so 1000 bits are exactly 1.00 kbit. Gbit is the largest
  // unit: 5 * 10^12 bits are written as 5000 Gbit, grouped if separators are on.
  if (Bits < UnitStep) return W.Counted(Bits, TranslatableText("bit"));
  if (Bits < Power(UnitStep, 2)) return W.Scaled(Bits, BitDivisor, 1, TranslatableText("kbit"), false);
  if (Bits < Power(UnitStep, 3)) return W.Scaled(Bits, BitDivisor, 2, TranslatableText("Mbit"), false);
  return W.Scaled(Bits, BitDivisor, 3, TranslatableText("Gbit"), false);
}

std::string FormatRate(const TUnitFormat& U, uint8_t Unit, uint64_t BytesPerSecond) {
  std::string Text;
  if (Unit == 0) {
    Text = FormatVolume(U, BytesPerSecond, true);
  } else if (Unit == 1) {
    // Saturates rather than wraps: no link carries 2^61 bytes a second, but a bad delta might.
    constexpr uint64_t Max = std::numeric_limits<uint64_t>::max();
    Text = FormatBits(U, BytesPerSecond > Max / 8 ? Max : BytesPerSecond * 8);
  } else {
    return {};
  }
  return U.RawNumbers ? Text : Text + Translate("/s");
}

std::string FormatDuration(const TUnitFormat& U, uint32_t Seconds) {
  if (U.RawNumbers) return std::to_string(Seconds);
  if (Seconds == 0) return Translate("None");
  const uint32_t H = Seconds / 3600, M = Seconds % 3600 / 60, S = Seconds % 60;
  const auto F = FormatsOf(U);
  std::string Text;
  if (H > 0) Text += Format(*F, "%d %s ", H, Translate("h"));
  if (M > 0) Text += Format(*F, "%d %s ", M, Translate("min"));
  // Seconds are dropped, not rounded, once there is a full hour: 3725 gives 1 h 2 min, while 125
  // gives 2 min 5 s.
  if (H == 0 && S > 0) Text += Format(*F, "%d %s ", S, Translate("s"));
  // Every part ends in a space and the last one is cut off. Text cannot be empty here, since a
  // non-zero duration yields at least one part.
  Text.pop_back();
  return Text;
}
