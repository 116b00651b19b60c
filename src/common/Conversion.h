#pragma once
// Volume, rate and duration texts, the same in every window, tray hint, report and mail. The unit
// words go through the translation table at every use.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Locale.h"

// What the formatters read: the unit settings, the raw-numbers choice and the separators. A caller
// fills one from the settings on its own thread (engine/UnitFormat.h does) and hands it to a
// worker, so a thread never reads settings the GUI thread is writing, and an export's raw numbers
// never leak into another thread's texts.
struct TUnitFormat {
  uint8_t VolumeUnit = 0;  // 0 automatic, 1 GB, 2 MB, 3 KB, 4 bytes, 5 TB
  uint8_t VolumeMult = 0;  // kilo base of volumes: 0 is 1024, 1 is 1000
  uint8_t RateUnit = 0;    // 0 automatic, 1 kilo, 2 mega, 3 giga
  bool UseThousandSeparator = true;
  int32_t NumberOfDecimals = 0;  // 0 chooses by the size of the value
  // Plain integers only: byte counts, bits and seconds, without units or separators.
  bool RawNumbers = false;
  // Separators to use; none means the user's locale at the time of each call.
  std::shared_ptr<const TLocaleFormats> Formats;
};

uint64_t GetKiloBase(uint8_t VolumeMult);

std::string FormatVolume(const TUnitFormat& U, uint64_t Bytes, bool IsRate = false);
std::string FormatBits(const TUnitFormat& U, uint64_t Bits);
// Unit 0 writes bytes per second, 1 bits per second; any other value gives an empty text.
std::string FormatRate(const TUnitFormat& U, uint8_t Unit, uint64_t BytesPerSecond);
std::string FormatDuration(const TUnitFormat& U, uint32_t Seconds);

std::string InsertThousandSeparators(const TUnitFormat& U, std::string_view Digits);
char GetNumberFormatChar(const TUnitFormat& U);
std::string GetPrecisionFormat(const TUnitFormat& U, double X);
