#pragma once
// The two process-wide connection tables: TCP connections and UDP endpoints, each with its own
// lock (no code holds both). The sampling timer of the GUI thread runs their once-a-second pass, so
// they cost no wake-up of their own.
#include <memory>

#include "engine/ConnectionKeys.h"
#include "engine/ConnectionStats.h"
#include "engine/LockableObjectDictionary.h"

using TTcpConnectionTable = TLockableObjectDictionary<TTcpConnectionKey, TConnectionStats>;
using TUdpConnectionTable = TLockableObjectDictionary<TUdpConnectionKey, TConnectionStats>;

extern std::unique_ptr<TTcpConnectionTable> TcpConnections;
extern std::unique_ptr<TUdpConnectionTable> UdpConnections;

// At start-up, before the capture starts.
void CreateConnectionTables();
// Each table's once-a-second pass (drop what has been idle for a minute, sample the rest), on the
// GUI thread; nothing for a table not made.
void SampleConnectionTables();
// At the end, once the capture has stopped. A table still locked is reported through the
// exception barrier and kept, as freeing a lock that a thread holds would break that thread.
void FreeConnectionTables() noexcept;

// One frame's bytes on the entry of Key, made when missing; takes the table's lock.
template <class T, class K>
void AddConnectionTraffic(T& Table, const K& Key, uint64_t BytesIn, uint64_t BytesOut) {
  TTableLock Guard(Table);
  TConnectionStats& Stats = Table.FindOrAdd(Key);
  Stats.SetBytesIn(Stats.BytesIn() + BytesIn);
  Stats.SetBytesOut(Stats.BytesOut() + BytesOut);
}
