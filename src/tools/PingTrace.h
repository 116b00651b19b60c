#pragma once
// Ping and trace route without their windows: the echo series of a run, the rows it lists, the host
// history of the input box, and the worker threads that hand each row to the GUI thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/IcmpEcho.h"
#include "ui/ListViewModel.h"

// What a run asks of the network; one object per run, used by its thread only.
class IPingNetwork {
public:
  virtual ~IPingNetwork() = default;
  // The first IPv4 address (network order) of Host; false when it has none.
  virtual bool ResolveV4(const std::string& Host, uint32_t& Addr) = 0;
  // Opens the run's ICMP handle; false when the system gives none.
  virtual bool OpenIcmp() = 0;
  virtual TIcmpEchoResult Echo(uint32_t Addr, uint8_t Ttl, uint32_t TimeOut) = 0;
  // The host name of an address; empty when none is found.
  virtual std::string AddressName(uint32_t Addr) = 0;
};

// The system's network for one run, or what a test installed.
std::unique_ptr<IPingNetwork> CreatePingNetwork();
// Factory (empty restores the system's) makes the network of every later run.
void SetPingNetworkFactory(std::function<std::unique_ptr<IPingNetwork>()> Factory);

// The images of the result lists.
enum TToolImage : int { tiTraceComplete = 0, tiReply = 1, tiError = 3 };

// One list row: the first column's text, the further columns and the image.
struct TToolRow {
  TListItemModel Item;
  int ImageIndex = tiReply;
};

// How a run ended.
enum TToolRunResult : int { trDone = 0, trUnresolved = 1, trStopped = 2, trNoIcmp = 3 };

inline constexpr int MaxTraceHops = 255;
inline constexpr size_t MaxHostHistory = 10;

// "12 ms", with the unit translated.
std::string ResponseTimeText(uint32_t RTT);
// An echo's outcome as an error text, or empty when it is an answer to list (status 0, or 11013:
// the time-to-live ran out at a router on the way).
std::string EchoErrorText(const TIcmpEchoResult& Result);

struct TPingParams {
  std::string Host;
  uint16_t Attempts = 3;
  uint16_t TimeOut = 1000;
};
struct TTraceParams {
  std::string Host;
  bool Resolve = true;
  uint16_t TimeOut = 1000;
};
using TRowSink = std::function<void(const TToolRow&)>;
using TStopCheck = std::function<bool()>;

// The echoes of one ping, back to back; Stopped is asked before each echo.
TToolRunResult RunPing(const TPingParams& Params, IPingNetwork& Network, const TStopCheck& Stopped,
                       const TRowSink& AddRow);
// Echoes with the time-to-live 1, 2, ... up to MaxTraceHops, until the target itself answers.
TToolRunResult RunTrace(const TTraceParams& Params, IPingNetwork& Network, const TStopCheck& Stopped,
                        const TRowSink& AddRow);

// Puts Host at the top of History unless it holds it already in any letter case, then keeps at most
// MaxHostHistory entries.
void AddToHostHistory(std::vector<std::string>& History, const std::string& Host);
