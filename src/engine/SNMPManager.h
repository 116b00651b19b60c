#pragma once
// The seam to the system's SNMP manager library, as plain variable bindings: a session with one
// agent that answers requests. The walk logic over it is portable (SNMPQuery.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using TSNMPOid = std::vector<uint32_t>;

// The value type tags of the manager's variable bindings.
enum TSNMPType : uint8_t {
  stInteger = 2, stBitString = 3, stOctetString = 4, stNull = 5, stObjectIdentifier = 6, stSequence = 0x30,
  stIpAddress = 0x40, stCounter32 = 0x41, stGauge32 = 0x42, stTimeTicks = 0x43, stOpaque = 0x44,
  stCounter64 = 0x46, stUInteger32 = 0x47
};

struct TSNMPValue {
  uint8_t Type = stNull;
  int64_t Integer = 0;    // stInteger
  uint64_t Unsigned = 0;  // the counters, gauges, ticks and stUInteger32
  std::string Bytes;      // the strings, opaque values and the four bytes of an address
  TSNMPOid Object;        // stObjectIdentifier
};

struct TSNMPVarBind {
  TSNMPOid Name;
  TSNMPValue Value;
};
using TSNMPVarBindList = std::vector<TSNMPVarBind>;

constexpr uint8_t SNMPGetRequest = 0xA0, SNMPGetNextRequest = 0xA1, SNMPResponse = 0xA2, SNMPGetBulkRequest = 0xA5,
                  SNMPReport = 0xA8;

class ISNMPSession {
public:
  virtual ~ISNMPSession() = default;
  // Sends List and replaces it with the answer. False when the call itself failed.
  virtual bool Request(uint8_t PduType, TSNMPVarBindList& List, int32_t& ErrorStatus, int32_t& ErrorIndex) = 0;
};

class ISNMPManager {
public:
  virtual ~ISNMPManager() = default;
  // nullptr when no session can be opened with the agent.
  virtual std::unique_ptr<ISNMPSession> Open(const std::string& Agent, const std::string& Community, int32_t TimeOut,
                                             int32_t Retries) = 0;
  // The manager's reading of an object identifier; text without a leading "." is relative to its
  // default prefix.
  virtual bool StrToOid(const std::string& Text, TSNMPOid& Oid) = 0;
};

// The system's manager: the Windows management library bound at run time; none on the host, where
// every session fails to open.
ISNMPManager& SystemSNMPManager();

// "1.3.6.1" or ".1.3.6.1" as numbers; false when the text is no dotted identifier.
bool ParseDottedOid(const std::string& Text, TSNMPOid& Oid);
// The identifier as ".1.3.6.1".
std::string DottedOid(const TSNMPOid& Oid);
