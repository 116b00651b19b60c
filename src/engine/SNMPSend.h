#pragma once
// An SNMP client over UDP for SNMPv1, SNMPv2c and SNMPv3 (user-based security): one request, one
// reply. SNMPv3 learns the agent's engine (identifier, boots, time) by discovery on first use and again
// when the agent reports the engine unknown or the time outside its window.
#include <cstdint>
#include <string>

#include "common/Crypto.h"
#include "common/Socket.h"
#include "engine/SNMPMessage.h"
#include "engine/SNMPUsm.h"

enum TSNMPProtocol : uint8_t { spV1, spV2c, spV3 };
enum TSNMPSecurityLevel : uint8_t { slNoAuthNoPriv, slAuthNoPriv, slAuthPriv };

class TSNMPSend {
public:
  TSNMPSend();

  TSNMPProtocol Version = spV1;
  std::string Community = "public";
  std::string UserName;
  TSNMPSecurityLevel SecurityLevel = slNoAuthNoPriv;
  THashAlgorithm AuthMode = haMD5;
  TSNMPPrivMode PrivMode = pmDES;
  std::string AuthPassword, PrivPassword;

  TSocketAddress Target{0, 161};
  int TimeoutMs = 5000;

  TSNMPPdu Query;  // the caller sets type, request id and bindings
  TSNMPPdu Reply;

  // Clears the query and the reply; the configuration, the learned engine and the request id stay.
  void Reset();
  // The query's request id moves on by one (from a random start, past the largest back to 1).
  void NextRequestId();
  // Sends Query and waits for the reply with its request id: false when none came in time. Replies
  // that fail authentication are ignored; an agent's report of a security failure raises
  // ESNMPException.
  bool SendRequest();
  // Requests sent since the client was made, discovery included.
  int32_t RequestCount() const { return FRequestCount; }

private:
  bool SendCommunity();
  bool SendV3();
  bool Discover();
  // Sends a datagram and waits for one from the target accepted by Accept; false on time-out.
  template <class TAccept> bool Exchange(const std::string& Datagram, TAccept Accept);
  std::string EncodeV3(const TSNMPPdu& Pdu, bool Secure);
  // A reply to MsgID, authenticated and decrypted as the level asks; false when it is not one.
  bool ReadV3(const std::string& Datagram, int32_t MsgID, bool Secure, TSNMPPdu& Pdu, TUsmParameters& Usm);
  void PrepareKeys();
  int32_t EngineTimeNow() const;

  TSocket FSocket;
  int32_t FRequestCount = 0;
  int32_t FMsgID;
  uint64_t FSalt;
  // The learned engine and the keys localised to it.
  std::string FEngineID;
  int32_t FBoots = 0, FTime = 0;
  uint64_t FTimeTick = 0;
  TSocketAddress FEngineTarget;
  std::string FKeysFor, FAuthKey, FPrivKey;
};
