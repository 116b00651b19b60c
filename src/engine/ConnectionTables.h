#pragma once
// The two process-wide connection tables: TCP connections and UDP endpoints, each with its own
// lock (no code holds both) and its own once-a-second timer on the GUI thread.
#include <memory>

#include "engine/ConnectionKeys.h"
#include "engine/ConnectionStats.h"
#include "engine/LockableObjectDictionary.h"

using TTcpConnectionTable = TLockableObjectDictionary<TTcpConnectionKey, TConnectionStats>;
using TUdpConnectionTable = TLockableObjectDictionary<TUdpConnectionKey, TConnectionStats>;

extern std::unique_ptr<TTcpConnectionTable> TcpConnections;
extern std::unique_ptr<TUdpConnectionTable> UdpConnections;

// On the GUI thread at start-up, before the capture starts: the timers belong to that thread.
void CreateConnectionTables();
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
