// What a peer of the LAN exchange sends over TCP: the framed messages and the usage reply, imported
// into a real usage database.
#include "engine/DiskDB.h"
#include "engine/LanWire.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const std::unique_ptr<TDiskDB> DB = [] {
    SetDiskDBWarning([](const std::string&) {});
    return TDiskDB::OpenDatabase(ScratchFile("usage.db"));
  }();
  static unsigned Runs = 0;
  const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
  if (MessageComplete(Bytes)) {
    int32_t Code = 0;
    RequestCode(Bytes.substr(4), Code);
  }
  ImportPeerUsage(*DB, Bytes, "PEER");  // filed under the name the peer is known by
  // The table stays small, so every run costs about the same.
  if (++Runs % 4096 == 0) {
    TSQLiteLock Guard(*DB);
    DB->ExecSQL("DELETE FROM peer_usage");
  }
  return 0;
}
