#pragma once
// The LAN exclusion ranges as text and the checks of the range editor: one range a line, the low
// address, "-" and the high address. Reading also takes single addresses and IPv4 networks given
// with a prefix length or a dotted mask.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/IgnoreRanges.h"

// Every range as "low-high", each line ended by CR LF.
std::string IPRangesToText(const TIPAddrPairListEx& Ranges);

enum TRangeLine : uint8_t {
  rlEmpty,     // nothing of an address on the line: counted neither way
  rlRange,     // Range holds a usable range
  rlUnusable,  // not a range the list can take
};
// Keeps only the characters of addresses ("-", ".", "/", ":", digits, hexadecimal letters), then reads
// the rest. Raises EConvertError when a side of a range holds neither "." nor ":".
TRangeLine ParseIPRangeLine(std::string_view Line, TIPAddrPair& Range);

struct TIPRangeImport {
  unsigned Imported = 0, Skipped = 0;
  // Lines (numbered from 1) that held no usable range; ranges already listed are skipped but not named.
  std::vector<std::pair<size_t, std::string>> Unusable;
  // Set when a line stopped the reading: its number and the reason. What came before it stays imported.
  size_t StopLine = 0;
  std::string StopError;
};
// Appends each usable range of Text that Ranges does not hold yet, in line order.
TIPRangeImport ImportIPRangeText(std::string_view Text, TIPAddrPairListEx& Ranges);
// A file's bytes as UTF-8: a byte-order mark (UTF-8, UTF-16) selects the encoding, else the ANSI
// code page.
std::string DecodeRangeFile(std::string_view Bytes);
// What the user is told after an import: the counts, then the first unusable lines.
std::string ImportReport(const TIPRangeImport& Result);

enum TRangeEditCheck : uint8_t { recOk, recFromEmpty, recToEmpty, recReversed };
// The editor's OK: both ends filled in (an all-zero address is empty) and the low end not above the high one.
TRangeEditCheck CheckEditedRange(const TIPAddr& From, const TIPAddr& To);
