#pragma once
// The seam to the Remote Access Service: active connections, their counters and PPP addresses, the
// connect/disconnect notice, hang-up, and the phone book with the system's dial and entry dialogs,
// as plain data. What the dial-up logger decides from them stays portable.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The system's "buffer too small" answer of the enumerations.
inline constexpr uint32_t RasErrorBufferTooSmall = 603;

// One active connection. Handle is the system's connection handle, kept as a number.
struct TRasConnectionRow {
  uint64_t Handle = 0;
  std::string EntryName;
};

// The raw counters of a connection since it was made (32-bit, they wrap).
struct TRasStatistics {
  uint32_t BytesSent = 0;
  uint32_t BytesReceived = 0;
  uint32_t ConnectDurationMs = 0;
  uint32_t Bps = 0;  // the line speed, bits per second
};

// Which functions were found; each may be missing on its own.
struct TRasBindings {
  bool EnumConnections = false, HangUp = false, ConnectionNotification = false, GetConnectionStatistics = false,
       GetProjectionInfo = false;
  bool EnumEntries = false, DialDlg = false, EntryDlg = false;
  // The phone-book helpers work only with all three.
  bool Phonebook() const { return EnumEntries && DialDlg && EntryDlg; }
};

enum TRasWaitResult : uint8_t { rwSignaled, rwTimeout, rwFailed };

// An auto-reset event that the system sets whenever any connection comes or goes; Signal sets it too.
class IRasNotification {
public:
  virtual ~IRasNotification() = default;
  virtual TRasWaitResult WaitFor(uint32_t Milliseconds) = 0;
  virtual void Signal() = 0;
};

class IRasApi {
public:
  virtual ~IRasApi() = default;
  virtual TRasBindings Bindings() const = 0;
  // One enumeration with room for Capacity records. 0 on success (Rows holds them); on
  // RasErrorBufferTooSmall Needed is the number of records the system asks room for; any other
  // code is a failure. Rows is empty whenever the result is not 0.
  virtual uint32_t EnumConnections(uint32_t Capacity, std::vector<TRasConnectionRow>& Rows, uint32_t& Needed) const = 0;
  // False when the call fails or the function is missing.
  virtual bool GetStatistics(uint64_t Handle, TRasStatistics& Statistics) const = 0;
  // The server address text of the connection's PPP IPv4 projection; false when it cannot be read.
  virtual bool GetServerAddress(uint64_t Handle, std::string& Address) const = 0;
  virtual bool HangUp(uint64_t Handle) const = 0;
  // An event registered for the connect and disconnect notices of all connections; raises EOSError
  // when the system refuses the registration.
  virtual std::unique_ptr<IRasNotification> WatchConnections() const = 0;
  // The default phone book's entry names, with the same contract as EnumConnections.
  virtual uint32_t EnumEntries(uint32_t Capacity, std::vector<std::string>& Names, uint32_t& Needed) const = 0;
  // The system's entry dialog; true when the user confirmed it.
  virtual bool EntryDialog(const std::string& EntryName) const = 0;
  // The system's dial dialog; true when the connection was made.
  virtual bool DialDialog(const std::string& EntryName) const = 0;
};

// The system's service; on the host build one where nothing is bound.
const IRasApi& SystemRasApi();

// The usual room of each enumeration: 17 connection records, and the 4096-byte entry buffer (7 names).
inline constexpr uint32_t RasConnectionRoom = 17;
inline constexpr uint32_t RasEntryRoom = 4096 / 520;

// One enumeration with the usual room, and when the system asks for more, one more with the room it
// asked for, so a long list is not lost. False (Out empty) when neither call succeeded.
template <class T, class F>
bool EnumerateWithRoom(uint32_t Capacity, std::vector<T>& Out, F Call) {
  uint32_t Needed = 0;
  uint32_t R = Call(Capacity, Out, Needed);
  if (R == RasErrorBufferTooSmall && Needed > Capacity) R = Call(Needed, Out, Needed);
  if (R != 0) Out.clear();
  return R == 0;
}
