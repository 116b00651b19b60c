#include "engine/LanWire.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <tuple>

#include "common/SQLiteDB.h"
#include "common/Utf.h"
#include "engine/DiskDB.h"
#include "platform/AnsiText.h"

namespace {

// The byte before each value tells the reader its type and width; writer and reader on both
// computers must agree on it.
enum : uint8_t {
  vtInt8 = 0x02,
  vtInt16 = 0x03,
  vtInt32 = 0x04,
  vtString = 0x06,
  vtLString = 0x0C,
  vtWString = 0x12,
  vtInt64 = 0x13,
  vtUtf8String = 0x14
};

constexpr std::string_view Signature = "TPF0";

// Low byte first whatever the machine's own order: 300 in two bytes gives 2C 01.
void PutLE(std::string& Out, uint64_t Value, int Bytes) {
  for (int I = 0; I < Bytes; ++I) Out += static_cast<char>((Value >> (8 * I)) & 0xFF);
}

// Data must hold at least four bytes; the callers check that first.
uint32_t GetLE32(std::string_view Data) {
  uint32_t V = 0;
  for (int I = 3; I >= 0; --I) V = (V << 8) | static_cast<uint8_t>(Data[static_cast<size_t>(I)]);
  return V;
}

}  // namespace

void TValueWriter::Put(uint64_t Value, int Bytes) { PutLE(FData, Value, Bytes); }

void TValueWriter::WriteSignature() { FData += Signature; }

void TValueWriter::WriteString(std::string_view Utf8) {
  const std::u16string Wide = Utf8ToUtf16(Utf8);
  // Takes UTF-16 where UTF-8 would be no shorter: "é" has 2 bytes for 1 unit and goes wide, "aé"
  // has 3 bytes against 4 and stays UTF-8. An empty string meets the test too and goes out as a
  // wide string of length 0.
  if (Utf8.size() >= 2 * Wide.size()) {
    FData += static_cast<char>(vtWString);
    Put(Wide.size(), 4);
    for (char16_t C : Wide) Put(C, 2);
    return;
  }
  // The two short forms are read back as ANSI text, so only ASCII, the same in the usual code
  // pages, may use them.
  const bool Ascii = std::all_of(Utf8.begin(), Utf8.end(), [](char C) { return static_cast<uint8_t>(C) < 0x80; });
  if (!Ascii) {
    FData += static_cast<char>(vtUtf8String);
    Put(Utf8.size(), 4);
  } else if (Utf8.size() >= 256) {
    FData += static_cast<char>(vtLString);
    Put(Utf8.size(), 4);
  } else {
    FData += static_cast<char>(vtString);
    Put(Utf8.size(), 1);
  }
  FData += Utf8;
}

void TValueWriter::WriteInteger(int32_t Value) {
  // Keeps the two's complement bits, of which the low bytes suffice: -2 is sent as FE and the
  // reader extends the sign.
  const uint64_t Bits = static_cast<uint32_t>(Value);
  if (Value >= -128 && Value <= 127) {
    FData += static_cast<char>(vtInt8);
    Put(Bits, 1);
  } else if (Value >= -32768 && Value <= 32767) {
    FData += static_cast<char>(vtInt16);
    Put(Bits, 2);
  } else {
    FData += static_cast<char>(vtInt32);
    Put(Bits, 4);
  }
}

void TValueWriter::WriteInt64(int64_t Value) {
  // Small values take the shorter integer forms, which ReadInt64 accepts as well.
  if (Value >= INT32_MIN && Value <= INT32_MAX) return WriteInteger(static_cast<int32_t>(Value));
  FData += static_cast<char>(vtInt64);
  Put(static_cast<uint64_t>(Value), 8);
}

std::string_view TValueReader::Take(size_t Count) {
  // Compares with what is left instead of adding to FPos, so a huge Count cannot overflow.
  if (Count > FData.size() - FPos) throw EValueStream("Stream read error");
  const std::string_view Part = FData.substr(FPos, Count);
  FPos += Count;
  return Part;
}

uint8_t TValueReader::Byte() { return static_cast<uint8_t>(Take(1)[0]); }

uint64_t TValueReader::Get(int Bytes) {
  const std::string_view Part = Take(static_cast<size_t>(Bytes));
  uint64_t V = 0;
  for (int I = Bytes - 1; I >= 0; --I) V = (V << 8) | static_cast<uint8_t>(Part[static_cast<size_t>(I)]);
  return V;
}

void TValueReader::Expect(uint8_t Tag) {
  if (Byte() != Tag) throw EValueStream("Invalid property value");
}

void TValueReader::ReadSignature() {
  if (Take(Signature.size()) != Signature) throw EValueStream("Invalid stream format");
}

// Only looks at the next byte and leaves it unread. Data that stops without the closing zero
// raises, so a cut-off reply does not pass for a short one.
bool TValueReader::EndOfList() {
  if (FPos >= FData.size()) throw EValueStream("Stream read error");
  return FData[FPos] == '\0';
}

std::string TValueReader::ReadString() {
  switch (Byte()) {
    case vtString: return AnsiToUtf8(Take(Get(1)));
    case vtLString: return AnsiToUtf8(Take(Get(4)));
    case vtUtf8String: return std::string(Take(Get(4)));
    case vtWString: {
      const uint64_t Count = Get(4);
      // Checked before the text is made, so a false count cannot ask for gigabytes.
      if (Count > (FData.size() - FPos) / 2) throw EValueStream("Stream read error");
      std::u16string Wide;
      for (uint64_t I = 0; I < Count; ++I) Wide += static_cast<char16_t>(Get(2));
      return Utf16ToUtf8(Wide);
    }
    default: throw EValueStream("Invalid property value");
  }
}

int32_t TValueReader::ReadInteger() {
  switch (Byte()) {
    case vtInt8: return static_cast<int8_t>(Get(1));
    case vtInt16: return static_cast<int16_t>(Get(2));
    case vtInt32: return static_cast<int32_t>(static_cast<uint32_t>(Get(4)));
    default: throw EValueStream("Invalid property value");
  }
}

int64_t TValueReader::ReadInt64() {
  // Peeks at the tag, because ReadInteger must still find it when the value is a narrower one.
  // Empty data also goes there and raises.
  if (FPos < FData.size() && static_cast<uint8_t>(FData[FPos]) == vtInt64) {
    Byte();
    return static_cast<int64_t>(Get(8));
  }
  return ReadInteger();
}

// The order of these fields is the format: ImportPeerUsage reads them in the same order, so a
// change here needs the same one there.
std::string EncodeUsageReply(const std::string& ComputerName, const std::vector<TPeerUsageRow>& Rows) {
  TValueWriter W;
  W.WriteSignature();
  W.WriteString(ComputerName);
  W.WriteListBegin();
  for (const TPeerUsageRow& R : Rows) {
    W.WriteString(R.UserName);
    W.WriteInteger(R.Day);
    W.WriteInteger(R.Hour);
    W.WriteInt64(R.In);
    W.WriteInt64(R.Out);
    W.WriteInteger(R.DialupSeconds);
  }
  W.WriteListEnd();
  return W.Data();
}

std::string BuildUsageReply(TSQLiteDB& DB, const std::string& ComputerName, bool WithRows) {
  std::vector<TPeerUsageRow> Rows;
  if (WithRows) {
    // The lock covers only the query; encoding, and later sending, happen after it is released.
    TSQLiteLock L(DB);
    DB.OpenQuery("SELECT USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION FROM usage");
    while (DB.Next())
      Rows.push_back({DB.GetFieldAsString(0), DB.GetFieldAsInt(1), DB.GetFieldAsInt(2), DB.GetFieldAsInt64(3),
                      DB.GetFieldAsInt64(4), DB.GetFieldAsInt(5)});
    DB.FreeQuery();
  }
  return EncodeUsageReply(ComputerName, Rows);
}

std::vector<TPeerUsageRow> DecodeUsageReply(std::string_view Reply) {
  TValueReader R(Reply);
  R.ReadSignature();
  R.ReadString();  // the name the peer claims
  R.ReadListBegin();
  std::vector<TPeerUsageRow> Rows;
  while (!R.EndOfList()) {
    TPeerUsageRow Row;
    Row.UserName = R.ReadString();
    Row.Day = R.ReadInteger();
    Row.Hour = R.ReadInteger();
    Row.In = R.ReadInt64();
    Row.Out = R.ReadInt64();
    Row.DialupSeconds = R.ReadInteger();
    // A peer's word is not taken for rows no link could have made: the whole reply is refused.
    if (Row.Day < FirstUsageRowDay || Row.Hour < 0 || Row.Hour > 23 || Row.In < 0 || Row.Out < 0 ||
        Row.In > MaxUsageRowBytes || Row.Out > MaxUsageRowBytes || Row.DialupSeconds < 0)
      throw EValueStream("Invalid property value");
    Rows.push_back(std::move(Row));
  }
  R.ReadListEnd();
  return Rows;
}

void DropUnchangedPeerRows(TSQLiteDB& Reader, std::vector<TPeerUsageRow>& Rows, const std::string& ComputerName) {
  const auto Key = [](const TPeerUsageRow& R) { return std::tie(R.UserName, R.Day, R.Hour); };
  std::stable_sort(Rows.begin(), Rows.end(), [&](const auto& A, const auto& B) { return Key(A) < Key(B); });
  // Of the rows of one hour the last counts, as each replaces the one before.
  size_t N = 0;
  for (size_t I = 0; I < Rows.size(); ++I) {
    if (N > 0 && Key(Rows[N - 1]) == Key(Rows[I])) Rows[N - 1] = std::move(Rows[I]);
    else if (N++ != I) Rows[N - 1] = std::move(Rows[I]);
  }
  Rows.resize(N);
  // Both in key order (the table's primary key): one walk. An order that differed anywhere would
  // only take unchanged rows for changed ones.
  std::vector<bool> Same(Rows.size(), false);
  size_t I = 0;
  Reader.OpenQuery(
      "SELECT USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION FROM peer_usage WHERE COMP_NAME = ? "
      "ORDER BY USER_NAME, DAY, HOUR");
  try {
    Reader.SetParamAsString(1, ComputerName);
    while (I < Rows.size() && Reader.Next()) {
      const TPeerUsageRow Held{Reader.GetFieldAsString(0), Reader.GetFieldAsInt(1), Reader.GetFieldAsInt(2),
                               Reader.GetFieldAsInt64(3), Reader.GetFieldAsInt64(4), Reader.GetFieldAsInt(5)};
      while (I < Rows.size() && Key(Rows[I]) < Key(Held)) ++I;
      if (I < Rows.size() && Key(Rows[I]) == Key(Held)) {
        const TPeerUsageRow& R = Rows[I];
        Same[I++] = R.In == Held.In && R.Out == Held.Out && R.DialupSeconds == Held.DialupSeconds;
      }
    }
  } catch (...) {
    Reader.FreeQuery();
    throw;
  }
  Reader.FreeQuery();
  N = 0;
  for (I = 0; I < Rows.size(); ++I)
    if (!Same[I] && N++ != I) Rows[N - 1] = std::move(Rows[I]);
  Rows.resize(N);
}

TPeerImport StorePeerUsage(TSQLiteDB& DB, std::span<const TPeerUsageRow> Rows, const std::string& ComputerName,
                           int BusyWaitMs) {
  TSQLiteLock L(DB);
  const TBusyWait Wait(DB, BusyWaitMs);
  DB.BeginTrans();
  try {
    DB.OpenQuery(
        "INSERT OR REPLACE INTO peer_usage (COMP_NAME, USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (const TPeerUsageRow& R : Rows) {
      DB.SetParamAsString(1, ComputerName);
      DB.SetParamAsString(2, R.UserName);
      DB.SetParamAsInt(3, R.Day);
      DB.SetParamAsInt(4, R.Hour);
      DB.SetParamAsInt64(5, R.In);
      DB.SetParamAsInt64(6, R.Out);
      DB.SetParamAsInt(7, R.DialupSeconds);
      DB.Exec();
    }
    DB.FreeQuery();
    DB.CommitTrans();
    return piWritten;
  } catch (const Exception& E) {
    if (DB.QueryOpen()) DB.FreeQuery();
    DB.RollbackTrans();
    const auto* Failure = dynamic_cast<const ESQLiteException*>(&E);
    return Failure && IsBusy(*Failure) ? piBusy : piRefused;
  }
}

TPeerImport ImportPeerUsage(TSQLiteDB& DB, std::string_view Reply, const std::string& ComputerName, int BusyWaitMs) {
  std::vector<TPeerUsageRow> Rows;
  try {
    Rows = DecodeUsageReply(Reply);
  } catch (const Exception&) {
    return piRefused;
  } catch (const std::bad_alloc&) {
    return piRefused;
  }
  return StorePeerUsage(DB, Rows, ComputerName, BusyWaitMs);
}

std::string FrameMessage(std::string_view Payload) {
  std::string Out;
  // The length does not count its own four bytes: the usage request is 4 as length, then 4 bytes
  // of code, 8 in all.
  PutLE(Out, Payload.size(), 4);
  Out += Payload;
  return Out;
}

std::string UsageRequest() {
  std::string Payload;
  PutLE(Payload, static_cast<uint32_t>(RequestUsageRows), 4);
  return FrameMessage(Payload);
}

bool MessageComplete(std::string_view Buffer) {
  // The first test keeps the unsigned subtraction from wrapping. With a length of 4, seven bytes
  // are incomplete and eight are complete; surplus bytes do no harm.
  return Buffer.size() >= 4 && Buffer.size() - 4 >= GetLE32(Buffer);
}

bool RequestCode(std::string_view Payload, int32_t& Code) {
  if (Payload.size() < 4) return false;
  Code = static_cast<int32_t>(GetLE32(Payload));
  return true;
}

std::string EncodeAnnouncement(const std::string& Name) {
  std::string Out;
  // No length or end mark is added; 16 units make 32 bytes, the most DecodeAnnouncement takes.
  for (char16_t C : Utf8ToUtf16(Name)) PutLE(Out, C, 2);
  return Out;
}

bool DecodeAnnouncement(std::string_view Datagram, std::string& Name) {
  if (Datagram.size() > 32) return false;
  std::u16string Wide;
  // Reads whole pairs, so an odd last byte is dropped, and a zero unit ends the name early.
  for (size_t I = 0; I + 1 < Datagram.size(); I += 2) {
    const char16_t C = static_cast<char16_t>(static_cast<uint8_t>(Datagram[I]) |
                                             static_cast<uint8_t>(Datagram[I + 1]) << 8);
    if (C == 0) break;
    Wide += C;
  }
  Name = Utf16ToUtf8(Wide);
  return true;
}

uint64_t SteadyMs() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

namespace {

// What is left of TotalMs since Start, capped at TimeoutMs; 0 once it has passed.
int WaitLeft(uint64_t Start, int TimeoutMs, int TotalMs) {
  if (TotalMs < 0) return TimeoutMs;
  const uint64_t Spent = SteadyMs() - Start;
  if (Spent >= static_cast<uint64_t>(TotalMs)) return 0;
  return static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(TotalMs) - Spent, static_cast<uint64_t>(TimeoutMs)));
}

}  // namespace

void TSocketMemoryStream::SendTo(TSocket& Socket, int TimeoutMs, int TotalMs) {
  const uint64_t Start = SteadyMs();
  try {
    std::string Prefix;
    PutLE(Prefix, Data.size(), 4);
    Socket.SetSendTimeout(TimeoutMs);
    Socket.SendAll(Prefix);
    for (size_t Pos = 0; Pos < Data.size(); Pos += LanChunkSize) {
      const int Left = WaitLeft(Start, TimeoutMs, TotalMs);
      if (Left <= 0) return;
      if (Left < TimeoutMs) Socket.SetSendTimeout(Left);
      Socket.SendAll(Data.data() + Pos, std::min(LanChunkSize, Data.size() - Pos));
    }
  } catch (const ESocketError&) {
    // A peer that went away gets the rest of nothing; the caller closes the socket.
  }
}

bool TSocketMemoryStream::ReceiveFrom(TSocket& Socket, int TimeoutMs, int TotalMs, size_t MaxSize) {
  const uint64_t Start = SteadyMs();
  std::string Buffer;
  char Chunk[LanChunkSize];
  try {
    bool Reserved = false;
    while (!MessageComplete(Buffer)) {
      if (Buffer.size() >= 4 && !Reserved) {
        if (GetLE32(Buffer) > MaxSize) return false;
        // Room for the whole message at once: growing by doubling would hold up to three times it.
        Buffer.reserve(4 + static_cast<size_t>(GetLE32(Buffer)));
        Reserved = true;
      }
      const int Left = WaitLeft(Start, TimeoutMs, TotalMs);
      if (Left <= 0) return false;
      const size_t N = Socket.Receive(Chunk, sizeof Chunk, Left);
      if (N == 0) break;
      Buffer.append(Chunk, N);
    }
    if (!MessageComplete(Buffer)) return false;
    // In place: a second copy would double the peak of a large reply.
    Buffer.resize(4 + GetLE32(Buffer));
    Buffer.erase(0, 4);
    Data = std::move(Buffer);
    return true;
  } catch (const ESocketError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
