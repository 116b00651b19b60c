/*
 * Turns the nodes of the netstat tree into cell texts, and builds the copied lines and the saved
 * report from those same texts, so both match what the window shows. Sorting goes by value for
 * rates and for the addresses of connections, and by cell text otherwise. With host names on, a
 * remote address that is new to the cache is shown in numbers while a worker thread looks up its
 * name; the result comes back through the call queue. The cache has no lock, so it may be touched
 * on the GUI thread only.
 */
#include "tools/NetStatText.h"


#include "common/CallQueue.h"
#include "common/Thread.h"
#include "common/Exceptions.h"
#include "common/ReportCSV.h"
#include "common/ReportHTML.h"
#include "common/ReportText.h"
#include "common/Resolver.h"
#include "common/Utf.h"
#include "platform/TextCase.h"

// In the order of TNetStatColumn: a report matches captions to cells by position alone, so a new
// column needs its entry in both.
const std::vector<std::string>& NetStatColumnCaptions() {
  static const std::vector<std::string> Captions{"Application", "Protocol", "Local Address", "Remote Address",
                                                 "State", "Received", "Sent"};
  return Captions;
}

std::string TcpStateName(uint32_t State) {
  static const char* const Names[] = {"CLOSED",    "LISTENING",  "SYN_SENT", "SYN_RECEIVED",
                                      "ESTABLISHED", "FIN_WAIT", "FIN_WAIT2", "CLOSE_WAIT",
                                      "CLOSING",   "LAST_ACK",   "TIME_WAIT", "DELETE_TCB"};
  // The range is checked first, as State - 1 would wrap for 0. State 5 reads Names[4],
  // "ESTABLISHED".
  return State >= 1 && State <= 12 ? Names[State - 1] : std::string();
}

// The pointer leads into the map. Adding other addresses leaves it valid, but a Set for the same
// address changes the text behind it.
const std::string* THostNameCache::Find(const TIPAddr& Address) const {
  const auto It = FItems.find(Address);
  return It == FItems.end() ? nullptr : &It->second;
}

void THostNameCache::Set(const TIPAddr& Address, const std::string& Text) { FItems[Address] = Text; }

THostNameCache& HostNameCache() {
  static THostNameCache Cache;
  return Cache;
}

namespace {
class TSystemNetStatNames : public INetStatNames {
public:
  std::string ComputerName() override { return GetLocalComputerName(); }
  std::string ServiceName(uint16_t Port, const char* Protocol) override { return PortServiceName(Port, Protocol); }
  void StartLookup(const TIPAddr& Address, std::function<void(const std::string&)> Done) override {
    // The name service may take seconds: the lookup never holds up painting. A table of many new
    // remote addresses waits for a few threads rather than starting one each. The threads live as
    // long as the process (never freed, as they may still run at its end).
    static TJobThreads& Lookups = *new TJobThreads(MaxNameLookupThreads);
    Lookups.Add([Address, Done = std::move(Done)] {
      // A failed lookup raises: the numeric text stays.
      std::string Name = ReverseLookup(Address);
      // Done changes the cache, so it must not run here on the worker.
      Queue([Done, Name] { Done(Name); });
    });
  }
};

bool IsZeroAddress(const TIPAddr& A) { return A.Ver == atIPv4 ? A.V4Addr == 0 : A.V6Addr.IsZero(); }

std::u16string Folded(const std::string& Text) { return LowerCaseInvariant(Utf8ToUtf16(Text)); }

// Orders by the UTF-16 units of the lowered texts, not by a language's rules: "z" comes before
// "é".
int CompareTextNoCase(const std::string& A, const std::string& B) {
  const int C = Folded(A).compare(Folded(B));
  return C < 0 ? -1 : C > 0 ? 1 : 0;
}

// Compares instead of subtracting: for unsigned rates 1 - 2 would wrap to a huge positive number.
template <class T> int Compare3(T A, T B) { return A < B ? -1 : A > B ? 1 : 0; }
}  // namespace

INetStatNames& SystemNetStatNames() {
  static TSystemNetStatNames Names;
  return Names;
}

std::string TNetStatTexts::RateText(uint64_t BytesPerSecond) const {
  return BytesPerSecond == 0 ? std::string() : FormatRate(Format, Unit, BytesPerSecond);
}

// The zero address, loopback and local addresses are answered before the cache is asked, so only
// real remote addresses ever reach the name service.
std::string TNetStatTexts::AddressText(const TIPAddr& Address, bool IsLocal) {
  if (IsZeroAddress(Address)) {
    if (IsLocal && ResolveHostNames) return FNames.ComputerName();
    return Address.Ver == atIPv4 ? "0.0.0.0" : "[::]";
  }
  if (Address.IsLoopback()) {
    if (ResolveHostNames) return IsLocal ? FNames.ComputerName() : "localhost";
    return Address.Ver == atIPv4 ? "127.0.0.1" : "[::1]";
  }
  if (!ResolveHostNames) return Address.ToString();
  if (IsLocal) return FNames.ComputerName();
  if (const std::string* Known = FCache.Find(Address)) return *Known;
  const std::string Numeric = Address.ToString();
  // Entered before the lookup starts: the next paint then finds the address and starts no second
  // lookup, and a name that comes at once is not overwritten by the number.
  FCache.Set(Address, Numeric);
  // The callback holds the cache and not this object, which may be gone when the lookup ends. The
  // cache must outlive every lookup.
  THostNameCache* Cache = &FCache;
  FNames.StartLookup(Address, [Cache, Address](const std::string& Name) { Cache->Set(Address, Name); });
  return Numeric;
}

std::string TNetStatTexts::PortText(uint16_t Port, const char* ProtocolName) {
  if (ResolveHostNames) {
    std::string Name = FNames.ServiceName(Port, ProtocolName);
    if (!Name.empty()) return Name;
  }
  // ServiceName takes the port in network order, but the number shown needs the bytes swapped:
  // port 80 is held as 0x5000 on a little-endian machine and becomes 0x0050.
  return std::to_string(ByteSwap16(Port));
}

std::string TNetStatTexts::LocalAddressText(const TNetStatDetailItem& Item) {
  const char* Proto = Item.Protocol == NetStatProtocolTcp ? "tcp" : "udp";
  return AddressText(Item.LocalAddr, true) + ": " + PortText(Item.LocalPort, Proto);
}

std::string TNetStatTexts::RemoteAddressText(const TNetStatDetailItem& Item) {
  if (Item.Protocol == NetStatProtocolUdp) return "*:*";
  const std::string Port = IsZeroAddress(Item.RemoteAddr) ? "0" : PortText(Item.RemotePort, "tcp");
  return AddressText(Item.RemoteAddr, false) + ": " + Port;
}

std::string TNetStatTexts::GetCellText(int Column, const TNetStatNode& Node) {
  // Rates come first because both kinds of node have them; an application has no other cell but
  // its name.
  if (Column == ncReceived) return RateText(Node.Item().Received);
  if (Column == ncSent) return RateText(Node.Item().Sent);
  if (Node.IsApp()) {
    if (Column != ncApplication) return {};
    const TNetStatItem& App = *Node.App;
    // An owner without a module name is told apart by its process number, as in "System (4)".
    return App.ModuleName.empty() ? SystemText + " (" + std::to_string(App.PID) + ")" : App.ModuleName;
  }
  const TNetStatDetailItem& D = *Node.Detail;
  switch (Column) {
    case ncProtocol:
      TFX_ASSERT(D.Protocol == NetStatProtocolTcp || D.Protocol == NetStatProtocolUdp);
      return D.Protocol == NetStatProtocolTcp ? "TCP" : "UDP";
    case ncLocalAddress: return LocalAddressText(D);
    case ncRemoteAddress: return RemoteAddressText(D);
    case ncState: return D.State != 0 ? TcpStateName(D.State) : std::string();
    default: return {};
  }
}

// Rates are compared as numbers, since as text "10" would come before "9". Ports play no part in
// the address order. Two applications have empty address cells and so compare equal there, which
// leaves their order to the stable sort.
int TNetStatTexts::Compare(const TNetStatNode& A, const TNetStatNode& B, int Column) {
  if (Column == ncReceived) return Compare3(A.Item().Received, B.Item().Received);
  if (Column == ncSent) return Compare3(A.Item().Sent, B.Item().Sent);
  if (!A.IsApp() && !B.IsApp()) {
    if (Column == ncLocalAddress) return CompareIPAddr(A.Detail->LocalAddr, B.Detail->LocalAddr);
    if (Column == ncRemoteAddress) return CompareIPAddr(A.Detail->RemoteAddr, B.Detail->RemoteAddr);
  }
  return CompareTextNoCase(GetCellText(Column, A), GetCellText(Column, B));
}

std::string TNetStatTexts::NodesToText(const std::vector<TNetStatNode>& Nodes) {
  std::string Text;
  for (const TNetStatNode& N : Nodes) {
    // AddressText does not wait for a lookup, so a copied row may still hold a numeric address.
    for (int C = 0; C < ncCount; ++C) Text += GetCellText(C, N) + "\t";
    Text += "\r\n";
  }
  return Text;
}

void TNetStatTexts::WriteReport(IReportWriter& Writer, const std::string& Title,
                                const std::vector<std::string>& Captions, const std::vector<TNetStatNode>& Nodes) {
  bool RowOpen = false, GroupOpen = false;
  try {
    Writer.WriteHeader();
    Writer.NewGroup(Title);
    // Set only after NewGroup has returned, so a group that failed to open is not closed below.
    GroupOpen = true;
    Writer.AddHeadings(Captions);
    for (const TNetStatNode& N : Nodes) {
      Writer.NewRow();
      RowOpen = true;
      for (int C = 0; C < ncCount; ++C) Writer.AddValue(GetCellText(C, N));
      // Cleared before the call: if EndRow itself raises, the handler does not end the same row
      // twice. GroupOpen is treated alike.
      RowOpen = false;
      Writer.EndRow();
    }
    GroupOpen = false;
    Writer.EndGroup();
    Writer.WriteFooter();
  } catch (...) {
    // The first failure is the one reported; what the closing calls raise is not.
    try {
      if (RowOpen) Writer.EndRow();
      if (GroupOpen) Writer.EndGroup();
      Writer.WriteFooter();
    } catch (...) {
    }
    // The inner handler is finished here, so this raises the first failure again.
    throw;
  }
}

bool IsSystemProcess(uint32_t PID) { return PID == 0 || PID == 4; }

bool CanTerminateApplication(const TNetStatNode* Selected) {
  return Selected && Selected->IsApp() && !IsSystemProcess(Selected->App->PID);
}

std::unique_ptr<IReportWriter> CreateNetStatWriter(int FilterIndex, TStream& Stream) {
  switch (FilterIndex) {
    case 1: return std::make_unique<THTMLReportWriter>(Stream);
    case 2: return std::make_unique<TTextReportWriter>(Stream);
    case 3: return std::make_unique<TCSVReportWriter>(Stream);
    default: return nullptr;
  }
}
