#include "tools/NetStatReader.h"

TNetStatReader::TNetStatReader(const INetStatTables& Tables, TOnSnapshot OnSnapshot, TCallQueue& Calls)
    : FTables(Tables), FOnSnapshot(std::move(OnSnapshot)), FCalls(Calls) {}

TNetStatReader::~TNetStatReader() {
  *FAlive = false;
  Terminate();
  FWake.SetEvent();
  if (!Started()) return;
  if (FCalls.OnGuiThread())
    FCalls.WaitForThread(*this);
  else
    WaitFor();
}

void TNetStatReader::Request(bool OnlyEstablished) {
  {
    std::lock_guard G(FLock);
    ++FAsked;
    FOnlyEstablished = OnlyEstablished;
  }
  if (!Started()) Start();
  FWake.SetEvent();
}

void TNetStatReader::Execute() {
  while (!Terminated()) {
    FWake.WaitFor(-1);
    uint64_t Number;
    bool Only;
    {
      std::lock_guard G(FLock);
      if (FAsked == FTaken) continue;
      Number = FTaken = FAsked;
      Only = FOnlyEstablished;
    }
    auto Snapshot = std::make_shared<TNetStatSnapshot>(ReadNetStatSnapshot(FTables, Only));
    if (Terminated()) break;
    FCalls.Queue([this, Alive = FAlive, Snapshot, Number, Only] {
      if (!*Alive) return;
      FDelivered = Number;
      FOnSnapshot(*Snapshot, Only);
    });
    // Requests that came during the read are served now, as one.
    std::lock_guard G(FLock);
    if (FAsked != FTaken) FWake.SetEvent();
  }
}
