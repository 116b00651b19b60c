// Two computers on one link, each running this test in a network namespace of its own (made by
// scripts/e2e-lanx.sh, with no route out): the exchange with the program's own settings, port and
// broadcasts, until each holds the other's rows. Skipped anywhere else.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "../common/TempFolder.h"
#include "common/IPAddr.h"
#include "common/Resolver.h"
#include "LanTestSupport.h"
#include "engine/DiskDB.h"
#include "engine/LanExchange.h"
#include "engine/Settings.h"
#include "engine/SettingsLists.h"

namespace {

std::string Env(const char* Name) {
  const char* V = std::getenv(Name);
  return V ? V : "";
}


TEST(LanExchangeNetns, TwoComputersShareTheirRows) {
  const std::string Peer = Env("TRAFNIX_LANX_PEER"), Done = Env("TRAFNIX_LANX_DONE");
  if (Peer.empty() || Done.empty()) GTEST_SKIP() << "only inside the namespaces of scripts/e2e-lanx.sh";
  const std::string Own = GetLocalComputerName();
  ASSERT_FALSE(Own.empty());
  ASSERT_NE(Own, Peer);
  // The host build has no adapter table; the script names the link's broadcast address there.
  const std::string Broadcast = Env("TRAFNIX_LANX_BROADCAST");
  const uint32_t SavedBroadcast = SyncBroadcastAddress;
  if (!Broadcast.empty()) SyncBroadcastAddress = StrToIPv4(Broadcast);

  TTempFolder Temp;
  std::unique_ptr<TDiskDB> DB = TDiskDB::OpenDatabase(Temp.File("usage.db"));
  {
    TSQLiteLock L(*DB);
    DB->ExecSQL("INSERT INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) VALUES (" +
                QuoteSQL("user-" + Own) + ", 45000, 13, 1500, 5000000000, 0)");
  }
  THostList Discovered;
  TSyncWithHosts Listed;
  TLanExchangeConfig Config = DefaultLanExchangeConfig();
  Config.DB = DB.get();
  Config.Discovered = &Discovered;
  Config.Listed = &Listed;
  // Nor the addresses of its link: the script names its mask too.
  if (!Broadcast.empty()) {
    const TLanSubnet Link{StrToIPv4(Broadcast), StrToIPv4(Env("TRAFNIX_LANX_MASK"))};
    Config.LocalSubnets = [Link] { return std::vector<TLanSubnet>{Link}; };
  }
  Config.Enabled = [] { return true; };
  Config.Ready = [] { return true; };
  std::vector<std::string> Errors;
  Config.ReportError = [&](const std::string& T) { Errors.push_back(T); };
  TLanExchange Exchange(Config);
  Exchange.Start();

  // Announcements and fetches come once a minute: the first fetch finds nobody yet, the second one
  // the peer.
  const std::string Expected = Peer + ":user-" + Peer + ":45000:13:1500:5000000000";
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
  std::string Rows;
  bool PeerDone = false;
  // The peers as learned by the time the rows came: read before this side says it is done, as the
  // other side stops on that word and a fetch after its end rightly drops it from the list.
  std::vector<std::string> Peers;
  while (std::chrono::steady_clock::now() < Deadline) {
    Rows = lantest::PeerRows(*DB);
    if (Rows == Expected && !std::filesystem::exists(Done + "/" + Own)) {
      {
        std::lock_guard<THostList> G(Discovered);
        for (size_t I = 0; I < Discovered.Count(); ++I) Peers.push_back(Discovered.Name(I));
      }
      std::ofstream(Done + "/" + Own) << Rows;
    }
    PeerDone = std::filesystem::exists(Done + "/" + Peer);
    // Each keeps serving until the other has its rows too.
    if (Rows == Expected && PeerDone) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  EXPECT_EQ(Rows, Expected);
  EXPECT_TRUE(PeerDone);
  EXPECT_EQ(Peers, std::vector<std::string>{Peer});
  EXPECT_TRUE(Errors.empty()) << Errors.front();
  Exchange.Stop();
  SyncBroadcastAddress = SavedBroadcast;
}

}  // namespace
