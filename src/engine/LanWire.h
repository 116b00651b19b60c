#pragma once
// What copies of the program on one LAN say to each other: the UDP name announcement, the framed TCP
// messages (a 4-byte little-endian length, then the payload), the value stream of the usage reply,
// and the import of a peer's reply into `peer_usage`.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/Exceptions.h"
#include "common/Socket.h"

class TSQLiteDB;

constexpr uint16_t LanExchangePort = 8703;
// Receive and send chunks on the exchange's TCP connections.
constexpr size_t LanChunkSize = 8194;
// The request code that asks for the usage rows.
constexpr int32_t RequestUsageRows = 0;
// A request is 8 bytes; a client that sends more than this without completing one is dropped.
constexpr size_t MaxRequestSize = 1024;
// A reply larger than this is refused rather than held in memory. Ten years of hourly rows of 24
// users, every hour of every day, with 20-character names, come to about 93 MB; a real reply is a
// few megabytes.
constexpr size_t MaxReplySize = 128u << 20;

class EValueStream : public Exception {
public:
  using Exception::Exception;
};

// The value stream of the usage reply, written. Integers are little-endian, each value carries a tag.
class TValueWriter {
public:
  void WriteSignature();
  void WriteString(std::string_view Utf8);
  void WriteInteger(int32_t Value);
  void WriteInt64(int64_t Value);
  void WriteListBegin() { FData += '\x01'; }
  void WriteListEnd() { FData += '\x00'; }
  const std::string& Data() const { return FData; }

private:
  void Put(uint64_t Value, int Bytes);
  std::string FData;
};

// The value stream read back; a wrong tag, a missing signature or an early end raises EValueStream.
class TValueReader {
public:
  explicit TValueReader(std::string_view Data) : FData(Data) {}
  void ReadSignature();
  std::string ReadString();
  int32_t ReadInteger();
  int64_t ReadInt64();
  void ReadListBegin() { Expect(1); }
  void ReadListEnd() { Expect(0); }
  // The next byte is the list end (not taken).
  bool EndOfList();

private:
  uint8_t Byte();
  uint64_t Get(int Bytes);
  std::string_view Take(size_t Count);
  void Expect(uint8_t Tag);
  std::string_view FData;
  size_t FPos = 0;
};

// One row of a computer's table `usage` as it travels.
struct TPeerUsageRow {
  std::string UserName;
  int32_t Day = 0, Hour = 0;
  int64_t In = 0, Out = 0;
  int32_t DialupSeconds = 0;
};

// The reply payload: signature, computer name, the rows.
std::string EncodeUsageReply(const std::string& ComputerName, const std::vector<TPeerUsageRow>& Rows);
// The reply payload with every row of `usage` (read under DB's lock), or with none.
std::string BuildUsageReply(TSQLiteDB& DB, const std::string& ComputerName, bool WithRows);

enum TPeerImport : uint8_t {
  piRefused,  // malformed, or the database failed: nothing changed
  piWritten,
  piBusy,     // another connection held the database for longer than the wait: nothing changed
};
// The rows of a reply payload (the name it claims is read and not trusted: any host could claim any
// computer's name); EValueStream when it is malformed or holds a row no link could have made.
std::vector<TPeerUsageRow> DecodeUsageReply(std::string_view Reply);
// Leaves in Rows those that `peer_usage` does not already hold with the same values for ComputerName,
// read through Reader (a connection that needs no lock of the shared one), in key order; the last of
// two rows of one hour counts. On an error Rows keeps one row of each hour.
void DropUnchangedPeerRows(TSQLiteDB& Reader, std::vector<TPeerUsageRow>& Rows, const std::string& ComputerName);
// Stores Rows in `peer_usage` under ComputerName, the name the peer is known by, in one transaction
// under the database lock. Waits at most BusyWaitMs (negative: the usage database's own wait) for
// another connection's write; the caller holds the lock that long. A failure changes nothing.
TPeerImport StorePeerUsage(TSQLiteDB& DB, std::span<const TPeerUsageRow> Rows, const std::string& ComputerName,
                           int BusyWaitMs = -1);
// Every row of a reply payload, stored as StorePeerUsage does; a malformed reply is refused.
TPeerImport ImportPeerUsage(TSQLiteDB& DB, std::string_view Reply, const std::string& ComputerName,
                            int BusyWaitMs = -1);

// A framed message: the 4-byte length, then Payload.
std::string FrameMessage(std::string_view Payload);
// The framed request for the usage rows: 04 00 00 00 00 00 00 00.
std::string UsageRequest();
// Whether Buffer holds a complete framed message (its announced length and the prefix).
bool MessageComplete(std::string_view Buffer);
// The request code of a request payload; false when the payload is shorter than 4 bytes.
bool RequestCode(std::string_view Payload, int32_t& Code);

// The computer's name as announced: UTF-16LE, no terminator.
std::string EncodeAnnouncement(const std::string& Name);
// The name in a datagram: its UTF-16 text up to the first zero character. False for a datagram of
// more than 32 bytes (16 characters), which is skipped.
bool DecodeAnnouncement(std::string_view Datagram, std::string& Name);

// Milliseconds of a clock that never jumps, for the exchange's time-outs.
uint64_t SteadyMs();

// A message buffer that sends itself to a socket, and fills itself from one, as one framed message.
class TSocketMemoryStream {
public:
  std::string Data;  // the payload
  // The length, then the payload in chunks; stops at a send that fails, that cannot go on for
  // TimeoutMs, or once TotalMs have passed (a peer that reads a byte now and then would hold the
  // sender for ever otherwise). A negative TotalMs sets no overall limit.
  void SendTo(TSocket& Socket, int TimeoutMs = 5000, int TotalMs = -1);
  // Receives one framed message into Data; false when the peer closed or failed before all of it
  // came, stayed silent for TimeoutMs, had not sent all of it within TotalMs (negative: no overall
  // limit), announced more than MaxSize bytes, or memory ran out.
  bool ReceiveFrom(TSocket& Socket, int TimeoutMs, int TotalMs = -1, size_t MaxSize = MaxReplySize);
};
