#pragma once
// SNMP messages in BER as they travel over UDP: the PDU, the community message of SNMPv1 and
// SNMPv2c, and the pieces of the SNMPv3 message. Decoding raises ESNMPException on malformed input and
// never reads past the datagram.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/SNMPManager.h"
#include "engine/SNMPQuery.h"

// The exceptions an agent puts in place of a value (SNMPv2c and SNMPv3).
constexpr uint8_t stNoSuchObject = 0x80, stNoSuchInstance = 0x81, stEndOfMibView = 0x82;

struct TSNMPPdu {
  uint8_t Type = SNMPGetNextRequest;
  int32_t RequestId = 0;
  int32_t ErrorStatus = 0;  // non-repeaters of a GetBulk request
  int32_t ErrorIndex = 0;   // max-repetitions of a GetBulk request
  TSNMPVarBindList VarBinds;
};

// Reads the TLVs of one encoded range; positions are offsets into the whole datagram.
class TBerReader {
public:
  TBerReader(const std::string& Data, size_t Begin, size_t End);
  explicit TBerReader(const std::string& Data) : TBerReader(Data, 0, Data.size()) {}
  bool AtEnd() const { return FPos >= FEnd; }
  uint8_t PeekTag() const;
  // The content of the next TLV, which must carry Tag, as a reader of its own.
  TBerReader Enter(uint8_t Tag);
  // The next TLV whole (tag and length included), and where its content starts.
  std::string ReadRaw(size_t* ContentOffset = nullptr);
  int64_t ReadInteger(uint8_t Tag = 2);
  uint64_t ReadUnsigned(uint8_t Tag);
  std::string ReadOctets(uint8_t Tag = 4, size_t* ContentOffset = nullptr);
  TSNMPOid ReadOid();
  TSNMPValue ReadValue();
  TSNMPVarBind ReadVarBind();

private:
  // Reads tag and length; leaves FPos at the content and returns its end.
  size_t ReadHeader(uint8_t& Tag);
  const std::string& FData;
  size_t FPos, FEnd;
};

std::string BerTLV(uint8_t Tag, const std::string& Content);
std::string BerInteger(int64_t Value, uint8_t Tag = 2);
std::string BerUnsigned(uint64_t Value, uint8_t Tag);
std::string BerOctets(const std::string& Bytes, uint8_t Tag = 4);
std::string BerOid(const TSNMPOid& Oid);
std::string BerValue(const TSNMPValue& Value);

std::string EncodePdu(const TSNMPPdu& Pdu);
TSNMPPdu DecodePdu(TBerReader& Reader);

// SNMPv1 (wire version 0) and SNMPv2c (1).
std::string EncodeCommunityMessage(int32_t WireVersion, const std::string& Community, const TSNMPPdu& Pdu);
void DecodeCommunityMessage(const std::string& Datagram, int32_t& WireVersion, std::string& Community, TSNMPPdu& Pdu);

// SNMPv3 with the user-based security model.
constexpr uint8_t mfAuth = 1, mfPriv = 2, mfReportable = 4;

struct TUsmParameters {
  std::string EngineID;
  int32_t EngineBoots = 0, EngineTime = 0;
  std::string UserName, AuthParams, PrivParams;
};

struct TSNMPv3Message {
  int32_t MsgID = 0;
  int32_t MaxSize = 65507;
  uint8_t Flags = 0;
  TUsmParameters Usm;
  // The scoped PDU encoded, or (with mfPriv) the encrypted scoped PDU as an octet string.
  std::string Data;
  // Decoding: where the authentication parameters sit in the datagram.
  size_t AuthParamsOffset = 0;
};

std::string EncodeV3Message(const TSNMPv3Message& Message);
TSNMPv3Message DecodeV3Message(const std::string& Datagram);
// The wire version of any message: 0, 1 or 3.
int64_t MessageVersion(const std::string& Datagram);

std::string EncodeScopedPdu(const std::string& ContextEngineID, const TSNMPPdu& Pdu);
// Decrypted plaintext may carry padding after the scoped PDU: only the first TLV is read.
TSNMPPdu DecodeScopedPdu(const std::string& Encoded);
