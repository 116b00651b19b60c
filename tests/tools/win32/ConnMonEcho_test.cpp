#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/IcmpEcho.h"
#include "engine/DiskDB.h"
#include "tools/ConnMonHosts.h"
#include "tools/ConnMonThread.h"
#include "../ConnMonFixture.h"

// The monitor thread as the program runs it: the system's resolver and echo, the loopback address,
// and, when the test script set one up, a loopback address that drops echo requests.
TEST(ConnMonWin32, TheThreadPingsTheLoopbackAddress) {
  const char* Silent = std::getenv("TRAFNIX_SILENT_ECHO_ADDR");
  const bool WithSilent = Silent && *Silent;
  DiskDB = std::make_unique<TDiskDB>(":memory:");
  DiskDB->Open();
  ResetConnMonHosts();
  {
    TConnMonLock L(ConnMonHosts);
    ConnMonHosts.AddHost("127.0.0.1");
    if (WithSilent) ConnMonHosts.AddHost(Silent);
  }
  ConnMonHosts.TimeOut = 1;
  ConnMonHosts.Retries = 1;
  ConnMonHosts.Enabled = true;
  StartConnMonThread();
  StartConnMonThread();  // once only
  ASSERT_NE(ConnMonThread(), nullptr);

  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // The connection's state is decided right after the first round.
  while (ConnMonThread()->ConnState() == cnUnknown && std::chrono::steady_clock::now() < Deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  {
    TConnMonLock L(ConnMonHosts);
    EXPECT_EQ(ConnMonHosts[0].Addr.ToString(), "127.0.0.1");
    EXPECT_EQ(ConnMonHosts[0].State, hstReachable) << IcmpStatusToStr(ConnMonHosts[0].LastResult);
    EXPECT_LT(ConnMonHosts[0].LastResult, 1000u);
    if (WithSilent) {
      EXPECT_EQ(ConnMonHosts[1].State, hstUnreachable);
      EXPECT_EQ(ConnMonHosts[1].LastResult, 11010u);  // "Request timed out"
    }
  }
  EXPECT_EQ(ConnMonThread()->ConnState(), cnOnline);
  StopConnMonThread();
  EXPECT_EQ(ConnMonThread(), nullptr);
  EXPECT_EQ(ConnMonHosts.LockDepth(), 0);
  ResetConnMonHosts();
  DiskDB.reset();
}
