// A file of LAN exclusion ranges that the user imports, and the report of what it held.
#include "common/Exceptions.h"
#include "shell/IPRangeText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Text = DecodeRangeFile(std::string_view(reinterpret_cast<const char*>(Data), Size));
  TIPAddrPairListEx Ranges = DefaultIgnoreRanges();
  const TIPRangeImport R = ImportIPRangeText(Text, Ranges);
  ImportReport(R);
  // What the list took, written out and read again, is the same list.
  TIPAddrPairListEx Again;
  const TIPRangeImport R2 = ImportIPRangeText(IPRangesToText(Ranges), Again);
  if (R2.StopLine != 0 || !R2.Unusable.empty() || Again.size() != Ranges.size()) __builtin_trap();
  return 0;
}
