#pragma once
// What the netstat window shows of its tree: the cell texts, the optional host and service names,
// the order of a column, the copied text, the saved report and when an application may be ended.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/Conversion.h"
#include "common/IPAddr.h"
#include "common/Report.h"
#include "tools/NetStatTree.h"

enum TNetStatColumn : int {
  ncApplication = 0, ncProtocol, ncLocalAddress, ncRemoteAddress, ncState, ncReceived, ncSent, ncCount
};

// The column captions in English, in column order.
const std::vector<std::string>& NetStatColumnCaptions();
// "ESTABLISHED" and the rest, as the system numbers TCP states; empty outside 1..12.
std::string TcpStateName(uint32_t State);

// Remote host names, looked up once per process: an address enters with its numeric text at once
// and gets its name when its lookup ends. Only the GUI thread reads or changes it.
class THostNameCache {
public:
  // The text of Address, or nullptr when it was never added.
  const std::string* Find(const TIPAddr& Address) const;
  void Set(const TIPAddr& Address, const std::string& Text);
  size_t Count() const { return FItems.size(); }

private:
  std::unordered_map<TIPAddr, std::string> FItems;
};
THostNameCache& HostNameCache();

// What the texts ask of the system: the computer's name, service names, and the background lookup
// that finally calls Done(name) on the GUI thread.
class INetStatNames {
public:
  virtual ~INetStatNames() = default;
  virtual std::string ComputerName() = 0;
  // Empty when the services database does not know the port (network order) for the protocol.
  virtual std::string ServiceName(uint16_t Port, const char* Protocol) = 0;
  virtual void StartLookup(const TIPAddr& Address, std::function<void(const std::string&)> Done) = 0;
};
// At most this many lookups run at once; the others wait their turn.
inline constexpr size_t MaxNameLookupThreads = 4;
// The system's: the resolver on a few threads of its own, the result queued to the GUI thread.
INetStatNames& SystemNetStatNames();

class TNetStatTexts {
public:
  TNetStatTexts(INetStatNames& Names, THostNameCache& Cache) : FNames(Names), FCache(Cache) {}

  bool ResolveHostNames = false;
  std::string SystemText = "System";  // the translated word, set with the window's texts
  TUnitFormat Format;
  uint8_t Unit = 0;

  std::string GetCellText(int Column, const TNetStatNode& Node);
  std::string AddressText(const TIPAddr& Address, bool IsLocal);
  std::string PortText(uint16_t Port, const char* ProtocolName);
  std::string LocalAddressText(const TNetStatDetailItem& Item);
  std::string RemoteAddressText(const TNetStatDetailItem& Item);

  // The order of two nodes of one level by a column (rates numerically, addresses by address,
  // the rest by text without regard to case).
  int Compare(const TNetStatNode& A, const TNetStatNode& B, int Column);
  static int CompareNodes(void* Texts, const TNetStatNode& A, const TNetStatNode& B, int Column) {
    return static_cast<TNetStatTexts*>(Texts)->Compare(A, B, Column);
  }

  // Each node's cells, each followed by a tab, one line (CR LF) per node.
  std::string NodesToText(const std::vector<TNetStatNode>& Nodes);
  // One group under Title: the column captions, then a row per node. The row, group and
  // document are closed also when a write fails.
  void WriteReport(IReportWriter& Writer, const std::string& Title, const std::vector<std::string>& Captions,
                   const std::vector<TNetStatNode>& Nodes);

private:
  std::string RateText(uint64_t BytesPerSecond) const;
  INetStatNames& FNames;
  THostNameCache& FCache;
};

// The system's idle process (0) and the kernel (4) own endpoints without a module and are never
// ended.
bool IsSystemProcess(uint32_t PID);
// "Terminate Application" applies to the selected node when it is an application other than those.
bool CanTerminateApplication(const TNetStatNode* Selected);
// The writer of a save dialog's filter (1 HTML, 2 plain text, 3 CSV); null for another index.
std::unique_ptr<IReportWriter> CreateNetStatWriter(int FilterIndex, class TStream& Stream);
