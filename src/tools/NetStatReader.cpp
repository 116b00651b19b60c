#include "tools/NetStatReader.h"

#include <condition_variable>
#include <mutex>

struct TNetStatReader::TShared {
  TShared(std::shared_ptr<const INetStatTables> T, TCallQueue& C, TNetStatReader* R)
      : Tables(std::move(T)), Calls(C), Reader(R) {}
  const std::shared_ptr<const INetStatTables> Tables;
  TCallQueue& Calls;  // used under Lock only, and only until Ended
  std::mutex Lock;
  std::condition_variable Wake;
  bool Ended = false;             // the reader is gone; under Lock
  uint64_t Asked = 0;             // requests so far; under Lock
  uint64_t Taken = 0;             // the request last read; under Lock
  bool OnlyEstablished = false;   // of the latest request; under Lock
  TNetStatReader* Reader;         // GUI thread: cleared by the reader's end

  void Run(const std::shared_ptr<TShared>& Self) {
    std::unique_lock L(Lock);
    for (;;) {
      Wake.wait(L, [&] { return Ended || Asked != Taken; });
      if (Ended) return;
      const uint64_t Number = Taken = Asked;
      const bool Only = OnlyEstablished;
      L.unlock();
      std::shared_ptr<TNetStatSnapshot> Snapshot;
      try {
        Snapshot = std::make_shared<TNetStatSnapshot>(ReadNetStatSnapshot(*Tables, Only));
      } catch (...) {
        // A failed read shows nothing; the next request reads again.
      }
      L.lock();
      if (Ended) return;
      // Requests that came during the read are served next, as one, by the loop.
      if (Snapshot)
        Calls.Queue([Self, Snapshot, Number, Only] {
          if (Self->Reader) Self->Reader->Deliver(Number, *Snapshot, Only);
        });
    }
  }
};

TNetStatReader::TNetStatReader(std::shared_ptr<const INetStatTables> Tables, TOnSnapshot OnSnapshot,
                               TCallQueue& Calls)
    : FOnSnapshot(std::move(OnSnapshot)),
      FShared(std::make_shared<TShared>(std::move(Tables), Calls, this)) {}

TNetStatReader::~TNetStatReader() {
  FShared->Reader = nullptr;
  {
    std::lock_guard G(FShared->Lock);
    FShared->Ended = true;
  }
  FShared->Wake.notify_all();
}

void TNetStatReader::Request(bool OnlyEstablished) {
  {
    std::lock_guard G(FShared->Lock);
    ++FShared->Asked;
    FShared->OnlyEstablished = OnlyEstablished;
  }
  if (!FThread.Running()) FThread = TAbandonableThread([Shared = FShared] { Shared->Run(Shared); });
  FShared->Wake.notify_all();
}

uint64_t TNetStatReader::Asked() const {
  std::lock_guard G(FShared->Lock);
  return FShared->Asked;
}

void TNetStatReader::Deliver(uint64_t Number, const TNetStatSnapshot& Snapshot, bool OnlyEstablished) {
  FDelivered = Number;
  FOnSnapshot(Snapshot, OnlyEstablished);
}
