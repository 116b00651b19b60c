#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "common/Barrier.h"
#include "common/CallQueue.h"
#include "common/Exceptions.h"
#include "common/Thread.h"

namespace {

// A worker that makes one synchronised call and one queued call.
class TCallingThread : public TThread {
public:
  TCallingThread(TCallQueue& Q, std::function<void()> Sync) : FQueue(Q), FSync(std::move(Sync)) {}
  ~TCallingThread() override { WaitFor(); }
  std::atomic<bool> SyncReturned{false};
  std::string Error;

protected:
  void Execute() override {
    try {
      FQueue.Synchronize(FSync);
      SyncReturned = true;
    } catch (const Exception& E) {
      Error = E.Message();
    }
  }

private:
  TCallQueue& FQueue;
  std::function<void()> FSync;
};

TEST(CallQueue, WaitingForAThreadServesItsSynchronisedCall) {
  TCallQueue Q;
  Q.SetGuiThread(std::this_thread::get_id());
  std::thread::id RanOn;
  TCallingThread T(Q, [&] { RanOn = std::this_thread::get_id(); });
  T.Start();
  Q.WaitForThread(T);  // would deadlock if waiting did not serve the queue
  EXPECT_TRUE(T.SyncReturned);
  EXPECT_EQ(RanOn, std::this_thread::get_id());
}

TEST(CallQueue, ExceptionsGoBackToTheWorkerOrToTheBarrier) {
  TCallQueue Q;
  Q.SetGuiThread(std::this_thread::get_id());
  TCallingThread T(Q, [] { throw Exception("refused"); });
  T.Start();
  Q.WaitForThread(T);
  EXPECT_FALSE(T.SyncReturned);
  EXPECT_EQ(T.Error, "refused");

  std::string Caught;
  SetExceptionHandler([&](std::exception_ptr P) {
    try {
      std::rethrow_exception(P);
    } catch (const std::exception& E) {
      Caught = E.what();
    }
  });
  int Ran = 0;
  Q.Queue([] { throw std::runtime_error("queued failure"); });
  Q.Queue([&] { ++Ran; });
  EXPECT_TRUE(Q.Process());
  EXPECT_EQ(Caught, "queued failure");
  EXPECT_EQ(Ran, 1);  // the failure of one call does not drop the next
  SetExceptionHandler(nullptr);
}

TEST(CallQueue, ClosingReleasesABlockedWorker) {
  TCallQueue Q;
  Q.SetGuiThread(std::this_thread::get_id());
  std::atomic<int> Woken{0};
  Q.SetWake([&] { ++Woken; });
  TCallingThread T(Q, [] {});
  T.Start();
  while (Woken == 0) std::this_thread::yield();
  Q.Close();
  T.WaitFor();
  EXPECT_EQ(T.Error, "Operation aborted");
  // Synchronize on the GUI thread itself runs at once, queue or no queue.
  bool Ran = false;
  Q.Synchronize([&] { Ran = true; });
  EXPECT_TRUE(Ran);
}

}  // namespace
