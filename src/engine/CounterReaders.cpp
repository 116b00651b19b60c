/*
 * Turns rows of the system's interface tables into one pair of in and out totals. Both readers
 * take the same two paths: the interface kind looks up a single row by its identifier, while an
 * aggregate kind fetches the whole table, then filters, adds and counts its rows. The newer table
 * is filtered by type and flags, the older one by type alone after repeated rows have been zeroed.
 * Nothing is kept between calls.
 */
#include "engine/CounterReaders.h"

#include <algorithm>

#include "common/Exceptions.h"
#include "common/Guid.h"
#include "engine/AdapterEntry.h"

namespace {
constexpr uint32_t IfTypeEthernet = 6, IfTypePPP = 23, IfTypeLoopback = 24, IfTypeSLIP = 28, IfTypeWireless = 71,
                   IfTypeTunnel = 131, IfTypeIEEE1394 = 144, IfTypeWMAN = 237, IfTypeWWANPP = 243, IfTypeWWANPP2 = 244;
constexpr uint32_t AccessTypePointToPoint = 3;

bool IsDialupType(uint32_t Type) { return Type == IfTypePPP || Type == IfTypeSLIP; }

// Raises rather than guessing: the list only offers kinds this build of the table knows.
bool KindCountsType2(uint8_t Kind, uint32_t Type) {
  switch (Kind) {
    case akAllConnections: return true;
    case akAllDialup: return IsDialupType(Type);
    case akAllEthernet: return Type == IfTypeEthernet;
    case akAllWireless: return Type == IfTypeWireless;
    case akAllMobileBroadband: return Type == IfTypeWMAN || Type == IfTypeWWANPP || Type == IfTypeWWANPP2;
    default: Assert(false, "Main", 2566); return false;
  }
}

// Narrower than KindCountsType2: the wireless and mobile broadband kinds reach the assertion here.
bool KindCountsType(uint8_t Kind, uint32_t Type) {
  switch (Kind) {
    case akAllConnections: return true;
    case akAllDialup: return IsDialupType(Type);
    case akAllEthernet: return Type == IfTypeEthernet;
    default: Assert(false, "Main", 2466); return false;
  }
}
}  // namespace

bool IsExcludedIfType(uint32_t Type) {
  return Type == IfTypeLoopback || Type == IfTypeTunnel || Type == IfTypeIEEE1394;
}

// Flags being 0 also makes such a row virtual for IsVirtualInterface, so SumIfTable2 has to admit
// it through this test first; otherwise dial-up links would drop out of the sums.
bool IsPointToPointDialup(const TIfRow2& R) {
  return R.Type == IfTypePPP && R.TunnelType == 0 && R.MediaType == 0 && R.PhysicalMediumType == 0 &&
         R.AccessType == AccessTypePointToPoint && R.DirectionType == 0 && R.Flags == 0;
}

bool IsVirtualInterface(const TIfRow2& R) {
  return (R.Flags & (IfFlagHardwareInterface | IfFlagConnectorPresent)) == 0;
}

bool IsFilterInterface(const TIfRow2& R) { return (R.Flags & IfFlagFilterInterface) != 0; }

size_t SumIfTable2(const std::vector<TIfRow2>& Rows, uint8_t Kind, uint64_t& In, uint64_t& Out) {
  In = Out = 0;
  size_t Count = 0;
  for (const TIfRow2& R : Rows) {
    // Virtual rows are skipped here whatever the list shows: a virtual switch or a filter carries
    // the same bytes as the adapter under it.
    const bool Counted = IsPointToPointDialup(R) ||
                         (!IsExcludedIfType(R.Type) && !IsVirtualInterface(R) && !IsFilterInterface(R));
    // For akAllConnections, a hardware Ethernet row with 1000 bytes in, its filter row repeating
    // 1000 and a tunnel row with 200 give In = 1000 and a count of 1.
    if (Counted && KindCountsType2(Kind, R.Type)) {
      In += R.InOctets;
      Out += R.OutOctets;
      ++Count;
    }
  }
  return Count;
}

// Repeats are zeroed, not removed: three matching rows of 500 bytes in become 500, 0 and 0, which
// add up to 500 but still count as three rows.
void DeduplicateIfRows(std::vector<TIfRow>& Rows) {
  for (size_t I = 0; I < Rows.size(); ++I)
    for (size_t J = I + 1; J < Rows.size(); ++J) {
      TIfRow& A = Rows[I];
      TIfRow& B = Rows[J];
      // An empty address makes this 0 and so matches any other; equal counters alone then decide.
      const size_t Length = std::min(A.PhysAddr.size(), B.PhysAddr.size());
      if (A.InOctets == B.InOctets && A.OutOctets == B.OutOctets &&
          std::equal(A.PhysAddr.begin(), A.PhysAddr.begin() + Length, B.PhysAddr.begin()))
        B.InOctets = B.OutOctets = 0;
    }
}

size_t SumIfTable(std::vector<TIfRow> Rows, uint8_t Kind, uint64_t& In, uint64_t& Out) {
  In = Out = 0;
  size_t Count = 0;
  DeduplicateIfRows(Rows);
  for (const TIfRow& R : Rows)
    if (!IsExcludedIfType(R.Type) && KindCountsType(Kind, R.Type)) {
      In += R.InOctets;
      Out += R.OutOctets;
      ++Count;
    }
  return Count;
}

// An aggregate that counts no row measures no link: that is no reading, so the first link that
// comes up later does not count everything its counters hold as one second's traffic.
bool ReadIfTable2Counters(const IIPHelper& Helper, uint64_t& In, uint64_t& Out, uint8_t Kind,
                          const std::string& Identifier) {
  // Cleared first, so that each early return, or a raise from the GUID conversion, leaves zeros
  // behind.
  In = Out = 0;
  if (Kind == akInterface) {
    TIfRow2 Row;
    if (!Helper.ReadIfEntry2(StringToGUID(Identifier), Row)) return false;
    In = Row.InOctets;
    Out = Row.OutOctets;
    return true;
  }
  std::vector<TIfRow2> Rows;
  if (!Helper.ReadIfTable2(Rows)) return false;
  uint64_t SumIn, SumOut;
  // The row count decides, not the bytes: an idle adapter with 0 in and 0 out is still a valid
  // reading.
  if (SumIfTable2(Rows, Kind, SumIn, SumOut) == 0) return false;
  In = SumIn, Out = SumOut;
  return true;
}

bool ReadIfTableCounters(const IIPHelper& Helper, uint64_t& In, uint64_t& Out, uint8_t Kind,
                         const std::string& Identifier) {
  In = Out = 0;
  if (Kind == akInterface) {
    std::vector<TInterfaceMapItem> Map;
    if (!Helper.ReadInterfaceInfo(Map)) return false;
    const auto It = std::find_if(Map.begin(), Map.end(), [&](const TInterfaceMapItem& A) { return A.Name == Identifier; });
    TIfRow Row;
    // The end test must come first, as It->Index may be read only when the name was found.
    if (It == Map.end() || !Helper.ReadIfEntry(It->Index, Row)) return false;
    In = Row.InOctets;
    Out = Row.OutOctets;
    return true;
  }
  std::vector<TIfRow> Rows;
  if (!Helper.ReadIfTable(Rows) || Rows.empty()) return false;
  uint64_t SumIn, SumOut;
  if (SumIfTable(std::move(Rows), Kind, SumIn, SumOut) == 0) return false;
  In = SumIn, Out = SumOut;
  return true;
}
