#pragma once
// The packet-capture library as the capture engine needs it, over plain data. The Windows build
// binds wpcap.dll at run time; tests put a fake in its place.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One address of a capture device as the library gives it: the socket address family and the
// address bytes in network order (4 for IPv4, 16 for IPv6).
struct TPCapAddress {
  uint16_t Family = 0;
  std::array<uint8_t, 16> Bytes{};
};

struct TPCapDevice {
  std::string Name;
  std::string Description;  // empty when the library has none
  std::vector<TPCapAddress> Addresses;
};

// Receives each captured frame on the capture thread.
class IPacketSink {
public:
  virtual ~IPacketSink() = default;
  virtual void HandlePacket(uint32_t CapturedLength, uint32_t WireLength, const uint8_t* Frame) = 0;
};

struct TPCapHandle;  // an open capture, owned by the library

class IPCapLibrary {
public:
  virtual ~IPCapLibrary() = default;
  // Binds every function the engine uses; false (and nothing bound) when one is missing. A later
  // call tries again.
  virtual bool Load() = 0;
  virtual void Unload() = 0;
  // The local devices; false when the library cannot list them.
  virtual bool FindAllDevices(std::vector<TPCapDevice>& Devices) = 0;
  // nullptr with the library's text in Error when the device cannot be opened.
  virtual TPCapHandle* Open(const std::string& Name, int SnapLength, int Flags, int ReadTimeout,
                            std::string& Error) = 0;
  // Compiles Filter (optimised, no netmask) and sets it; false when it does not compile.
  virtual bool SetFilter(TPCapHandle* Handle, const std::string& Filter) = 0;
  // Hands the frames of one read (or none after the read time-out) to Sink. Negative when the
  // capture failed or BreakLoop was called.
  virtual int Dispatch(TPCapHandle* Handle, IPacketSink& Sink) = 0;
  // Any thread: makes the running or next Dispatch return a negative value.
  virtual void BreakLoop(TPCapHandle* Handle) = 0;
  virtual void Close(TPCapHandle* Handle) = 0;
};

// The system's library: wpcap.dll on Windows, none on the host build.
std::unique_ptr<IPCapLibrary> CreateSystemPCapLibrary();
