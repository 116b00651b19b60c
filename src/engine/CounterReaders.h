#pragma once
// The received and sent totals of a monitored entry that is an interface or an aggregate over all
// interfaces of a kind, from either generation of the interface table. Which rows an aggregate
// counts decides what "All Connections" means, so the choice is made here over plain rows.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/IPHelper.h"

// Loopback, tunnel and IEEE 1394 interfaces are never listed and never counted.
bool IsExcludedIfType(uint32_t Type);
// A dial-up PPP link: its row leaves every medium and flag field empty.
bool IsPointToPointDialup(const TIfRow2& Row);
// Neither a hardware interface nor a connector: a virtual switch, a VPN adapter...
bool IsVirtualInterface(const TIfRow2& Row);
// A lightweight filter bound to an adapter: the system lists it as a row of its own that repeats
// the adapter's counters, so it is never listed or counted.
bool IsFilterInterface(const TIfRow2& Row);

// Sums of the newer table's rows an aggregate of that kind counts, and how many rows it counted.
// Fails an assertion for a kind that is not an aggregate.
size_t SumIfTable2(const std::vector<TIfRow2>& Rows, uint8_t Kind, uint64_t& In, uint64_t& Out);
// The older table lists some adapters twice: rows with the same counters and the same physical
// address (over the shorter of the two) keep only the first one's counters.
void DeduplicateIfRows(std::vector<TIfRow>& Rows);
// The older table's sum; only all, dial-up and Ethernet exist there. The 32-bit counters are summed
// as they are, so the total steps back when one of them wraps. Returns how many rows it counted.
size_t SumIfTable(std::vector<TIfRow> Rows, uint8_t Kind, uint64_t& In, uint64_t& Out);

// The readers the sampling tick uses: true when the entry's counters were read (one interface's
// row, or a table in which the aggregate counts at least one row); In and Out are 0 otherwise. A
// kind-3 identifier that is not GUID text raises, on the newer table.
bool ReadIfTable2Counters(const IIPHelper& Helper, uint64_t& In, uint64_t& Out, uint8_t Kind,
                          const std::string& Identifier);
bool ReadIfTableCounters(const IIPHelper& Helper, uint64_t& In, uint64_t& Out, uint8_t Kind,
                         const std::string& Identifier);
