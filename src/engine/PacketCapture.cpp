/*
 * Turns captured frames into LAN and Internet byte counts. Start opens the chosen device and runs
 * a thread whose Dispatch loop feeds HandlePacket; that decodes the addresses and passes them to
 * AccountPacket, which picks one of four counters and, when tracking is on, a connection table.
 * The GUI thread may replace the local addresses or the ignore ranges meanwhile, so each list has
 * its own mutex. RefreshInterfaces must have filled Interfaces before Start can find a device.
 */
#include "engine/PacketCapture.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/Barrier.h"
#include "engine/ConnectionTables.h"
#include "engine/Settings.h"

std::unique_ptr<TWinPCap> PacketCapture;

namespace {
constexpr uint16_t FamilyIPv4 = 2, FamilyIPv6 = 23;

// The length never changes, so a position found in the lowered copy is valid in the original. The
// cast is needed because tolower is undefined for negative char values.
std::string LowerAscii(std::string S) {
  for (char& C : S) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return S;
}

// fe80::/16, fc00::/16 and the multicast scopes with bit 1 of the second byte set (ff02::, ff03::...)
// never leave the local network.
bool IsLocalIPv6(const TIn6_addr& A) {
  const uint8_t B0 = A.Bytes[0], B1 = A.Bytes[1];
  return (B0 == 0xFE && B1 == 0x80) || (B0 == 0xFC && B1 == 0x00) || (B0 == 0xFF && (B1 & 2) != 0);
}
}  // namespace

std::string CleanDeviceDescription(const std::string& Description) {
  // The driver writes "Network adapter 'Name' on local host"; the quotes go with the phrases.
  static const std::string Prefix = "network adapter ", Suffix = " on local host",
                           Scheduler = "(microsoft's packet scheduler)";
  std::string S = Description;
  // The + 1 takes the quote beside each phrase: "Network adapter 'Intel' on local host" loses 17
  // characters in front and 15 behind, which leaves "Intel".
  if (LowerAscii(S.substr(0, Prefix.size())) == Prefix) S.erase(0, std::min(S.size(), Prefix.size() + 1));
  if (S.size() >= Suffix.size() && LowerAscii(S.substr(S.size() - Suffix.size())) == Suffix)
    S.erase(S.size() - std::min(S.size(), Suffix.size() + 1));
  for (size_t At; (At = LowerAscii(S).find(Scheduler)) != std::string::npos;) S.erase(At, Scheduler.size());
  return S;
}

// To is written only when the result is true.
bool SockAddrToIPAddr(const TPCapAddress& From, TIPAddr& To) {
  if (From.Family == FamilyIPv4) {
    uint32_t V4;
    std::memcpy(&V4, From.Bytes.data(), 4);
    To = TIPAddr(V4);
    return true;
  }
  if (From.Family == FamilyIPv6) {
    TIn6_addr V6;
    V6.Bytes = From.Bytes;
    To = TIPAddr(V6);
    return true;
  }
  return false;
}

// Opens the device in its constructor, on the GUI thread, so that a device that cannot be opened
// fails Start itself; the thread body only reads.
class TWinPCap::TCaptureThread : public TThread {
public:
  TCaptureThread(TWinPCap& Owner, const std::string& DeviceName) : FOwner(Owner) {
    IPCapLibrary& L = *Owner.FLibrary;
    std::string Error;
    FHandle = L.Open(DeviceName, SnapLength, 0, ReadTimeout, Error);
    if (!FHandle) throw ECaptureError(Error);
    // Without a filter the decoder still skips every frame that is not IP.
    L.SetFilter(FHandle, FilterText);
  }
  // The order matters: the flag and the break end the loop, and the handle is closed only once the
  // thread has left Dispatch, which still uses it.
  ~TCaptureThread() override {
    IPCapLibrary& L = *FOwner.FLibrary;
    Terminate();
    L.BreakLoop(FHandle);
    WaitFor();  // the read time-out bounds this when the library misses the break
    L.Close(FHandle);
  }

protected:
  void Execute() override {
    while (!Terminated())
      if (FOwner.FLibrary->Dispatch(FHandle, FOwner) < 0) break;
  }

private:
  TWinPCap& FOwner;
  TPCapHandle* FHandle = nullptr;
};

TWinPCap::TWinPCap(std::unique_ptr<IPCapLibrary> Library) : FLibrary(std::move(Library)) {
  TFX_ASSERT(FLibrary != nullptr);
  Load();
}

// The capture thread calls into the library, so it must be gone before the unload.
TWinPCap::~TWinPCap() {
  Stop();
  FLibrary->Unload();
}

void TWinPCap::Load() {
  if (!FLoaded) FLoaded = FLibrary->Load();
}

bool TWinPCap::IsAvailable() {
  Load();
  return FLoaded;
}

// The early returns come before the swap at the end, which is why a failed listing leaves
// FLocalAddresses as it was. The new list is built without the lock, so the capture thread waits
// only for the swap.
void TWinPCap::RefreshInterfaces() {
  Interfaces.clear();
  if (!FLoaded) return;
  std::vector<TPCapDevice> Devices;
  if (!FLibrary->FindAllDevices(Devices)) return;
  TIPAddrList Local;
  for (const TPCapDevice& D : Devices) {
    TWinPCapIf If;
    If.Name = D.Name;
    If.Description = CleanDeviceDescription(D.Description);
    // With an IPv6 address a, an IPv4 address b and an IPv6 address c in that order, If.Address
    // becomes a, then b, and stays b; all three go into Local.
    bool HasIPv4 = false;
    for (const TPCapAddress& A : D.Addresses) {
      TIPAddr Address;
      if (!SockAddrToIPAddr(A, Address)) continue;
      Local.push_back(Address);
      // Each address replaces the one before, up to the first IPv4 address, which stays.
      if (!HasIPv4) If.Address = Address;
      HasIPv4 = HasIPv4 || Address.Ver == atIPv4;
    }
    Interfaces.push_back(std::move(If));
  }
  std::lock_guard<std::mutex> G(FAddressLock);
  FLocalAddresses = std::move(Local);
}

void TWinPCap::SetIgnoreRanges(const TIPAddrPairListEx& Ranges) {
  std::lock_guard<std::mutex> G(FRangeLock);
  FIgnoreRanges.Assign(Ranges);
}

// Stopping first means that a bad index or a failed open leaves no capture running. A negative
// InterfaceIndex turns into a huge size_t, so at() throws for it too.
void TWinPCap::Start() {
  Stop();
  const TWinPCapIf& Device = Interfaces.at(static_cast<size_t>(InterfaceIndex));
  FTrackConnections = CopySetting(KeepTrackOfConnections);
  // Held in a local until it runs: if opening or starting throws, FCaptureThread stays null and
  // IsRunning returns false.
  auto Thread = std::make_unique<TCaptureThread>(*this, Device.Name);
  Thread->Start();
  FCaptureThread = std::move(Thread);
}

bool TWinPCap::StartOnDevice(const std::string& Name) {
  bool Found = false;
  for (size_t I = 0; I < Interfaces.size(); ++I) {
    if (Interfaces[I].Name != Name) continue;
    InterfaceIndex = static_cast<int32_t>(I);
    Start();
    Found = true;
  }
  return Found;
}

// The local's destructor ends the thread and waits for it, so the caller blocks until the device
// is closed.
void TWinPCap::Stop() {
  // The field is cleared before the thread goes, so nothing sees a capture that is ending.
  std::unique_ptr<TCaptureThread> Thread = std::move(FCaptureThread);
}

void TWinPCap::HandlePacket(uint32_t CapturedLength, uint32_t WireLength, const uint8_t* Frame) {
  if (CapturedLength < 15) return;
  const TFrameInfo Info = ParseFrame(Frame, CapturedLength);
  if (!(Info.Flags & fiIPHeader)) return;
  // The length on the wire is counted, since the captured length is cut at SnapLength. The swap
  // brings the ports into host order: 0x5000 becomes 0x0050, port 80.
  AccountPacket(WireLength, Info.Source, Info.Destination, ByteSwap16(Info.SourcePort),
                ByteSwap16(Info.DestinationPort), Info.Protocol == IPProtoTCP);
}

bool TWinPCap::IsLocalAddress(const TIPAddr& Address) {
  std::lock_guard<std::mutex> G(FAddressLock);
  return std::find(FLocalAddresses.begin(), FLocalAddresses.end(), Address) != FLocalAddresses.end();
}

bool TWinPCap::IsIgnoredAddress(const TIPAddr& Address) {
  if (Address.IsBroadcast() || Address.IsEmpty() || Address.IsLoopback()) return true;
  {
    std::lock_guard<std::mutex> G(FRangeLock);
    for (const TIPAddrPair& R : FIgnoreRanges)
      if (Address.InRange(R.FLo, R.FHi)) return true;
  }
  return Address.Ver == atIPv6 && IsLocalIPv6(Address.V6Addr);
}

// Exactly one end must be local, and that end gives the direction. A 1500-byte frame from a local
// address to a foreign one that is not ignored adds 1500 to InternetBytesOut and, with tracking
// on, In 0 and Out 1500 to its connection.
void TWinPCap::AccountPacket(uint32_t WireLength, const TIPAddr& Source, const TIPAddr& Destination,
                             uint16_t SourcePort, uint16_t DestinationPort, bool IsTcp) {
  const bool SourceLocal = IsLocalAddress(Source), DestinationLocal = IsLocalAddress(Destination);
  if (SourceLocal == DestinationLocal) return;  // between two local or two foreign addresses
  const bool Outgoing = SourceLocal;
  const TIPAddr& Local = Outgoing ? Source : Destination;
  const TIPAddr& Remote = Outgoing ? Destination : Source;
  const uint16_t LocalPort = Outgoing ? SourcePort : DestinationPort;
  const uint16_t RemotePort = Outgoing ? DestinationPort : SourcePort;
  const bool Lan = IsIgnoredAddress(Remote);
  std::atomic<uint64_t>& Counter =
      Lan ? (Outgoing ? LanBytesOut : LanBytesIn) : (Outgoing ? InternetBytesOut : InternetBytesIn);
  Counter.fetch_add(WireLength);
  if (!FTrackConnections) return;
  const uint64_t In = Outgoing ? 0 : WireLength, Out = Outgoing ? WireLength : 0;
  if (IsTcp) {
    if (TcpConnections)
      AddConnectionTraffic(*TcpConnections, TTcpConnectionKey(Local, LocalPort, Remote, RemotePort), In, Out);
  } else if (UdpConnections) {
    // UDP traffic is keyed by the local end alone, so datagrams exchanged with different remote
    // hosts through one port add up in one row.
    AddConnectionTraffic(*UdpConnections, TUdpConnectionKey(Local, LocalPort), In, Out);
  }
}

void CreatePacketCapture() {
  if (!PacketCapture) PacketCapture = std::make_unique<TWinPCap>(CreateSystemPCapLibrary());
}

void FreePacketCapture() noexcept {
  RunGuarded([] { PacketCapture.reset(); });
}
