// SNMP datagrams as an agent's answer: the community message, the SNMPv3 message and its scoped PDU,
// and the values' text.
#include "engine/SNMPMessage.h"
#include "engine/SNMPQuery.h"

namespace {

void UsePdu(const TSNMPPdu& Pdu) {
  for (const TSNMPVarBind& V : Pdu.VarBinds) SNMPValueText(V.Value);
  // What was read encodes to something that reads back the same.
  const std::string Again = EncodePdu(Pdu);
  TBerReader R(Again);
  if (EncodePdu(DecodePdu(R)) != Again) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const std::string Datagram(reinterpret_cast<const char*>(Data), Size);
  try {
    const int64_t Version = MessageVersion(Datagram);
    if (Version == 3) {
      const TSNMPv3Message M = DecodeV3Message(Datagram);
      if (M.Usm.AuthParams.size() == 12 && M.AuthParamsOffset + 12 > Datagram.size()) __builtin_trap();
      UsePdu(DecodeScopedPdu(M.Data));
    } else {
      int32_t V = 0;
      std::string Community;
      TSNMPPdu Pdu;
      DecodeCommunityMessage(Datagram, V, Community, Pdu);
      UsePdu(Pdu);
    }
  } catch (const ESNMPException&) {
  }
  return 0;
}
