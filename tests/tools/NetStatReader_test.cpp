#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "NetStatFixture.h"
#include "../common/WaitUntil.h"
#include "common/CallQueue.h"
#include "tools/NetStatReader.h"

namespace {

// Tables whose reads wait until released, as a slow owner lookup does; counts the reads.
class TSlowTables : public TScriptedNetStatTables {
public:
  bool Read(TNetStatTable Table, bool OnlyEstablished, std::vector<TNetStatRow>& Out) const override {
    if (Table == ntTcp4) {
      ++Reads;
      std::unique_lock L(Lock);
      Released.wait(L, [&] { return Go; });
      if (OnceOnly) Go = false;
    }
    return TScriptedNetStatTables::Read(Table, OnlyEstablished, Out);
  }
  void Release() {
    {
      std::lock_guard G(Lock);
      Go = true;
    }
    Released.notify_all();
  }
  mutable std::atomic<int> Reads{0};
  mutable std::mutex Lock;
  mutable std::condition_variable Released;
  mutable bool Go = false;
  bool OnceOnly = true;
};

TEST(NetStatReader, ReadsOnItsOwnThreadAndFoldsRequestsMadeMeanwhile) {
  TCallQueue Calls;
  Calls.SetGuiThread(std::this_thread::get_id());
  const auto Shared = std::make_shared<TSlowTables>();
  TSlowTables& Tables = *Shared;
  Tables.Rows[ntTcp4] = {TcpRow(1200, "10.0.0.5", 50200, "192.0.2.10", 443, 5, "browser.exe")};
  std::vector<bool> Shown;  // the options of each snapshot that came
  size_t Rows = 0;
  auto Reader = std::make_unique<TNetStatReader>(
      Shared,
      [&](const TNetStatSnapshot& S, bool Only) {
        Shown.push_back(Only);
        Rows = S.Tables[ntTcp4] ? S.Tables[ntTcp4]->size() : 0;
      },
      Calls);
  // The window's thread goes on while the read waits; three more asks make one more read.
  Reader->Request(false);
  EXPECT_EQ(Reader->Answered(), 0u);
  Calls.WaitServing([&] { return Tables.Reads == 1; });
  Reader->Request(false);
  Reader->Request(false);
  Reader->Request(true);
  Tables.Release();
  Calls.WaitServing([&] { return Tables.Reads == 2; });
  Tables.Release();
  Calls.WaitServing([&] { return Reader->Answered() == Reader->Asked(); });
  EXPECT_EQ(Shown, (std::vector<bool>{false, true}));
  EXPECT_EQ(Rows, 1u);
  EXPECT_EQ(Tables.Reads, 2);

  // Closed while a read waits: the close returns at once, the read ends on its own later, and
  // nothing more reaches the window.
  Reader->Request(false);
  Calls.WaitServing([&] { return Tables.Reads == 3; });
  std::atomic<bool> Closed{false};
  // The read is released once the close has returned, or after a deadline should the close wait.
  std::thread Late([&] {
    WaitUntil([&] { return Closed.load(); }, 10000);
    Tables.Release();
  });
  const auto Closing = std::chrono::steady_clock::now();
  Reader.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - Closing, std::chrono::seconds(2));
  Closed = true;
  Late.join();
  // The reading thread lets go of the tables when it ends.
  EXPECT_TRUE(WaitUntil([&] { return Shared.use_count() == 1; }, 10000));
  Calls.Process();
  EXPECT_EQ(Shown.size(), 2u);
}

}  // namespace
