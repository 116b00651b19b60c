/*
 * Fills a TUnitFormat from the settings and locale as they stand at the call; only RawNumbers is
 * the caller's.
 */
#include "engine/UnitFormat.h"

#include "engine/Settings.h"

TUnitFormat CurrentUnitFormat(bool RawNumbers) {
  TUnitFormat U;
  U.VolumeUnit = VolumeUnit;
  U.VolumeMult = VolumeMult;
  U.RateUnit = RateUnit;
  U.UseThousandSeparator = UseThousandSeparator;
  U.NumberOfDecimals = NumberOfDecimals;
  U.RawNumbers = RawNumbers;
  U.Formats = Locale().Formats();
  return U;
}
