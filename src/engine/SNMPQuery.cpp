/*
 * Walks columns of an SNMP agent's tables and turns the answers into text. The constructor opens
 * the session that later walks reuse. Walk turns Oids into one binding per column, then uses each
 * answer as the next GetNext request, so every accepted round adds one row to Replies. Replies is
 * emptied when a walk starts, and rows read before a stop or a failed request are kept.
 */
#include "engine/SNMPQuery.h"

#include <algorithm>
#include <charconv>

#include "common/IPAddr.h"
#include "platform/AnsiText.h"

namespace {

std::string HexDump(const std::string& Bytes) {
  static const char Digits[] = "0123456789abcdef";
  std::string R;
  for (const char C : Bytes) {
    const auto B = static_cast<unsigned char>(C);
    R += Digits[B >> 4];
    R += Digits[B & 15];
    R += ' ';
  }
  return R;
}

// Line breaks are allowed, but a tab or a zero byte sends the value to HexDump. Bytes from 128 up
// pass, and so does an empty string.
bool IsPrintable(const std::string& Bytes) {
  return std::none_of(Bytes.begin(), Bytes.end(), [](char C) {
    const auto B = static_cast<unsigned char>(C);
    return B < 32 && B != 13 && B != 10;
  });
}

// A tick is a hundredth of a second, hence the factor 10 to milliseconds: 9006100 ticks are
// 90061000 ms, shown as "9006100 (1d 1h 1m 1s)".
std::string TimeTicksText(uint64_t Ticks) {
  const uint64_t Ms = Ticks * 10;
  const uint64_t Days = Ms / 86400000;
  const uint64_t S = Ms % 86400000 / 1000;
  return std::to_string(Ticks) + " (" + std::to_string(Days) + "d " + std::to_string(S / 3600) + "h " +
         std::to_string(S % 3600 / 60) + "m " + std::to_string(S % 60) + "s)";
}

// The size test must come first, because std::equal reads as many elements of Oid as Root has. An
// identifier equal to Root counts as a match.
bool StartsWith(const TSNMPOid& Oid, const TSNMPOid& Root) {
  return Oid.size() >= Root.size() && std::equal(Root.begin(), Root.end(), Oid.begin());
}

}  // namespace

std::string DottedOid(const TSNMPOid& Oid) {
  std::string R;
  for (const uint32_t Id : Oid) R += "." + std::to_string(Id);
  return R;
}

bool ParseDottedOid(const std::string& Text, TSNMPOid& Oid) {
  // On failure Oid keeps the numbers read so far: "1..3" returns false with 1 in it.
  Oid.clear();
  std::string_view S = Text;
  if (S.starts_with(".")) S.remove_prefix(1);
  if (S.empty()) return false;
  while (true) {
    uint32_t Id = 0;
    // A sign, a number above 4294967295 or nothing after a dot is reported as an error here, so
    // "1." is refused.
    const auto R = std::from_chars(S.data(), S.data() + S.size(), Id);
    if (R.ec != std::errc() || R.ptr == S.data()) return false;
    Oid.push_back(Id);
    S.remove_prefix(static_cast<size_t>(R.ptr - S.data()));
    if (S.empty()) return true;
    if (S.front() != '.') return false;
    S.remove_prefix(1);
  }
}

std::string SNMPValueText(const TSNMPValue& V) {
  switch (V.Type) {
    case stInteger: return std::to_string(V.Integer);
    case stBitString:
    case stSequence:
    case stOpaque: return HexDump(V.Bytes);
    case stOctetString: return IsPrintable(V.Bytes) ? AnsiToUtf8(V.Bytes) : HexDump(V.Bytes);
    case stNull: return "Null";
    case stObjectIdentifier: return DottedOid(V.Object);
    case stIpAddress: {
      uint32_t A = 0;
      for (size_t I = 0; I < 4 && I < V.Bytes.size(); ++I)
        A |= static_cast<uint32_t>(static_cast<unsigned char>(V.Bytes[I])) << (8 * I);
      return IPv4ToStr(A);
    }
    case stCounter32:
    case stGauge32:
    case stCounter64:
    case stUInteger32: return std::to_string(V.Unsigned);
    case stTimeTicks: return TimeTicksText(V.Unsigned);
    default: return "Unexpected Type";
  }
}

std::string TSNMPReply::ValueAsText() const { return SNMPValueText(FVarBind.Value); }

TSNMPQuery::TSNMPQuery(const std::string& AAgent, const std::string& ACommunity, int32_t ATimeOut, int32_t ARetries,
                       ISNMPManager& Manager)
    : Community(ACommunity), Agent(AAgent), Retries(ARetries), TimeOut(ATimeOut), FManager(Manager) {
  FSession = FManager.Open(Agent, Community, TimeOut, Retries);
}

TSNMPVarBindList TSNMPQuery::BuildRequest() {
  if (Oids.empty()) throw ESNMPException("No OIDs specified");
  TSNMPVarBindList List;
  for (const std::string& Text : Oids) {
    // Without the dot the manager would read the identifier as relative to its own prefix.
    const std::string Dotted = Text.starts_with(".") ? Text : "." + Text;
    TSNMPVarBind B;
    if (!FManager.StrToOid(Dotted, B.Name)) throw ESNMPException("Invalid OID: " + Dotted);
    List.push_back(std::move(B));
  }
  return List;
}

void TSNMPQuery::Walk(const std::string& StopValue) {
  Replies.clear();
  // Built before the session is checked, so a bad identifier raises even when no session could be
  // opened.
  TSNMPVarBindList Request = BuildRequest();
  // Request moves forward with each round, so the starting names are kept apart to tell when a
  // column has ended.
  const TSNMPVarBindList Root = Request;
  if (!FSession) return;
  // The limit counts replies, not rows: two columns allow 8192 of them.
  while (Replies.size() < MaxSNMPWalkRows * Root.size()) {
    TSNMPVarBindList Answer = Request;
    int32_t ErrorStatus = 0, ErrorIndex = 0;
    if (!FSession->Request(SNMPGetNextRequest, Answer, ErrorStatus, ErrorIndex) || ErrorStatus != 0) return;
    // An answer of another shape, or one that does not move forward, would never end the walk.
    if (Answer.size() != Root.size()) return;
    // Every column is checked before anything is stored, so Replies holds whole rows only. Names
    // compare number by number, which puts 1.3.10 after 1.3.9.
    for (size_t I = 0; I < Answer.size(); ++I) {
      if (!StartsWith(Answer[I].Name, Root[I].Name)) return;
      if (!(Request[I].Name < Answer[I].Name)) return;
    }
    for (const TSNMPVarBind& B : Answer) Replies.push_back(std::make_unique<TSNMPReply>(B));
    Request = std::move(Answer);
    // With three columns, the third reply from the end is the first column of the row just added;
    // that row stays in Replies.
    if (!StopValue.empty() && Replies.size() >= 3 && Replies[Replies.size() - 3]->ValueAsText() == StopValue) return;
  }
}
