#pragma once
// The LAN exclusion ranges: remote addresses inside them count as local traffic, not Internet
// traffic. One process-wide list, edited by the range manager and copied into the capture engine
// when the settings are applied.
#include <vector>

#include "common/IPAddr.h"
#include "common/IniFile.h"

class TIPAddrPairListEx : public std::vector<TIPAddrPair> {
public:
  using std::vector<TIPAddrPair>::vector;

  // Some item has exactly these two ends.
  bool Contains(const TIPAddr& Lo, const TIPAddr& Hi) const;
  // Clears the list, then appends Other's items in order.
  void Assign(const TIPAddrPairListEx& Other);

  // Sections IgnoreRange (IPv4, numbers) and IgnoreRangeV6 (text). An IPv4 count below 1 brings
  // back the default private ranges.
  void Load(TCustomIniFile& Store);
  void Save(TCustomIniFile& Store) const;
};

// 10/8, 172.16/12, 192.168/16, 169.254/16 and 224/4, in that order.
const TIPAddrPairListEx& DefaultIgnoreRanges();

extern TIPAddrPairListEx IgnoreRanges;

// Lets the settings store load and save IgnoreRanges.
void RegisterIgnoreRangeSettings();
