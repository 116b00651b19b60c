/*
 * Encodes and decodes SNMP messages as nested BER elements, each a tag, a length and a content.
 * Encoders work from the inside out: the content is finished first, because BerTLV must know its
 * size to write the length before it. Decoders work from the outside in: TBerReader::Enter checks
 * an element's tag and returns a reader confined to its content. All such readers refer to the
 * same string and use offsets into it, so that string must outlive them. ReadHeader checks each
 * length against the current range, which bounds the reads that follow.
 */
#include "engine/SNMPMessage.h"

namespace {

[[noreturn]] void Malformed() { throw ESNMPException("Malformed SNMP message"); }

// Lengths below 128 take one byte. Longer ones start with 0x80 plus the number of length bytes,
// then the length with its high byte first: 300 becomes 82 01 2C.
std::string BerLength(size_t N) {
  if (N < 0x80) return std::string(1, static_cast<char>(N));
  std::string Bytes;
  for (; N; N >>= 8) Bytes.insert(Bytes.begin(), static_cast<char>(N & 0xFF));
  return static_cast<char>(0x80 | Bytes.size()) + Bytes;
}

// Writes seven bits per byte, high bits first, with the top bit set on every byte but the last:
// 300 becomes 82 2C. Zero still gives one byte.
void PutBase128(std::string& Out, uint32_t V) {
  std::string Bytes(1, static_cast<char>(V & 0x7F));
  for (V >>= 7; V; V >>= 7) Bytes.insert(Bytes.begin(), static_cast<char>(0x80 | (V & 0x7F)));
  Out += Bytes;
}

}  // namespace

TBerReader::TBerReader(const std::string& Data, size_t Begin, size_t End) : FData(Data), FPos(Begin), FEnd(End) {
  if (End > Data.size() || Begin > End) Malformed();
}

uint8_t TBerReader::PeekTag() const {
  if (AtEnd()) Malformed();
  return static_cast<uint8_t>(FData[FPos]);
}

size_t TBerReader::ReadHeader(uint8_t& Tag) {
  // FPos never passes FEnd, so this subtraction cannot wrap around.
  if (FEnd - FPos < 2) Malformed();
  Tag = static_cast<uint8_t>(FData[FPos++]);
  size_t Len = static_cast<uint8_t>(FData[FPos++]);
  if (Len & 0x80) {
    const size_t Count = Len & 0x7F;
    // A count of 0 is BER's indefinite length, which is refused. At most four length bytes are
    // taken, so Len stays within 32 bits.
    if (Count == 0 || Count > 4 || FEnd - FPos < Count) Malformed();
    Len = 0;
    for (size_t I = 0; I < Count; ++I) Len = Len << 8 | static_cast<uint8_t>(FData[FPos++]);
  }
  // Comparing with what is left, instead of adding Len to FPos first, keeps a huge length from
  // overflowing the sum.
  if (Len > FEnd - FPos) Malformed();
  return FPos + Len;
}

TBerReader TBerReader::Enter(uint8_t Tag) {
  uint8_t T = 0;
  const size_t End = ReadHeader(T);
  if (T != Tag) Malformed();
  TBerReader R(FData, FPos, End);
  // This reader moves past the whole element at once, so it continues with the next one however
  // much of R the caller reads.
  FPos = End;
  return R;
}

std::string TBerReader::ReadRaw(size_t* ContentOffset) {
  const size_t Start = FPos;
  uint8_t T = 0;
  const size_t End = ReadHeader(T);
  if (ContentOffset) *ContentOffset = FPos;
  FPos = End;
  return FData.substr(Start, End - Start);
}

int64_t TBerReader::ReadInteger(uint8_t Tag) {
  uint8_t T = 0;
  const size_t End = ReadHeader(T);
  if (T != Tag || End == FPos || End - FPos > 8) Malformed();
  // The first byte is read as signed, which extends the sign over the whole result: FF 7F gives
  // -129. The shifts that follow go through an unsigned type, so a negative value is not shifted
  // directly.
  int64_t V = static_cast<int8_t>(FData[FPos++]);
  while (FPos < End) V = static_cast<int64_t>(static_cast<uint64_t>(V) << 8 | static_cast<uint8_t>(FData[FPos++]));
  return V;
}

uint64_t TBerReader::ReadUnsigned(uint8_t Tag) {
  uint8_t T = 0;
  const size_t End = ReadHeader(T);
  // Nine bytes: a leading zero before a full 64-bit value.
  if (T != Tag || End == FPos || End - FPos > 9) Malformed();
  uint64_t V = 0;
  if (End - FPos == 9 && FData[FPos] != 0) Malformed();
  while (FPos < End) V = V << 8 | static_cast<uint8_t>(FData[FPos++]);
  return V;
}

std::string TBerReader::ReadOctets(uint8_t Tag, size_t* ContentOffset) {
  uint8_t T = 0;
  const size_t End = ReadHeader(T);
  if (T != Tag) Malformed();
  if (ContentOffset) *ContentOffset = FPos;
  std::string R = FData.substr(FPos, End - FPos);
  FPos = End;
  return R;
}

TSNMPOid TBerReader::ReadOid() {
  uint8_t T = 0;
  const size_t End = ReadHeader(T);
  if (T != stObjectIdentifier || End == FPos) Malformed();
  TSNMPOid Oid;
  uint64_t V = 0;
  size_t Digits = 0;
  for (; FPos < End; ++FPos) {
    const auto B = static_cast<uint8_t>(FData[FPos]);
    V = V << 7 | (B & 0x7F);
    // Five groups of seven bits make 35 bits, so V cannot overflow before it is compared with the
    // 32-bit limit.
    if (++Digits > 5 || V > 0xFFFFFFFFu) Malformed();
    if (B & 0x80) continue;
    if (Oid.empty()) {
      // The first encoded number joins the first two identifiers as 40 * first + second. 43 gives
      // 1 and 3; values from 80 up belong to 2, so 120 gives 2 and 40.
      const uint32_t First = V < 80 ? static_cast<uint32_t>(V / 40) : 2;
      Oid.push_back(First);
      Oid.push_back(static_cast<uint32_t>(V - 40 * First));
    } else {
      Oid.push_back(static_cast<uint32_t>(V));
    }
    V = 0;
    Digits = 0;
  }
  // Digits is still set when the content ends on a byte that announces another one, so the last
  // number is cut short.
  if (Digits) Malformed();
  return Oid;
}

TSNMPValue TBerReader::ReadValue() {
  TSNMPValue V;
  // The tag is only peeked at, because the read function chosen below reads the header again.
  V.Type = PeekTag();
  switch (V.Type) {
    case stInteger: V.Integer = ReadInteger(); break;
    case stObjectIdentifier: V.Object = ReadOid(); break;
    case stCounter32:
    case stGauge32:
    case stTimeTicks:
    case stCounter64:
    case stUInteger32: V.Unsigned = ReadUnsigned(V.Type); break;
    default: {
      // Octet strings, addresses, opaque values, NULL and the exceptions: the bytes as they are.
      size_t Content = 0;
      const std::string Raw = ReadRaw(&Content);
      // FPos now stands at the end of the content, so FPos - Content is its size and the tail of
      // Raw is the content without its header. For 40 04 0A 00 00 01 that is the last four of six
      // bytes.
      V.Bytes = Raw.substr(Raw.size() - (FPos - Content));
    }
  }
  return V;
}

TSNMPVarBind TBerReader::ReadVarBind() {
  // Name and value are read from a reader of their own, so neither can run into the next binding.
  TBerReader S = Enter(stSequence);
  TSNMPVarBind B;
  B.Name = S.ReadOid();
  B.Value = S.ReadValue();
  return B;
}

std::string BerTLV(uint8_t Tag, const std::string& Content) {
  return static_cast<char>(Tag) + BerLength(Content.size()) + Content;
}

std::string BerInteger(int64_t Value, uint8_t Tag) {
  std::string Bytes;
  auto U = static_cast<uint64_t>(Value);
  // Writes all eight bytes; the loop below then drops leading bytes that only repeat the sign. 128
  // keeps two bytes, 00 80, because 80 alone would read as -128.
  for (int I = 0; I < 8; ++I, U >>= 8) Bytes.insert(Bytes.begin(), static_cast<char>(U & 0xFF));
  // The shortest two's complement form.
  while (Bytes.size() > 1 && ((Bytes[0] == 0 && !(Bytes[1] & 0x80)) ||
                              (Bytes[0] == static_cast<char>(0xFF) && (Bytes[1] & 0x80))))
    Bytes.erase(0, 1);
  return BerTLV(Tag, Bytes);
}

std::string BerUnsigned(uint64_t Value, uint8_t Tag) {
  std::string Bytes;
  for (; Value; Value >>= 8) Bytes.insert(Bytes.begin(), static_cast<char>(Value & 0xFF));
  // The zero in front keeps a value with its top bit set from looking negative: 200 becomes 00 C8.
  // It also gives the value 0 its one content byte, as the loop produces none.
  if (Bytes.empty() || (Bytes[0] & 0x80)) Bytes.insert(Bytes.begin(), '\0');
  return BerTLV(Tag, Bytes);
}

std::string BerOctets(const std::string& Bytes, uint8_t Tag) { return BerTLV(Tag, Bytes); }

std::string BerOid(const TSNMPOid& Oid) {
  // The first two identifiers share one number, so under 0 and 1 the second must be below 40: 1.40
  // would encode as 80 and be read back as 2.0.
  if (Oid.size() < 2 || Oid[0] > 2 || (Oid[0] < 2 && Oid[1] >= 40)) throw ESNMPException("Invalid OID");
  std::string C;
  PutBase128(C, Oid[0] * 40 + Oid[1]);
  for (size_t I = 2; I < Oid.size(); ++I) PutBase128(C, Oid[I]);
  return BerTLV(stObjectIdentifier, C);
}

std::string BerValue(const TSNMPValue& V) {
  switch (V.Type) {
    case stInteger: return BerInteger(V.Integer);
    case stObjectIdentifier: return BerOid(V.Object);
    case stCounter32:
    case stGauge32:
    case stTimeTicks:
    case stCounter64:
    case stUInteger32: return BerUnsigned(V.Unsigned, V.Type);
    default: return BerTLV(V.Type, V.Bytes);
  }
}

std::string EncodePdu(const TSNMPPdu& Pdu) {
  std::string List;
  for (const TSNMPVarBind& B : Pdu.VarBinds) List += BerTLV(stSequence, BerOid(B.Name) + BerValue(B.Value));
  return BerTLV(Pdu.Type, BerInteger(Pdu.RequestId) + BerInteger(Pdu.ErrorStatus) + BerInteger(Pdu.ErrorIndex) +
                              BerTLV(stSequence, List));
}

TSNMPPdu DecodePdu(TBerReader& Reader) {
  TSNMPPdu Pdu;
  Pdu.Type = Reader.PeekTag();
  // Any tag from 0xA0 to 0xA8 passes, including those in the range that have no constant; telling
  // them apart is left to the caller.
  if (Pdu.Type < SNMPGetRequest || Pdu.Type > SNMPReport) Malformed();
  TBerReader P = Reader.Enter(Pdu.Type);
  Pdu.RequestId = static_cast<int32_t>(P.ReadInteger());
  Pdu.ErrorStatus = static_cast<int32_t>(P.ReadInteger());
  Pdu.ErrorIndex = static_cast<int32_t>(P.ReadInteger());
  // The bindings have no count; they are read until this inner range is used up, and an empty list
  // is valid.
  TBerReader L = P.Enter(stSequence);
  while (!L.AtEnd()) Pdu.VarBinds.push_back(L.ReadVarBind());
  return Pdu;
}

std::string EncodeCommunityMessage(int32_t WireVersion, const std::string& Community, const TSNMPPdu& Pdu) {
  return BerTLV(stSequence, BerInteger(WireVersion) + BerOctets(Community) + EncodePdu(Pdu));
}

void DecodeCommunityMessage(const std::string& Datagram, int32_t& WireVersion, std::string& Community,
                            TSNMPPdu& Pdu) {
  TBerReader Outer(Datagram);
  TBerReader M = Outer.Enter(stSequence);
  // The version is handed on unchecked. It and the community are already stored if decoding the
  // PDU then throws.
  WireVersion = static_cast<int32_t>(M.ReadInteger());
  Community = M.ReadOctets();
  Pdu = DecodePdu(M);
}

int64_t MessageVersion(const std::string& Datagram) {
  TBerReader Outer(Datagram);
  // Only the first field is read, which is enough because community and SNMPv3 messages both begin
  // with the version.
  TBerReader M = Outer.Enter(stSequence);
  return M.ReadInteger();
}

std::string EncodeV3Message(const TSNMPv3Message& Msg) {
  // The closing 3 is the number of the user-based security model, which DecodeV3Message insists on
  // as well.
  const std::string Global = BerTLV(stSequence, BerInteger(Msg.MsgID) + BerInteger(Msg.MaxSize) +
                                                    BerOctets(std::string(1, static_cast<char>(Msg.Flags))) +
                                                    BerInteger(3));
  const TUsmParameters& U = Msg.Usm;
  const std::string Usm =
      BerTLV(stSequence, BerOctets(U.EngineID) + BerInteger(U.EngineBoots) + BerInteger(U.EngineTime) +
                             BerOctets(U.UserName) + BerOctets(U.AuthParams) + BerOctets(U.PrivParams));
  // The security parameters are a sequence wrapped in an octet string, hence the second wrapping.
  // Msg.Data goes in as it is, since it already carries its own tag and length.
  return BerTLV(stSequence, BerInteger(3) + Global + BerOctets(Usm) + Msg.Data);
}

TSNMPv3Message DecodeV3Message(const std::string& Datagram) {
  TSNMPv3Message Msg;
  TBerReader Outer(Datagram);
  TBerReader M = Outer.Enter(stSequence);
  if (M.ReadInteger() != 3) Malformed();
  TBerReader G = M.Enter(stSequence);
  Msg.MsgID = static_cast<int32_t>(G.ReadInteger());
  Msg.MaxSize = static_cast<int32_t>(G.ReadInteger());
  const std::string Flags = G.ReadOctets();
  if (Flags.size() != 1) Malformed();
  Msg.Flags = static_cast<uint8_t>(Flags[0]);
  if (G.ReadInteger() != 3) throw ESNMPException("Unsupported SNMPv3 security model");
  // The security parameters are an octet string holding a sequence: read it in place so that the
  // offset of the authentication parameters is one of the datagram.
  TBerReader SP = M.Enter(4);
  TBerReader U = SP.Enter(stSequence);
  Msg.Usm.EngineID = U.ReadOctets();
  Msg.Usm.EngineBoots = static_cast<int32_t>(U.ReadInteger());
  Msg.Usm.EngineTime = static_cast<int32_t>(U.ReadInteger());
  Msg.Usm.UserName = U.ReadOctets();
  Msg.Usm.AuthParams = U.ReadOctets(4, &Msg.AuthParamsOffset);
  Msg.Usm.PrivParams = U.ReadOctets();
  // Taken whole with its header, so the same line serves a plain scoped PDU and an encrypted one;
  // Flags tells the caller which it is.
  Msg.Data = M.ReadRaw();
  return Msg;
}

std::string EncodeScopedPdu(const std::string& ContextEngineID, const TSNMPPdu& Pdu) {
  // The second octet string is the context name, which is always sent empty.
  return BerTLV(stSequence, BerOctets(ContextEngineID) + BerOctets({}) + EncodePdu(Pdu));
}

TSNMPPdu DecodeScopedPdu(const std::string& Encoded) {
  TBerReader Outer(Encoded);
  TBerReader S = Outer.Enter(stSequence);
  // The context engine ID and context name are read only to move on to the PDU; their values are
  // dropped.
  S.ReadOctets();
  S.ReadOctets();
  return DecodePdu(S);
}
