#pragma once
// The packet-capture engine: reads every frame that crosses one capture device and splits its bytes
// into traffic that stays in the local network (LAN) and traffic that leaves it (Internet), and
// optionally adds each frame to the connection tables. All methods run on the GUI thread except
// HandlePacket and what it calls, which run on the capture thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "common/IPAddr.h"
#include "common/Thread.h"
#include "engine/CaptureFrames.h"
#include "engine/CaptureLibrary.h"
#include "engine/IgnoreRanges.h"

// A capture device that cannot be opened; the message is the library's text.
class ECaptureError : public Exception {
public:
  using Exception::Exception;
};

struct TWinPCapIf {
  std::string Description;  // shown to the user
  std::string Name;         // passed to the library unchanged
  TIPAddr Address;          // the first IPv4 address, else the last IPv6 one, else empty
};

// The device description without the driver's decorations around the adapter name.
std::string CleanDeviceDescription(const std::string& Description);
// Family 2 is IPv4, 23 IPv6 (the Windows numbers); false for any other family.
bool SockAddrToIPAddr(const TPCapAddress& From, TIPAddr& To);

class TWinPCap : public IPacketSink {
public:
  // Every header the decoder reads, ports of tagged IPv6 frames included, and no more.
  static constexpr int SnapLength = FrameHeadersLength, ReadTimeout = 500;
  static constexpr const char* FilterText = "ether proto \\ip or \\ip6";

  // Binds the library at once; the engine works without it (IsAvailable is then false).
  explicit TWinPCap(std::unique_ptr<IPCapLibrary> Library);
  ~TWinPCap() override;
  TWinPCap(const TWinPCap&) = delete;
  TWinPCap& operator=(const TWinPCap&) = delete;

  // Tries to bind the library again when it is not bound yet.
  bool IsAvailable();
  // Rebuilds Interfaces and the local addresses. A listing failure empties Interfaces and keeps
  // the local addresses.
  void RefreshInterfaces();
  void SetIgnoreRanges(const TIPAddrPairListEx& Ranges);
  // Stops, then captures on Interfaces[InterfaceIndex]; raises ECaptureError (or std::out_of_range
  // for a bad index) and is then stopped. Whether frames reach the connection tables is decided
  // here, from KeepTrackOfConnections.
  void Start();
  // Sets InterfaceIndex to every device named Name in turn and starts it (so the last one wins);
  // false when no device has that name.
  bool StartOnDevice(const std::string& Name);
  // Ends the capture; nothing happens when none runs.
  void Stop();
  // A capture was started and not stopped, even when its loop has ended by itself.
  bool IsRunning() const { return FCaptureThread != nullptr; }

  // Waits up to Seconds for the capture driver's service to run, when it is an automatically started
  // kernel driver. Returns whatever happened.
  static void WaitForNPFService(uint32_t Seconds);

  // Capture thread.
  void HandlePacket(uint32_t CapturedLength, uint32_t WireLength, const uint8_t* Frame) override;
  bool IsLocalAddress(const TIPAddr& Address);
  bool IsIgnoredAddress(const TIPAddr& Address);

  int32_t InterfaceIndex = 0;
  std::vector<TWinPCapIf> Interfaces;
  // Grow by locked additions; readers take them without a lock. 64-bit, so a fast link never wraps
  // them (each wrap would cost the tick a sample).
  std::atomic<uint64_t> LanBytesIn{0}, LanBytesOut{0}, InternetBytesIn{0}, InternetBytesOut{0};

private:
  class TCaptureThread;
  void Load();
  void AccountPacket(uint32_t WireLength, const TIPAddr& Source, const TIPAddr& Destination, uint16_t SourcePort,
                     uint16_t DestinationPort, bool IsTcp);

  std::unique_ptr<IPCapLibrary> FLibrary;
  std::unique_ptr<TCaptureThread> FCaptureThread;
  bool FLoaded = false;
  std::atomic<bool> FTrackConnections{false};
  std::mutex FRangeLock;
  TIPAddrPairListEx FIgnoreRanges;
  std::mutex FAddressLock;
  TIPAddrList FLocalAddresses;
};

// The process-wide engine over the system's library; made at start-up and freed at the end.
extern std::unique_ptr<TWinPCap> PacketCapture;
void CreatePacketCapture();
void FreePacketCapture() noexcept;
