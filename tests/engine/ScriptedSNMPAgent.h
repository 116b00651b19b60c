#pragma once
// A scripted agent behind the system SNMP manager's seam, for the walks over it.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "common/Socket.h"
#include "engine/SNMPMessage.h"
#include "engine/SNMPQuery.h"

namespace {

TSNMPOid Oid(const std::string& Text) {
  TSNMPOid O;
  EXPECT_TRUE(ParseDottedOid(Text, O)) << Text;
  return O;
}

TSNMPValue Octets(const std::string& S) {
  TSNMPValue V;
  V.Type = stOctetString;
  V.Bytes = S;
  return V;
}

TSNMPValue Counter(uint64_t N) {
  TSNMPValue V;
  V.Type = stCounter32;
  V.Unsigned = N;
  return V;
}

// An agent with a sorted MIB that answers GetNext as a real one does, and a manager that reads
// identifiers without a leading dot as relative to 1.3.6.1.2.1, as the system's does.
class TScriptedAgent : public ISNMPManager {
public:
  std::map<TSNMPOid, TSNMPValue> Mib;
  std::vector<TSNMPVarBindList> Sent;
  std::vector<std::string> Parsed;
  bool OpenFails = false;
  int FailAtRequest = -1;    // the request (from 0) whose call fails
  int ErrorAtRequest = -1;   // the request that comes back with an error status
  bool Stuck = false;        // answers the asked identifier itself
  bool Endless = false;      // answers a row after every one asked, for ever

  class TSession : public ISNMPSession {
  public:
    explicit TSession(TScriptedAgent& A) : FAgent(A) {}
    bool Request(uint8_t Pdu, TSNMPVarBindList& List, int32_t& Status, int32_t& Index) override {
      EXPECT_EQ(Pdu, SNMPGetNextRequest);
      const int N = static_cast<int>(FAgent.Sent.size());
      FAgent.Sent.push_back(List);
      if (N == FAgent.FailAtRequest) return false;
      Status = N == FAgent.ErrorAtRequest ? 2 : 0;
      for (TSNMPVarBind& B : List) {
        if (FAgent.Stuck) continue;
        if (FAgent.Endless) {
          if (B.Name.size() < 11) B.Name.push_back(0);
          ++B.Name.back();
          B.Value = Octets("x");
          continue;
        }
        const auto It = FAgent.Mib.upper_bound(B.Name);
        if (It == FAgent.Mib.end()) {
          Status = 2;
          Index = 1;
          return true;
        }
        B = {It->first, It->second};
      }
      return true;
    }

  private:
    TScriptedAgent& FAgent;
  };

  std::unique_ptr<ISNMPSession> Open(const std::string& Agent, const std::string& Community, int32_t, int32_t) override {
    EXPECT_EQ(Agent, "10.0.0.1");
    EXPECT_EQ(Community, "public");
    if (OpenFails) return nullptr;
    return std::make_unique<TSession>(*this);
  }
  bool StrToOid(const std::string& Text, TSNMPOid& O) override {
    Parsed.push_back(Text);
    if (!ParseDottedOid(Text, O)) return false;
    if (!Text.starts_with(".")) O.insert(O.begin(), {1, 3, 6, 1, 2, 1});
    return true;
  }

  // ifDescr, ifType and ifInOctets of Count interfaces.
  void AddInterfaces(int Count) {
    for (int I = 1; I <= Count; ++I) {
      const std::string Row = "." + std::to_string(I);
      Mib[Oid("1.3.6.1.2.1.2.2.1.2" + Row)] = Octets("eth" + std::to_string(I));
      TSNMPValue Type;
      Type.Type = stInteger;
      Type.Integer = 6;
      Mib[Oid("1.3.6.1.2.1.2.2.1.3" + Row)] = Type;
      Mib[Oid("1.3.6.1.2.1.2.2.1.10" + Row)] = Counter(1000u * I);
      Mib[Oid("1.3.6.1.2.1.2.2.1.16" + Row)] = Counter(500u * I);
    }
    Mib[Oid("1.3.6.1.2.1.3.1")] = Counter(0);
  }
};

// An SNMPv2c agent on a loopback port that answers GetBulk over the MIB of a TScriptedAgent and, as
// agents may to fit their replies, sends at most MaxBindings bindings of each.
class TCuttingBulkAgent {
public:
  explicit TCuttingBulkAgent(const TScriptedAgent& Mib, size_t MaxBindings)
      : FMib(Mib.Mib), FMaxBindings(MaxBindings), FSocket(TSocket::skUdp) {
    FSocket.Bind({LoopbackAddress(), 0});
    FThread = std::thread([this] { Serve(); });
  }
  ~TCuttingBulkAgent() {
    FStop = true;
    FThread.join();
  }
  uint16_t Port() const { return FSocket.LocalAddress().Port; }
  // The request ids in the order they came.
  std::vector<int32_t> RequestIds() {
    std::lock_guard G(FLock);
    return FRequestIds;
  }

private:
  void Serve() {
    while (!FStop) {
      std::string Datagram;
      TSocketAddress From;
      if (!FSocket.ReceiveFrom(Datagram, From, 50)) continue;
      int32_t Version = 0;
      std::string Community;
      TSNMPPdu Q;
      DecodeCommunityMessage(Datagram, Version, Community, Q);
      {
        std::lock_guard G(FLock);
        FRequestIds.push_back(Q.RequestId);
      }
      TSNMPPdu R;
      R.Type = SNMPResponse;
      R.RequestId = Q.RequestId;
      // Repetitions of the whole list, each binding moving on from its own last one.
      TSNMPVarBindList Last = Q.VarBinds;
      for (int32_t Rep = 0; Rep < Q.ErrorIndex && R.VarBinds.size() < FMaxBindings; ++Rep)
        for (TSNMPVarBind& B : Last) {
          const auto It = FMib.upper_bound(B.Name);
          if (It == FMib.end()) break;
          B = {It->first, It->second};
          if (R.VarBinds.size() < FMaxBindings) R.VarBinds.push_back(B);
        }
      FSocket.SendTo(EncodeCommunityMessage(Version, Community, R), From);
    }
  }

  const std::map<TSNMPOid, TSNMPValue> FMib;
  const size_t FMaxBindings;
  TSocket FSocket;
  std::atomic<bool> FStop{false};
  std::mutex FLock;
  std::vector<int32_t> FRequestIds;
  std::thread FThread;
};

}  // namespace
