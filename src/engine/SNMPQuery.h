#pragma once
// A walk of one or more table columns of an SNMP agent with GetNext requests over the system's SNMP
// manager, the answers kept as typed values with their text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "engine/SNMPManager.h"

class ESNMPException : public Exception {
public:
  using Exception::Exception;
};

// One answered variable binding, copied out of the manager's reply.
class TSNMPReply {
public:
  explicit TSNMPReply(TSNMPVarBind VarBind) : FVarBind(std::move(VarBind)) {}
  const TSNMPVarBind& VarBind() const { return FVarBind; }
  std::string ValueAsText() const;

private:
  TSNMPVarBind FVarBind;
};

// The most table rows a walk reads: no router has more interfaces, and an agent that keeps
// answering with new names cannot keep a walk going for ever.
constexpr size_t MaxSNMPWalkRows = 4096;

class TSNMPQuery {
public:
  // Opens the manager's session with the agent at once; one that cannot be opened makes every walk
  // come back empty.
  TSNMPQuery(const std::string& Agent, const std::string& Community, int32_t TimeOut, int32_t Retries,
             ISNMPManager& Manager = SystemSNMPManager());

  // Walks the columns of Oids side by side until an answer leaves the first row's columns, a request
  // fails, or (when StopValue is not empty) the third reply from the end reads StopValue. Raises
  // ESNMPException for no OIDs or one that the manager does not read.
  void Walk(const std::string& StopValue = {});

  std::vector<std::string> Oids;  // dotted text; the caller fills it
  std::vector<std::unique_ptr<TSNMPReply>> Replies;  // of the last walk, row by row
  std::string Community, Agent;
  int32_t Retries, TimeOut;

private:
  TSNMPVarBindList BuildRequest();
  ISNMPManager& FManager;
  std::unique_ptr<ISNMPSession> FSession;
};

// The text of a value as the walk reports it.
std::string SNMPValueText(const TSNMPValue& Value);
