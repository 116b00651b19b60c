/*
 * Scales an amount to seconds or bytes by its unit index; an index outside the listed cases fails
 * the assertion.
 */
#include "engine/UnitValue.h"

#include "common/Conversion.h"
#include "common/Exceptions.h"
#include "engine/Settings.h"

uint32_t TUnitValue::ToSeconds() const {
  switch (UnitIndex) {
    case 0: return Value;
    case 1: return Value * 60u;
    case 2: return Value * 3600u;
  }
  Assert(false, "shared", 1290);
  return 0;
}

uint64_t TUnitValue::ToBytes() const {
  const uint64_t B = GetKiloBase(VolumeMult);
  switch (UnitIndex) {
    case 0: return Value * B;
    // B is 64-bit and widens the product: with a base of 1024, 5 MB gives 5 * 1024 * 1024 =
    // 5242880.
    case 1: return Value * B * B;
    case 2: return Value * B * B * B;
    case 3: return Value;
  }
  Assert(false, "shared", 1319);
  return 0;
}
