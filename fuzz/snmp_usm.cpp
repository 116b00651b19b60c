// The user-based security of an SNMPv3 answer: the security parameters, and scoped data decrypted
// with each privacy mode, including plaintext that the fuzzer chose.
#include "engine/SNMPMessage.h"
#include "engine/SNMPUsm.h"
#include "FuzzInput.h"

namespace {

// Localising a key hashes a megabyte: once, for every run.
const std::string& Key(TSNMPPrivMode Mode) {
  static const std::string Keys[3] = {
      LocalizedPrivKey(haMD5, pmDES, "privpassword", "\x80\x00\x1f\x88\x04engine"),
      LocalizedPrivKey(haSHA1, pm3DES, "privpassword", "\x80\x00\x1f\x88\x04engine"),
      LocalizedPrivKey(haSHA1, pmAES, "privpassword", "\x80\x00\x1f\x88\x04engine")};
  return Keys[Mode];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput In(Data, Size);
  const auto Mode = static_cast<TSNMPPrivMode>(In.Byte() % 3);
  const bool Encrypt = In.Byte() & 1;
  const std::string Datagram = In.Rest();
  try {
    const TSNMPv3Message M = DecodeV3Message(Datagram);
    std::string Cipher = M.Data, PrivParams = M.Usm.PrivParams;
    if (Encrypt) Cipher = EncryptScopedData(Mode, Key(Mode), M.Usm.EngineBoots, M.Usm.EngineTime, 7, M.Data, PrivParams);
    else if (M.Flags & mfPriv) Cipher = TBerReader(M.Data).ReadOctets();
    const std::string Plain =
        DecryptScopedData(Mode, Key(Mode), M.Usm.EngineBoots, M.Usm.EngineTime, PrivParams, Cipher);
    if (Encrypt && Plain.compare(0, M.Data.size(), M.Data) != 0) __builtin_trap();
    DecodeScopedPdu(Plain);
  } catch (const ESNMPException&) {
  }
  return 0;
}
