/*
 * Owns the two tables and drives their lifetime; sampling and release both accept a table that was
 * never made, so callers need no check of their own.
 */
#include "engine/ConnectionTables.h"

#include "common/Barrier.h"

std::unique_ptr<TTcpConnectionTable> TcpConnections;
std::unique_ptr<TUdpConnectionTable> UdpConnections;

void CreateConnectionTables() {
  if (TcpConnections || UdpConnections) return;  // made once; a second call keeps the entries
  TcpConnections = std::make_unique<TTcpConnectionTable>();
  UdpConnections = std::make_unique<TUdpConnectionTable>();
}

void SampleConnectionTables() {
  if (TcpConnections) TcpConnections->PurgeAndSample();
  if (UdpConnections) UdpConnections->PurgeAndSample();
}

namespace {
template <class T>
void FreeTable(std::unique_ptr<T>& Table) noexcept {
  // The check runs before the reset, so a refusal leaves the pointer and its table in place.
  if (Table && RunGuarded([&Table] { Table->BeforeDestruction(); })) Table.reset();
}
}  // namespace

void FreeConnectionTables() noexcept {
  FreeTable(UdpConnections);
  FreeTable(TcpConnections);
}
