/*
 * Sends one SNMP request over UDP and waits for its reply, either as a community message or under
 * SNMPv3 security. SendRequest picks the path by Version; both paths wait in Exchange, which hands
 * each datagram from the target to a callback until one is accepted or time runs out. SNMPv3 has a
 * fixed order: Discover learns the engine, PrepareKeys derives keys from it, EncodeV3 builds the
 * message and ReadV3 checks the answer. The engine and keys are kept between requests and learned
 * again when the target changes or the agent reports them stale.
 */
#include "engine/SNMPSend.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/Clock.h"

namespace {

const TSNMPOid UnknownEngineIDs{1, 3, 6, 1, 6, 3, 15, 1, 1, 4, 0};
const TSNMPOid NotInTimeWindows{1, 3, 6, 1, 6, 3, 15, 1, 1, 2, 0};

// The tenth number of the first binding's name picks the text: 1.3.6.1.6.3.15.1.1.5.0 has O[9] =
// 5, so Texts[4], "wrong digest". Other names come back in dotted form.
std::string ReportText(const TSNMPPdu& Pdu) {
  static const char* const Texts[] = {"unsupported security level", "not in time window", "unknown user name",
                                      "unknown engine ID", "wrong digest", "decryption error"};
  if (!Pdu.VarBinds.empty()) {
    const TSNMPOid& O = Pdu.VarBinds[0].Name;
    const TSNMPOid Root{1, 3, 6, 1, 6, 3, 15, 1, 1};
    if (O.size() == 11 && std::equal(Root.begin(), Root.end(), O.begin()) && O[9] >= 1 && O[9] <= 6)
      return Texts[O[9] - 1];
    return DottedOid(O);
  }
  return "no binding";
}

// Collects the differences of the byte pairs in D instead of stopping at the first, so the time
// taken does not tell how many leading bytes agree. Unequal lengths start D at 1, and OR can never
// clear it.
bool ConstantTimeEqual(const std::string& A, const std::string& B) {
  unsigned char D = A.size() == B.size() ? 0 : 1;
  for (size_t I = 0; I < A.size() && I < B.size(); ++I) D |= static_cast<unsigned char>(A[I] ^ B[I]);
  return D == 0;
}

uint32_t RandomWord() {
  uint32_t V = 0;
  const std::string R = RandomBytes(sizeof V);
  std::memcpy(&V, R.data(), sizeof V);
  return V;
}

}  // namespace

TSNMPSend::TSNMPSend() : FSocket(TSocket::skUdp) {
  FSocket.Bind({0, 0});
  // The mask keeps the random start below 2^30, so it is not negative and has room to count up.
  FMsgID = static_cast<int32_t>(RandomWord() & 0x3FFFFFFF);
  Query.RequestId = static_cast<int32_t>(RandomWord() & 0x3FFFFFFF);
  // EncodeV3 raises the salt before each encryption, so successive encrypted messages carry
  // different ones.
  FSalt = static_cast<uint64_t>(RandomWord()) << 32 | RandomWord();
}

void TSNMPSend::Reset() {
  // The request id runs on, so a late reply to an earlier poll is never taken for a new answer.
  const int32_t Id = Query.RequestId;
  Query = {};
  Query.RequestId = Id;
  Reply = {};
}

void TSNMPSend::NextRequestId() {
  // The limit is tested before adding, since INT32_MAX + 1 would overflow a signed integer. A
  // negative id set by the caller also restarts at 1.
  Query.RequestId = Query.RequestId >= INT32_MAX || Query.RequestId < 0 ? 1 : Query.RequestId + 1;
}

template <class TAccept> bool TSNMPSend::Exchange(const std::string& Datagram, TAccept Accept) {
  ++FRequestCount;
  FSocket.SendTo(Datagram, Target);
  const uint64_t Start = SystemClock().TickCount();
  while (true) {
    // The timeout covers the whole exchange, not each datagram: with 5000 ms and a stray one
    // dropped after 1200, the next wait gets 3800.
    const uint64_t Spent = SystemClock().TickCount() - Start;
    if (Spent >= static_cast<uint64_t>(TimeoutMs)) return false;
    std::string Answer;
    TSocketAddress From;
    if (!FSocket.ReceiveFrom(Answer, From, TimeoutMs - static_cast<int>(Spent))) return false;
    // Stray or malformed datagrams are dropped: the wait goes on for the real answer.
    if (!(From == Target)) continue;
    try {
      if (Accept(Answer)) return true;
    } catch (const ESNMPException&) {
      continue;
    }
  }
}

bool TSNMPSend::SendRequest() {
  // Cleared first, so a request that fails leaves no earlier answer behind.
  Reply = {};
  return Version == spV3 ? SendV3() : SendCommunity();
}

bool TSNMPSend::SendCommunity() {
  const int32_t Wire = Version == spV1 ? 0 : 1;
  return Exchange(EncodeCommunityMessage(Wire, Community, Query), [&](const std::string& Answer) {
    int32_t V = 0;
    std::string C;
    TSNMPPdu Pdu;
    DecodeCommunityMessage(Answer, V, C, Pdu);
    if (V != Wire || Pdu.Type != SNMPResponse || Pdu.RequestId != Query.RequestId) return false;
    Reply = std::move(Pdu);
    return true;
  });
}

// Adds the whole seconds elapsed since discovery to the time learned then: FTime 1000 and 2500 ms
// later give 1002. The sum is made in 64 bits so that it can be capped before the cast.
int32_t TSNMPSend::EngineTimeNow() const {
  // The agent's time may be anything up to the largest a message holds; the estimate stays there.
  const int64_t Now = int64_t(FTime) + int64_t((SystemClock().TickCount() - FTimeTick) / 1000);
  return static_cast<int32_t>(std::min<int64_t>(Now, INT32_MAX));
}

void TSNMPSend::PrepareKeys() {
  // Holds every setting the two keys depend on. Stretching a password hashes a megabyte, so an
  // unchanged string returns early with the keys in place.
  const std::string For = FEngineID + '\0' + char(SecurityLevel) + char(AuthMode) + char(PrivMode) + AuthPassword +
                          '\0' + PrivPassword;
  if (For == FKeysFor) return;
  FAuthKey.clear();
  FPrivKey.clear();
  if (SecurityLevel >= slAuthNoPriv) FAuthKey = LocalizeKey(AuthMode, PasswordToKey(AuthMode, AuthPassword), FEngineID);
  if (SecurityLevel == slAuthPriv) FPrivKey = LocalizedPrivKey(AuthMode, PrivMode, PrivPassword, FEngineID);
  FKeysFor = For;
}

std::string TSNMPSend::EncodeV3(const TSNMPPdu& Pdu, bool Secure) {
  TSNMPv3Message M;
  M.MsgID = ++FMsgID & 0x7FFFFFFF;
  M.Flags = mfReportable;
  const std::string Scoped = EncodeScopedPdu(FEngineID, Pdu);
  // A discovery probe goes out with empty security parameters, because the engine they would name
  // is not known yet.
  if (!Secure) {
    M.Data = Scoped;
    return EncodeV3Message(M);
  }
  // One reading of the time serves both the header and the encryption; the receiver decrypts with
  // the boots and time it finds in the message.
  M.Usm = {FEngineID, FBoots, EngineTimeNow(), UserName, {}, {}};
  M.Data = Scoped;
  if (SecurityLevel == slAuthPriv) {
    M.Flags |= mfPriv;
    M.Data = BerOctets(EncryptScopedData(PrivMode, FPrivKey, M.Usm.EngineBoots, M.Usm.EngineTime, ++FSalt, Scoped,
                                         M.Usm.PrivParams));
  }
  // Authentication comes after encryption because the code covers the finished message. Twelve
  // zero bytes hold its place, so putting in the real code changes no length or offset.
  if (SecurityLevel >= slAuthNoPriv) {
    M.Flags |= mfAuth;
    M.Usm.AuthParams.assign(12, '\0');
    M.Usm.AuthParams = AuthenticationCode(AuthMode, FAuthKey, EncodeV3Message(M));
  }
  return EncodeV3Message(M);
}

bool TSNMPSend::ReadV3(const std::string& Datagram, int32_t MsgID, bool Secure, TSNMPPdu& Pdu, TUsmParameters& Usm) {
  if (MessageVersion(Datagram) != 3) return false;
  const TSNMPv3Message M = DecodeV3Message(Datagram);
  if (M.MsgID != MsgID) return false;
  Usm = M.Usm;
  std::string Scoped = M.Data;
  // An answer that should be authenticated and is not may still be an unauthenticated report (a
  // discovery answer or a time-window report); it is read, never trusted beyond learning the engine.
  if (Secure && SecurityLevel >= slAuthNoPriv && (M.Flags & mfAuth)) {
    if (M.Usm.AuthParams.size() != 12 || M.Usm.EngineID != FEngineID) return false;
    std::string Zeroed = Datagram;
    // The sender computed the code over zeros in this field, so they are put back before
    // comparing. The size check above ensures that exactly the field is overwritten.
    Zeroed.replace(M.AuthParamsOffset, 12, 12, '\0');
    if (!ConstantTimeEqual(AuthenticationCode(AuthMode, FAuthKey, Zeroed), M.Usm.AuthParams)) return false;
    if (M.Flags & mfPriv) {
      if (SecurityLevel != slAuthPriv) return false;
      TBerReader R(M.Data);
      Scoped = DecryptScopedData(PrivMode, FPrivKey, M.Usm.EngineBoots, M.Usm.EngineTime, M.Usm.PrivParams,
                                 R.ReadOctets());
    }
  } else if (M.Flags & (mfAuth | mfPriv)) {
    return false;
  }
  Pdu = DecodeScopedPdu(Scoped);
  if (Secure && SecurityLevel >= slAuthNoPriv && !(M.Flags & mfAuth)) return Pdu.Type == SNMPReport;
  return true;
}

bool TSNMPSend::Discover() {
  TSNMPPdu Probe;
  Probe.Type = SNMPGetRequest;
  Probe.RequestId = static_cast<int32_t>(RandomWord() & 0x3FFFFFFF);
  // Emptied before the probe, so a discovery that times out leaves no engine and the next SNMPv3
  // request discovers again.
  FEngineID.clear();
  const std::string D = EncodeV3(Probe, false);
  const int32_t MsgID = FMsgID & 0x7FFFFFFF;
  return Exchange(D, [&](const std::string& Answer) {
    TSNMPPdu Pdu;
    TUsmParameters Usm;
    if (!ReadV3(Answer, MsgID, false, Pdu, Usm) || Usm.EngineID.empty()) return false;
    FEngineID = Usm.EngineID;
    FBoots = Usm.EngineBoots;
    FTime = Usm.EngineTime;
    FTimeTick = SystemClock().TickCount();
    FEngineTarget = Target;
    return true;
  });
}

bool TSNMPSend::SendV3() {
  if (SecurityLevel > slAuthPriv || AuthMode > haSHA1 || PrivMode > pmAES) throw ESNMPException("Invalid SNMPv3 settings");
  for (int Attempt = 0; Attempt < 2; ++Attempt) {
    if ((FEngineID.empty() || !(FEngineTarget == Target)) && !Discover()) return false;
    PrepareKeys();
    const std::string D = EncodeV3(Query, true);
    // Taken after EncodeV3, which advances FMsgID; read earlier, it would not match the answer.
    const int32_t MsgID = FMsgID & 0x7FFFFFFF;
    TSNMPPdu Pdu;
    TUsmParameters Usm;
    if (!Exchange(D, [&](const std::string& Answer) {
          if (!ReadV3(Answer, MsgID, true, Pdu, Usm)) return false;
          // A report passes whatever its request id, since ReadV3 has already matched the message
          // id.
          return Pdu.Type == SNMPReport || Pdu.RequestId == Query.RequestId;
        }))
      return false;
    if (Pdu.Type != SNMPReport) {
      Reply = std::move(Pdu);
      return true;
    }
    const bool Resync = !Pdu.VarBinds.empty() && (Pdu.VarBinds[0].Name == UnknownEngineIDs ||
                                                  Pdu.VarBinds[0].Name == NotInTimeWindows);
    // A stale-engine report on the first attempt empties FEngineID, which makes the second pass
    // call Discover. A report on the second attempt raises, so an agent that keeps refusing cannot
    // cause a loop.
    if (!Resync || Attempt > 0) throw ESNMPException("SNMPv3 agent report: " + ReportText(Pdu));
    // The engine restarted or its clock moved: learn it again, then send once more.
    FEngineID.clear();
  }
  return false;
}
