// Two computers on one link, each running this test in a network namespace of its own (made by
// scripts/e2e-lanx.sh, with no route out): the exchange with the program's own settings, port and
// broadcasts, until each holds the other's rows. Skipped anywhere else.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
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


// The exchange of this side with the program's own settings, port and broadcasts, the database
// and the peer lists its own.
struct TNetnsComputer {
  TTempFolder Temp;
  std::unique_ptr<TDiskDB> DB;
  THostList Discovered;
  TSyncWithHosts Listed;
  std::mutex ErrorLock;
  std::vector<std::string> Errors;
  TLanExchangeConfig Config = DefaultLanExchangeConfig();
  bool SavedSync = false;
  uint32_t SavedBroadcast = 0xFFFFFFFF;

  TNetnsComputer() {
    // The host build has no adapter table; the script names the link's broadcast address and mask.
    const std::string Broadcast = Env("TRAFNIX_LANX_BROADCAST");
    SavedSync = SyncInstances;
    SavedBroadcast = SyncBroadcastAddress;
    SyncInstances = true;
    if (!Broadcast.empty()) SyncBroadcastAddress = StrToIPv4(Broadcast);
    ApplyLanExchangeSettings();
    if (!Broadcast.empty()) {
      const TLanSubnet Link{StrToIPv4(Broadcast), StrToIPv4(Env("TRAFNIX_LANX_MASK"))};
      Config.LocalSubnets = [Link] { return std::vector<TLanSubnet>{Link}; };
    }
    DB = TDiskDB::OpenDatabase(Temp.File("usage.db"));
    Config.DB = DB.get();
    Config.Discovered = &Discovered;
    Config.Listed = &Listed;
    Config.Ready = [] { return true; };
    Config.ReportError = [this](const std::string& T) {
      std::lock_guard<std::mutex> G(ErrorLock);
      Errors.push_back(T);
    };
  }
  ~TNetnsComputer() {
    SyncInstances = SavedSync;
    SyncBroadcastAddress = SavedBroadcast;
    ApplyLanExchangeSettings();
  }
  std::vector<std::string> Peers() {
    std::lock_guard<THostList> G(Discovered);
    std::vector<std::string> Names;
    for (size_t I = 0; I < Discovered.Count(); ++I) Names.push_back(Discovered.Name(I));
    return Names;
  }
};

TEST(LanExchangeNetns, TwoComputersShareTheirRows) {
  const std::string Peer = Env("TRAFNIX_LANX_PEER"), Done = Env("TRAFNIX_LANX_DONE");
  if (Peer.empty() || Done.empty() || !Env("TRAFNIX_LANX_ROLE").empty())
    GTEST_SKIP() << "only inside the namespaces of scripts/e2e-lanx.sh";
  const std::string Own = GetLocalComputerName();
  ASSERT_FALSE(Own.empty());
  ASSERT_NE(Own, Peer);
  TNetnsComputer C;
  TDiskDB* DB = C.DB.get();
  {
    TSQLiteLock L(*DB);
    DB->ExecSQL("INSERT INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) VALUES (" +
                QuoteSQL("user-" + Own) + ", 45000, 13, 1500, 5000000000, 0)");
  }
  TLanExchange Exchange(C.Config);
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
      Peers = C.Peers();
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
  Exchange.Stop();
  EXPECT_TRUE(C.Errors.empty()) << C.Errors.front();
}

// The other side is no copy of the program but a stranger: from an address beyond this side's
// subnet it announces a name and asks for the rows; from inside it announces itself and answers a
// fetch with a reply that claims to come from this very computer. Its addresses and this side's
// come from the script (--strangers).
TEST(LanExchangeNetns, StrangersAreRefusedAndRepliesFiledUnderTheKnownName) {
  const std::string Role = Env("TRAFNIX_LANX_ROLE"), Peer = Env("TRAFNIX_LANX_PEER"), Done = Env("TRAFNIX_LANX_DONE");
  if (Role.empty()) GTEST_SKIP() << "only inside the namespaces of scripts/e2e-lanx.sh --strangers";
  const std::string Own = GetLocalComputerName();
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
  const auto Before = [&] { return std::chrono::steady_clock::now() < Deadline; };
  const uint32_t Guard = StrToIPv4(Env("TRAFNIX_LANX_GUARD")), Inside = StrToIPv4(Env("TRAFNIX_LANX_INSIDE")),
                 Outside = StrToIPv4(Env("TRAFNIX_LANX_OUTSIDE"));
  if (Role == "guard") {
    TNetnsComputer C;
    TLanExchange Exchange(C.Config);
    Exchange.Start();
    std::string Rows;
    while (Before()) {
      Rows = lantest::PeerRows(*C.DB);
      if (!Rows.empty() && std::filesystem::exists(Done + "/stranger")) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    std::ofstream(Done + "/guard") << Rows;
    EXPECT_EQ(Rows, Peer + ":mallory:45000:5:1:2");
    EXPECT_EQ(C.Peers(), std::vector<std::string>{Peer});
    Exchange.Stop();
    EXPECT_TRUE(C.Errors.empty()) << C.Errors.front();
    return;
  }
  // The stranger.
  TSocket Server(TSocket::skTcp), Near(TSocket::skUdp), Far(TSocket::skUdp);
  Server.Bind({Inside, LanExchangePort});
  Server.Listen(5);
  Near.Bind({Inside, 0});
  Far.Bind({Outside, 0});
  std::string Asked = "no answer";  // what the guard did with the request from beyond its subnet
  bool Refused = false;
  while (Before() && !std::filesystem::exists(Done + "/guard")) {
    Near.SendTo(EncodeAnnouncement(Own), {Guard, LanExchangePort});
    Far.SendTo(EncodeAnnouncement("TFXFOREIGN"), {Guard, LanExchangePort});
    if (!Refused) {
      TSocket Ask(TSocket::skTcp);
      Ask.Bind({Outside, 0});
      try {
        Ask.Connect({Guard, LanExchangePort}, 2000);
        Ask.SendAll(UsageRequest());
        TSocketMemoryStream Reply;
        Refused = !Reply.ReceiveFrom(Ask, 5000);
        if (!Refused) Asked = "rows served";
      } catch (const ESocketError& E) {
        Asked = E.Message();  // the guard's server not up yet
      }
      if (Refused) std::ofstream(Done + "/stranger") << "refused";
    }
    TSocket Fetch = Server.Accept(500);
    if (!Fetch.Valid()) continue;
    char Request[8];
    try {
      for (size_t Got = 0; Got < sizeof Request;) Got += Fetch.Receive(Request + Got, sizeof Request - Got, 2000);
      Fetch.SendAll(FrameMessage(EncodeUsageReply(Peer, {{"mallory", 45000, 5, 1, 2, 0}})));
    } catch (const ESocketError&) {
    }
  }
  EXPECT_TRUE(Refused) << Asked;
  EXPECT_TRUE(std::filesystem::exists(Done + "/guard"));
}

}  // namespace
