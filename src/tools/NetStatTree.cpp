/*
 * Merges the rows of the system's tables into a tree that lives across refreshes, so a node that
 * is seen again keeps its object and an application its Expanded flag. Reading the rows is
 * separate from applying them: the first touches no tree and can run on a worker, the second
 * changes the tree and takes the locks of the capture's tables. Applying raises the generation,
 * stamps each node a row touches and then drops those with an old stamp, in that order. New nodes
 * go to the end, so the tree has to be sorted again after a refresh.
 */
#include "tools/NetStatTree.h"

#include <algorithm>

namespace {
// The rates of a UDP row. Capture keys an endpoint by the address its frames carry, so a socket
// bound to every address (0.0.0.0 or ::) has no entry of its own: it takes every entry of its port
// and family that no row of a concrete address of the same table claims.
void ReadUdpRates(TUdpConnectionTable& Table, const TNetStatRow& Row, const std::vector<TNetStatRow>& Rows,
                  uint64_t& In, uint64_t& Out) {
  // Held to the end, as Stats points into the table and ForEach walks it.
  TTableLock L(Table);
  if (const TConnectionStats* Stats = Table.Find(TUdpConnectionKey(Row.LocalAddr, Row.LocalPort))) {
    In = Stats->RateIn().GetMean(), Out = Stats->RateOut().GetMean();
    return;
  }
  // A concrete address without an entry of its own keeps the rates 0.
  if (!Row.LocalAddr.IsEmpty()) return;
  Table.ForEach([&](const TUdpConnectionKey& Key, const TConnectionStats& Stats) {
    if (Key.LocalPort != Row.LocalPort || Key.LocalAddr.Ver != Row.LocalAddr.Ver) return;
    const bool Claimed = std::any_of(Rows.begin(), Rows.end(), [&](const TNetStatRow& R) {
      return R.LocalPort == Key.LocalPort && R.LocalAddr == Key.LocalAddr;
    });
    if (Claimed) return;
    // Adds up over several entries, so the caller must pass In and Out as 0.
    In += Stats.RateIn().GetMean();
    Out += Stats.RateOut().GetMean();
  });
}
}  // namespace

void TNetStatTree::BeginGeneration() {
  ++Generation;
  // Only the applications are reset, because UpsertConnection adds to their rates but overwrites
  // those of a connection.
  for (auto& App : Apps) {
    App->Received = 0;
    App->Sent = 0;
  }
}

void TNetStatTree::UpsertConnection(uint32_t PID, uint64_t Received, uint64_t Sent, const std::string& ModuleName,
                                    const std::string& ModulePath, uint32_t Protocol, uint32_t State,
                                    const TIPAddr& LocalAddr, const TIPAddr& RemoteAddr, uint16_t LocalPort,
                                    uint16_t RemotePort) {
  auto AppIt = std::find_if(Apps.begin(), Apps.end(), [PID](const auto& A) { return A->PID == PID; });
  if (AppIt == Apps.end()) {
    auto App = std::make_unique<TNetStatItem>();
    App->PID = PID;
    App->ModulePath = ModulePath;
    App->ModuleName = ModuleName;
    Apps.push_back(std::move(App));
    // push_back may have moved the vector's storage, which makes the old iterator invalid.
    AppIt = Apps.end() - 1;
  }
  TNetStatItem& App = **AppIt;
  auto& List = App.Connections;
  // State is not part of the key, so a connection that goes from ESTABLISHED to CLOSE_WAIT keeps
  // its node.
  auto It = std::find_if(List.begin(), List.end(), [&](const auto& C) {
    return C->Protocol == Protocol && C->LocalAddr == LocalAddr && C->RemoteAddr == RemoteAddr &&
           C->LocalPort == LocalPort && C->RemotePort == RemotePort;
  });
  if (It == List.end()) {
    auto C = std::make_unique<TNetStatDetailItem>();
    C->Protocol = Protocol;
    C->LocalAddr = LocalAddr;
    C->RemoteAddr = RemoteAddr;
    C->LocalPort = LocalPort;
    C->RemotePort = RemotePort;
    List.push_back(std::move(C));
    It = List.end() - 1;
  }
  TNetStatDetailItem& C = **It;
  // Two connections with 100 and 50 give the application 150.
  App.Received += Received;
  App.Sent += Sent;
  App.Generation = Generation;
  C.State = State;
  C.Received = Received;
  C.Sent = Sent;
  C.Generation = Generation;
}

// Frees the dropped items. A TNetStatNode holds plain pointers, so a list made by Nodes before a
// refresh must not be used after it.
void TNetStatTree::PurgeStale() {
  std::erase_if(Apps, [this](const auto& A) { return A->Generation != Generation; });
  for (auto& App : Apps)
    std::erase_if(App->Connections, [this](const auto& C) { return C->Generation != Generation; });
}

TNetStatSnapshot ReadNetStatSnapshot(const INetStatTables& Tables, bool OnlyEstablished) {
  TNetStatSnapshot S;
  if (!Tables.Available()) return S;
  for (TNetStatTable T : {ntTcp4, ntUdp4, ntTcp6, ntUdp6}) {
    const bool Tcp = T == ntTcp4 || T == ntTcp6;
    // UDP endpoints have no state and can't be established, so their tables are not even read
    // under that filter.
    if (!Tables.HasTable(T) || (!Tcp && OnlyEstablished)) continue;
    std::vector<TNetStatRow> Rows;
    if (Tables.Read(T, OnlyEstablished, Rows)) S.Tables[T] = std::move(Rows);
  }
  return S;
}

void TNetStatTree::Apply(const TNetStatSnapshot& Snapshot, bool OnlyEstablished, TTcpConnectionTable* TcpRates,
                         TUdpConnectionTable* UdpRates) {
  // Runs for an empty snapshot too: nothing is stamped then, and the purge empties the tree.
  BeginGeneration();
  for (TNetStatTable T : {ntTcp4, ntUdp4, ntTcp6, ntUdp6})
    if (Snapshot.Tables[T]) ApplyTable(T, *Snapshot.Tables[T], OnlyEstablished, TcpRates, UdpRates);
  PurgeStale();
}

void TNetStatTree::ApplyTable(TNetStatTable Table, const std::vector<TNetStatRow>& Rows, bool OnlyEstablished,
                              TTcpConnectionTable* TcpRates, TUdpConnectionTable* UdpRates) {
  const bool Tcp = Table == ntTcp4 || Table == ntTcp6;
  // The filter is applied here again, so rows that were read without it give the same tree.
  if (!Tcp && OnlyEstablished) return;
  for (const TNetStatRow& R : Rows) {
    if (Tcp && OnlyEstablished && R.State != TcpStateEstablished) continue;
    uint64_t In = 0, Out = 0;
    if (Tcp && TcpRates) {
      // Locked for each row and released before the tree is changed, so the table is never held
      // for the whole pass.
      TTableLock L(*TcpRates);
      const TConnectionStats* Stats =
          TcpRates->Find(TTcpConnectionKey(R.LocalAddr, R.LocalPort, R.RemoteAddr, R.RemotePort));
      if (Stats) In = Stats->RateIn().GetMean(), Out = Stats->RateOut().GetMean();
    } else if (!Tcp && UdpRates) {
      ReadUdpRates(*UdpRates, R, Rows, In, Out);
    }
    TIPAddr Remote = R.RemoteAddr;
    if (!Tcp) {
      // The remote address is part of a connection's key. A fixed zero address of the right family
      // lets a UDP endpoint find its node again whatever the row holds.
      Remote = R.LocalAddr.Ver == atIPv4 ? TIPAddr(0u) : TIPAddr(TIn6_addr{});
    }
    UpsertConnection(R.PID, In, Out, R.ModuleName, R.ModulePath, Tcp ? NetStatProtocolTcp : NetStatProtocolUdp,
                     Tcp ? R.State : 0, R.LocalAddr, Remote, R.LocalPort, Tcp ? R.RemotePort : 0);
  }
}

void TNetStatTree::Refresh(const INetStatTables& Tables, bool OnlyEstablished, TTcpConnectionTable* TcpRates,
                           TUdpConnectionTable* UdpRates) {
  Apply(ReadNetStatSnapshot(Tables, OnlyEstablished), OnlyEstablished, TcpRates, UdpRates);
}

void TNetStatTree::Sort(int Column, bool Ascending, TNetStatCompare Compare, void* Context) {
  auto Order = [&](const TNetStatNode& A, const TNetStatNode& B) {
    const int C = Compare(Context, A, B, Column);
    // Equal nodes must give false in both directions, as stable_sort needs a strict order.
    // Negating the ascending test would break that; this way ties also keep their order when
    // descending.
    return Ascending ? C < 0 : C > 0;
  };
  std::stable_sort(Apps.begin(), Apps.end(), [&](const auto& A, const auto& B) {
    return Order(TNetStatNode{A.get(), nullptr}, TNetStatNode{B.get(), nullptr});
  });
  for (auto& App : Apps) {
    TNetStatItem* Parent = App.get();
    std::stable_sort(App->Connections.begin(), App->Connections.end(), [&](const auto& A, const auto& B) {
      return Order(TNetStatNode{Parent, A.get()}, TNetStatNode{Parent, B.get()});
    });
  }
}

std::vector<TNetStatNode> TNetStatTree::Nodes(bool IncludeCollapsed) const {
  std::vector<TNetStatNode> Result;
  for (const auto& App : Apps) {
    Result.push_back({App.get(), nullptr});
    // The application itself is already in the list, so a collapsed one still shows its own row.
    if (!App->Expanded && !IncludeCollapsed) continue;
    for (const auto& C : App->Connections) Result.push_back({App.get(), C.get()});
  }
  return Result;
}
