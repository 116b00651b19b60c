#pragma once
// The unit settings as the formatters take them. Build it on the GUI thread (which owns the
// settings) and hand the copy to a worker that formats later.
#include "common/Conversion.h"

// RawNumbers: plain integers, as an export in the "Byte" unit writes them.
TUnitFormat CurrentUnitFormat(bool RawNumbers = false);
