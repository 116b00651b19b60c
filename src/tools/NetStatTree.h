#pragma once
// The netstat window's tree: one node per owning process, its TCP connections and UDP endpoints as
// children, each refresh marking what it saw with a generation number and dropping the rest.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/IPAddr.h"
#include "engine/ConnectionTables.h"
#include "tools/NetStatTables.h"

struct TNetStatBaseItem {
  uint64_t Received = 0;  // bytes per second
  uint64_t Sent = 0;
  uint32_t Generation = 0;  // the refresh that last saw the node
};

// A connection, keyed within its application by protocol, addresses and ports.
struct TNetStatDetailItem : TNetStatBaseItem {
  uint32_t Protocol = NetStatProtocolTcp;
  TIPAddr LocalAddr, RemoteAddr;
  uint32_t State = 0;
  uint16_t LocalPort = 0, RemotePort = 0;  // network byte order
};

// An application, keyed by its process; its rates are the sums over the connections of a refresh.
struct TNetStatItem : TNetStatBaseItem {
  uint32_t PID = 0;
  std::string ModulePath, ModuleName;
  bool Expanded = true;
  std::vector<std::unique_ptr<TNetStatDetailItem>> Connections;
};

// One node as the window shows it: an application, or one connection of it.
struct TNetStatNode {
  TNetStatItem* App = nullptr;
  TNetStatDetailItem* Detail = nullptr;  // null for the application's own node
  bool IsApp() const { return Detail == nullptr; }
  const TNetStatBaseItem& Item() const {
    return Detail ? static_cast<const TNetStatBaseItem&>(*Detail) : static_cast<const TNetStatBaseItem&>(*App);
  }
  friend bool operator==(const TNetStatNode&, const TNetStatNode&) = default;
};

// The rows of the four tables as read at one moment, owners included (the costly part, done on
// a worker); a table that could not be read is absent.
struct TNetStatSnapshot {
  std::optional<std::vector<TNetStatRow>> Tables[4];
};
// Any thread.
TNetStatSnapshot ReadNetStatSnapshot(const INetStatTables& Tables, bool OnlyEstablished);

// Orders two nodes of one level for a column: negative, 0 or positive.
using TNetStatCompare = int (*)(void* Context, const TNetStatNode& A, const TNetStatNode& B, int Column);

class TNetStatTree {
public:
  std::vector<std::unique_ptr<TNetStatItem>> Apps;
  uint32_t Generation = 0;

  // A new generation; every application's rates start again from 0.
  void BeginGeneration();
  // Finds or adds the application and its connection and marks both seen.
  void UpsertConnection(uint32_t PID, uint64_t Received, uint64_t Sent, const std::string& ModuleName,
                        const std::string& ModulePath, uint32_t Protocol, uint32_t State, const TIPAddr& LocalAddr,
                        const TIPAddr& RemoteAddr, uint16_t LocalPort, uint16_t RemotePort);
  // Drops every node the current generation did not see, applications with their connections.
  void PurgeStale();
  // One refresh from the four tables: a table that cannot be read adds nothing, so its nodes go.
  // Rates come from the capture's tables when given (each looked up under its own lock).
  void Refresh(const INetStatTables& Tables, bool OnlyEstablished, TTcpConnectionTable* TcpRates,
               TUdpConnectionTable* UdpRates);
  // The same from rows read before.
  void Apply(const TNetStatSnapshot& Snapshot, bool OnlyEstablished, TTcpConnectionTable* TcpRates,
             TUdpConnectionTable* UdpRates);

  // Each level (the applications; the connections of one application) sorted on its own, stably.
  void Sort(int Column, bool Ascending, TNetStatCompare Compare, void* Context);
  // Parents before their children; collapsed applications keep their children out unless asked.
  std::vector<TNetStatNode> Nodes(bool IncludeCollapsed) const;
  bool Empty() const { return Apps.empty(); }

private:
  void ApplyTable(TNetStatTable Table, const std::vector<TNetStatRow>& Rows, bool OnlyEstablished,
                  TTcpConnectionTable* TcpRates, TUdpConnectionTable* UdpRates);
};
