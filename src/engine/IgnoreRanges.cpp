/*
 * Keeps the list of address ranges to ignore and moves it between memory and the settings store.
 * IPv4 and IPv6 pairs share one list but are stored in two sections, each with its own count and
 * numbering from 0. Loading replaces the list and falls back to built-in IPv4 ranges; the
 * registered handlers run both directions on the global list.
 */
#include "engine/IgnoreRanges.h"

#include <algorithm>
#include <string>

#include "engine/SettingsKeys.h"

TIPAddrPairListEx IgnoreRanges;

namespace {
const char* const V4Section = "IgnoreRange";
const char* const V6Section = "IgnoreRangeV6";

// The stored form is the address read with its first octet most significant, as a signed number.
int64_t StoredV4(const TIPAddr& A) { return static_cast<int32_t>(ByteSwap32(A.V4Addr)); }
TIPAddr FromStoredV4(int64_t V) { return TIPAddr(ByteSwap32(static_cast<uint32_t>(V))); }

TIPAddrPair V4Range(const char* Lo, const char* Hi) { return TIPAddrPair(StrToIPv4(Lo), StrToIPv4(Hi)); }

std::string Numbered(const char* Prefix, size_t I) { return Prefix + std::to_string(I); }

// A count larger than the section's keys comes from a damaged file; reading that many missing pairs
// would only fill memory with empty ranges.
int64_t ReadCount(TCustomIniFile& Store, const char* Section) {
  TStrings Keys;
  Store.ReadSection(Section, Keys);
  // The key count is a loose upper bound, since each pair takes two keys. A missing Count reads as
  // 0.
  return std::min<int64_t>(Store.ReadInteger(Section, "Count", 0), static_cast<int64_t>(Keys.size()));
}
}  // namespace

// Looks for a pair with exactly these two ends; a range that merely encloses them does not match.
bool TIPAddrPairListEx::Contains(const TIPAddr& Lo, const TIPAddr& Hi) const {
  return std::any_of(begin(), end(), [&](const TIPAddrPair& P) { return P.FLo == Lo && P.FHi == Hi; });
}

void TIPAddrPairListEx::Assign(const TIPAddrPairListEx& Other) {
  // Without this test, assigning the list to itself would clear it before the copy.
  if (&Other == this) return;
  clear();
  insert(end(), Other.begin(), Other.end());
}

const TIPAddrPairListEx& DefaultIgnoreRanges() {
  static const TIPAddrPairListEx Ranges{
      V4Range("10.0.0.0", "10.255.255.255"),     V4Range("172.16.0.0", "172.31.255.255"),
      V4Range("192.168.0.0", "192.168.255.255"), V4Range("169.254.0.0", "169.254.255.255"),
      V4Range("224.0.0.0", "239.255.255.255"),
  };
  return Ranges;
}

void TIPAddrPairListEx::Load(TCustomIniFile& Store) {
  clear();
  const int64_t Count = ReadCount(Store, V4Section);
  // Defaults apply whenever no IPv4 pair is stored, even if IPv6 pairs are.
  if (Count < 1) {
    Assign(DefaultIgnoreRanges());
  } else {
    for (int64_t I = 0; I < Count; ++I) {
      const auto N = static_cast<size_t>(I);
      push_back({FromStoredV4(Store.ReadInteger(V4Section, Numbered("RangeFrom-", N), 0)),
                 FromStoredV4(Store.ReadInteger(V4Section, Numbered("RangeTo-", N), 0))});
    }
  }
  // IPv6 pairs follow the IPv4 ones and have no defaults.
  const int64_t Count6 = ReadCount(Store, V6Section);
  for (int64_t I = 0; I < Count6; ++I) {
    const auto N = static_cast<size_t>(I);
    push_back({StrToIn6Addr(Store.ReadString(V6Section, Numbered("RangeV6From-", N), "")),
               StrToIn6Addr(Store.ReadString(V6Section, Numbered("RangeV6To-", N), ""))});
  }
}

void TIPAddrPairListEx::Save(TCustomIniFile& Store) const {
  size_t N = 0;
  for (const TIPAddrPair& P : *this) {
    // Skipped pairs do not advance N, so numbers stay without gaps in a mixed list, as Load
    // expects.
    if (P.FLo.Ver != atIPv4) continue;
    Store.WriteInteger(V4Section, Numbered("RangeFrom-", N), StoredV4(P.FLo));
    Store.WriteInteger(V4Section, Numbered("RangeTo-", N), StoredV4(P.FHi));
    ++N;
  }
  // Load reads numbers below Count, so this must equal the pairs just written.
  Store.WriteInteger(V4Section, "Count", static_cast<int64_t>(N));
  N = 0;
  for (const TIPAddrPair& P : *this) {
    if (P.FLo.Ver != atIPv6) continue;
    Store.WriteString(V6Section, Numbered("RangeV6From-", N), In6AddrToStr(P.FLo.V6Addr));
    Store.WriteString(V6Section, Numbered("RangeV6To-", N), In6AddrToStr(P.FHi.V6Addr));
    ++N;
  }
  Store.WriteInteger(V6Section, "Count", static_cast<int64_t>(N));
}

void RegisterIgnoreRangeSettings() {
  // One object holds both sections: it loads and saves them together under the first row.
  SetSectionHandler(V4Section, {[](TCustomIniFile& S) { IgnoreRanges.Load(S); },
                                [](TCustomIniFile& S) { IgnoreRanges.Save(S); }});
  SetSectionHandler(V6Section, {nullptr, nullptr});
}
