// Two copies of the exchange talking over loopback (127.0.0.2 and 127.0.0.3, one port), each with its
// own usage database on disk, and the server's handling of odd clients.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "../common/TempFolder.h"
#include "../common/WaitUntil.h"
#include "common/Exceptions.h"
#include "LanTestSupport.h"
#include "engine/DiskDB.h"
#include "engine/LanExchange.h"
#include "engine/Settings.h"
#include "engine/SettingsLists.h"

namespace {

constexpr uint32_t AddrA = 0x0200007F, AddrB = 0x0300007F, AddrNobody = 0x0400007F;  // 127.0.0.2, .3, .4
constexpr uint32_t AddrC = 0x0500007F;        // 127.0.0.5
constexpr uint32_t AddrForeign = 0x0900007F;  // 127.0.0.9, beyond the computers' subnet
// The subnet every computer of these tests is on: 127.0.0.0/29 (clients connect from 127.0.0.1).
const TLanSubnet LoopbackSubnet{0x0100007F, 0xF8FFFFFF};

uint16_t FreePort(TSocket::TKind Kind = TSocket::skTcp) {
  TSocket S(Kind);
  S.Bind({AddrA, 0});
  return S.LocalAddress().Port;
}


// One computer: its database, its peer lists and its exchange.
struct TPeer {
  TTempFolder Temp;
  std::unique_ptr<TDiskDB> DB;
  THostList Discovered;
  TSyncWithHosts Listed;
  std::atomic<bool> Enabled{true};
  std::mutex ErrorLock;
  std::vector<std::string> Errors;
  TLanExchangeConfig Config;
  std::unique_ptr<TLanExchange> Exchange;

  TPeer(const std::string& Name, uint32_t Own, uint32_t Other, uint16_t Port, uint16_t UdpPort = 0,
        uint16_t PeerUdpPort = 0) {
    DB = TDiskDB::OpenDatabase(Temp.File("usage.db"));
    Config.DB = DB.get();
    Config.BindAddress = Own;
    Config.Port = Port;
    Config.UdpPort = UdpPort;
    Config.PeerUdpPort = PeerUdpPort;
    Config.PassMs = 20;
    Config.TimerPasses = 5;
    Config.ConnectTimeoutMs = 2000;
    Config.ReplyTimeoutMs = 2000;
    Config.Discovered = &Discovered;
    Config.Listed = &Listed;
    Config.ComputerName = [Name] { return Name; };
    Config.Enabled = [this] { return Enabled.load(); };
    Config.Ready = [] { return true; };
    // Loopback has no broadcast: each announces straight to the other.
    Config.BroadcastTargets = [Other] { return std::vector<uint32_t>{Other}; };
    Config.LocalAddresses = [Own] { return std::vector<uint32_t>{Own}; };
    Config.LocalSubnets = [] { return std::vector<TLanSubnet>{LoopbackSubnet}; };
    Config.ReportError = [this](const std::string& Text) {
      std::lock_guard<std::mutex> G(ErrorLock);
      Errors.push_back(Text);
    };
  }
  ~TPeer() { Exchange.reset(); }
  void AddUsage(const std::string& Values) {
    TSQLiteLock L(*DB);
    DB->ExecSQL("INSERT INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) VALUES " + Values);
  }
  void Start() {
    Exchange = std::make_unique<TLanExchange>(Config);
    Exchange->Start();
  }
  std::string PeerRows() { return lantest::PeerRows(*DB); }
};

class LanExchangeTest : public ::testing::Test {
protected:
  void SetUp() override { SetDiskDBWarning([](const std::string& T) { FAIL() << T; }); }
  void TearDown() override { SetDiskDBWarning(nullptr); }
  uint16_t Port = FreePort();
  uint16_t UdpA = FreePort(TSocket::skUdp), UdpB = FreePort(TSocket::skUdp);
};

TEST_F(LanExchangeTest, PeersFindEachOtherAndShareTheirRows) {
  TPeer A("PC-A", AddrA, AddrB, Port, UdpA, UdpB), B("PC-B", AddrB, AddrA, Port, UdpB, UdpA);
  A.AddUsage("('alice', 45000, 1, 100, 200, 0)");
  B.AddUsage("('bob', 45000, 2, 5000000000, 300, 0), ('bob', 45001, 3, 7, 8, 0)");
#ifdef _WIN32
  // Wine sends every loopback datagram of a UDP socket from 127.0.0.1, so announcements name the
  // wrong address here; the peers are listed instead (the namespace run covers announcements).
  A.Listed.Items = {{AddrB, ""}};
  B.Listed.Items = {{AddrA, ""}};
#endif
  A.Start();
  B.Start();
  ASSERT_TRUE(WaitUntil([&] { return !A.PeerRows().empty() && !B.PeerRows().empty(); }, 15000));
#ifdef _WIN32
  const std::string NameA = "127.0.0.2", NameB = "127.0.0.3";
#else
  const std::string NameA = "PC-A", NameB = "PC-B";
#endif
  EXPECT_EQ(A.PeerRows(), NameB + ":bob:45000:2:5000000000:300 " + NameB + ":bob:45001:3:7:8");
  EXPECT_EQ(B.PeerRows(), NameA + ":alice:45000:1:100:200");
#ifndef _WIN32
  {
    std::lock_guard<THostList> G(A.Discovered);
    ASSERT_EQ(A.Discovered.Count(), 1u);
    EXPECT_EQ(A.Discovered.Name(0), "PC-B");
    EXPECT_EQ(A.Discovered.GetAddress(0), AddrB);
  }
#endif
  // A changed row replaces the copy at the next fetch.
  B.AddUsage("('bob', 45002, 0, 1, 1, 0)");
  {
    TSQLiteLock L(*B.DB);
    B.DB->ExecSQL("UPDATE usage SET DATA_OUT = 999 WHERE DAY = 45001");
  }
  EXPECT_TRUE(WaitUntil([&] { return A.PeerRows().find("45001:3:7:999 " + NameB + ":bob:45002") != std::string::npos; }, 15000))
      << A.PeerRows();
  EXPECT_TRUE(A.Errors.empty() && B.Errors.empty());
}

TEST_F(LanExchangeTest, ListedPeersAreTheOnlyOnesAsked) {
  TPeer A("PC-A", AddrA, AddrB, Port, UdpA, UdpB), B("PC-B", AddrB, AddrA, Port, UdpB, UdpA);
  B.AddUsage("('bob', 45000, 2, 10, 20, 0)");
  // Itself and a computer without the program are listed too: skipped and dropped, nothing else.
  A.Listed.Items = {{AddrB, ""}, {AddrA, ""}, {AddrNobody, ""}};
  A.Start();
  B.Start();
  ASSERT_TRUE(WaitUntil([&] { return !A.PeerRows().empty(); }, 15000));
  // Filed under the listed address, the name B is known by here.
  EXPECT_EQ(A.PeerRows(), "127.0.0.3:bob:45000:2:10:20");
  // B's announcements reach A but are ignored: its peers keep the dotted names.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::lock_guard<THostList> G(A.Discovered);
  EXPECT_EQ(A.Discovered.IndexOf("PC-B"), -1);
  EXPECT_GE(A.Discovered.IndexOf("127.0.0.3"), 0);
}

TEST_F(LanExchangeTest, TurnedOffItAnswersWithoutRowsAndFetchesNothing) {
  TPeer A("PC-A", AddrA, AddrB, Port, UdpA, UdpB), B("PC-B", AddrB, AddrA, Port, UdpB, UdpA);
  A.AddUsage("('alice', 45000, 1, 100, 200, 0)");
  B.AddUsage("('bob', 45000, 2, 10, 20, 0)");
  A.Enabled = false;
  A.Start();
  B.Start();
  // B hears nothing from A, so it asks nobody; once listed, it gets A's name and no rows.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(B.PeerRows(), "");
  {
    std::lock_guard<std::mutex> G(B.Listed.Lock);
    B.Listed.Items = {{AddrA, ""}};
  }
  ASSERT_TRUE(WaitUntil([&] { return A.Exchange->Fetcher()->PassCount() > 30; }, 5000));
  TSocket C(TSocket::skTcp);
  C.Connect({AddrA, Port}, 2000);
  TSocketMemoryStream Request, Reply;
  Request.Data = UsageRequest().substr(4);
  Request.SendTo(C);
  ASSERT_TRUE(Reply.ReceiveFrom(C, 2000));
  EXPECT_EQ(Reply.Data, EncodeUsageReply("PC-A", {}));
  EXPECT_EQ(A.PeerRows(), "");
}

class LanServerTest : public LanExchangeTest {
protected:
  void SetUp() override {
    LanExchangeTest::SetUp();
    Peer = std::make_unique<TPeer>("PC-A", AddrA, AddrB, Port);
    Peer->AddUsage("('alice', 45000, 1, 100, 200, 0)");
    StartServer();
  }
  void StartServer() {
    Server = std::make_unique<TServerThread>(Peer->Config);
    Server->Start();
  }
  void TearDown() override {
    Server.reset();
    Peer.reset();
    LanExchangeTest::TearDown();
  }
  TSocket Client() {
    TSocket S(TSocket::skTcp);
    S.Connect({AddrA, Port}, 2000);
    return S;
  }
  std::unique_ptr<TPeer> Peer;
  std::unique_ptr<TServerThread> Server;
};

TEST_F(LanServerTest, OnlyRequestCodeZeroIsAnswered) {
  struct {
    std::string Sent;
    bool Answered;
  } Cases[] = {
      {UsageRequest(), true},
      {FrameMessage(std::string("\x01\x00\x00\x00", 4)), false},
      {FrameMessage(std::string("\x00\x00", 2)), false},  // shorter than a code
      {FrameMessage(std::string(1500, '\x07')), false},     // longer than any request
  };
  for (const auto& C : Cases) {
    TSocket S = Client();
    S.SendAll(C.Sent);
    TSocketMemoryStream Reply;
    EXPECT_EQ(Reply.ReceiveFrom(S, 3000), C.Answered) << C.Sent.size();
    if (C.Answered) {
      EXPECT_EQ(Reply.Data, EncodeUsageReply("PC-A", {{"alice", 45000, 1, 100, 200, 0}}));
    }
  }
}

TEST_F(LanServerTest, ASilentClientIsDroppedAfterFiveSeconds) {
  // Taken before the connect, so that however late this thread sees the accept, the server's
  // five seconds lie inside the measured time.
  const auto Start = std::chrono::steady_clock::now();
  TSocket S = Client();
  ASSERT_TRUE(WaitUntil([&] { return Server->ConnectionCount() == 2; }, 2000));
  ASSERT_TRUE(S.WaitReadable(8000));
  char Byte;
  EXPECT_EQ(S.Receive(&Byte, 1, 0), 0u);  // closed by the server
  EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(4900));
  EXPECT_EQ(Server->ConnectionCount(), 1u);
}

TEST_F(LanServerTest, AClientThatStopsReadingGivesUpItsReply) {
  // A reply far larger than the socket buffers hold, asked for by a client that never reads it.
  Server.reset();
  Peer->Config.ClientIdleMs = 1000;
  {
    TSQLiteLock L(*Peer->DB);
    Peer->DB->ExecSQL(
        "WITH RECURSIVE N(I) AS (SELECT 0 UNION ALL SELECT I + 1 FROM N WHERE I < 299999) "
        "INSERT INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) "
        "SELECT 'bob', 40000 + I / 24, I % 24, 1000000 + I, 2000000 + I, 0 FROM N");
  }
  StartServer();
  TSocket Stalled = Client();
  Stalled.SendAll(UsageRequest());
  ASSERT_TRUE(WaitUntil([&] { return Server->ConnectionCount() == 2; }, 2000));
  // The server gives up on it after its idle time and serves the next one.
  TSocket Honest = Client();
  Honest.SendAll(UsageRequest());
  TSocketMemoryStream Reply;
  ASSERT_TRUE(Reply.ReceiveFrom(Honest, 20000));
  EXPECT_GT(Reply.Data.size(), 6000000u);
}

TEST_F(LanServerTest, TheSixtyThirdClientWaitsForAFreeSlot) {
  // Filling the slots takes seconds on a loaded machine: no client may be dropped as idle meanwhile.
  Server.reset();
  Peer->Config.ClientIdleMs = 120000;
  StartServer();
  std::vector<TSocket> Idle;
  // One at a time, so that the backlog of 5 never overflows.
  for (size_t I = 0; I < 62; ++I) {
    Idle.push_back(Client());
    ASSERT_TRUE(WaitUntil([&] { return Server->ConnectionCount() == I + 2; }, 2000)) << I;
  }
  TSocket Last = Client();  // accepted by the system, left in the backlog
  Last.SendAll(UsageRequest());
  const uint64_t PassesBefore = Server->Passes();
  EXPECT_FALSE(Last.WaitReadable(300));
  // The waiting connection does not end every wait at once: a loop of 100 ms waits, not a spin.
  EXPECT_LT(Server->Passes() - PassesBefore, 30u);
  Idle.front().SendAll(UsageRequest());
  TSocketMemoryStream Reply;
  ASSERT_TRUE(Reply.ReceiveFrom(Last, 3000));
  EXPECT_EQ(Reply.Data, EncodeUsageReply("PC-A", {{"alice", 45000, 1, 100, 200, 0}}));
}

TEST_F(LanServerTest, AClientThatDripsItsRequestIsDroppedAtTheDeadline) {
  Server.reset();
  Peer->Config.ClientIdleMs = 1000;
  Peer->Config.ExchangeMs = 1500;
  StartServer();
  TSocket S = Client();
  S.SendAll(std::string("\xE8\x03\x00\x00", 4));  // a request of 1000 bytes, one byte at a time
  bool Closed = false;
  for (int Sent = 0; Sent < 100 && !Closed; ++Sent) {
    // A byte every 200 ms keeps the client inside its idle time, so only the deadline ends it.
    if (S.WaitReadable(200)) {
      char Byte;
      Closed = S.Receive(&Byte, 1, 0) == 0;
    } else {
      S.SendAll("\x07");
    }
  }
  EXPECT_TRUE(Closed);
}

// A peer of the fetcher's that answers each connection its own way, on an address of its own.
class TFakePeer {
public:
  TFakePeer(uint32_t Addr, uint16_t Port, std::function<void(TSocket&)> Answer) : FAnswer(std::move(Answer)) {
    FListen = TSocket(TSocket::skTcp);
    FListen.Bind({Addr, Port});
    FListen.Listen(5);
    FThread = std::thread([this] {
      while (!FStop) {
        TSocket C = FListen.Accept(50);
        if (!C.Valid()) continue;
        try {
          char Request[8];
          for (size_t Got = 0; Got < sizeof Request;) Got += C.Receive(Request + Got, sizeof Request - Got, 2000);
          FAnswer(C);
        } catch (const ESocketError&) {
        }
      }
    });
  }
  ~TFakePeer() {
    FStop = true;
    FThread.join();
  }

private:
  std::function<void(TSocket&)> FAnswer;
  TSocket FListen;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

std::string LengthPrefix(uint32_t N) {
  return std::string{static_cast<char>(N & 0xFF), static_cast<char>(N >> 8 & 0xFF), static_cast<char>(N >> 16 & 0xFF),
                     static_cast<char>(N >> 24)};
}

TEST_F(LanExchangeTest, ForeignHostsAreNeitherHeardNorServedAndRepliesAreFiledUnderTheKnownName) {
  TPeer A("PC-A", AddrA, AddrB, Port, UdpA, UdpB);
  A.AddUsage("('alice', 45000, 1, 100, 200, 0)");
  // The host at B claims in its reply to be this very computer.
  TFakePeer Liar(AddrB, Port, [](TSocket& C) {
    C.SendAll(FrameMessage(EncodeUsageReply("PC-A", {{"mallory", 45000, 5, 1, 2, 0}})));
  });
#ifdef _WIN32
  // Wine sends loopback datagrams from 127.0.0.1: B is listed instead of heard.
  A.Listed.Items = {{AddrB, ""}};
  const std::string NameB = "127.0.0.3";
#else
  const std::string NameB = "PC-B";
#endif
  A.Start();
  TSocket Foreign(TSocket::skUdp), Local(TSocket::skUdp);
  Foreign.Bind({AddrForeign, 0});
  Local.Bind({AddrB, 0});
  // Announced again until heard: A reads its datagrams once a pass.
  ASSERT_TRUE(WaitUntil([&] {
    Foreign.SendTo(EncodeAnnouncement("PC-FOREIGN"), {AddrA, UdpA});
    Local.SendTo(EncodeAnnouncement("PC-B"), {AddrA, UdpA});
    return A.PeerRows() == NameB + ":mallory:45000:5:1:2";
  }, 15000)) << A.PeerRows();
  {
    std::lock_guard<THostList> G(A.Discovered);
    EXPECT_EQ(A.Discovered.IndexOf("PC-FOREIGN"), -1);
  }
  // A client from beyond the subnet is closed unanswered; one from inside gets the rows.
  TSocket FromAfar(TSocket::skTcp);
  FromAfar.Bind({AddrForeign, 0});
  FromAfar.Connect({AddrA, Port}, 2000);
  FromAfar.SendAll(UsageRequest());
  TSocketMemoryStream Reply;
  EXPECT_FALSE(Reply.ReceiveFrom(FromAfar, 3000));
  TSocket Near(TSocket::skTcp);
  Near.Connect({AddrA, Port}, 2000);
  Near.SendAll(UsageRequest());
  ASSERT_TRUE(Reply.ReceiveFrom(Near, 3000));
  EXPECT_EQ(Reply.Data, EncodeUsageReply("PC-A", {{"alice", 45000, 1, 100, 200, 0}}));
}

TEST_F(LanExchangeTest, ADrippingOrOversizedReplyHoldsOnlyItsOwnFetch) {
  TPeer A("PC-A", AddrA, AddrB, Port), C("PC-C", AddrC, AddrA, Port);
  A.Config.ReplyTimeoutMs = 20000;  // longer than the whole test: only the deadline ends the drip
  A.Config.ExchangeMs = 2000;
  C.AddUsage("('carol', 45000, 4, 10, 20, 0)");
  // At B a reply of 1000 bytes, sent a byte each 100 ms; at 127.0.0.4 one larger than any real one.
  std::atomic<bool> DripperDropped{false};
  TFakePeer Dripper(AddrB, Port, [&](TSocket& S) {
    S.SendAll(LengthPrefix(1000));
    for (int I = 0; I < 1000; ++I) {
      if (S.WaitReadable(100)) {  // the fetcher closed its end
        DripperDropped = true;
        return;
      }
      S.SendAll("\x06");
    }
  });
  std::atomic<size_t> FloodSent{0};
  TFakePeer Flood(AddrNobody, Port, [&](TSocket& S) {
    S.SendAll(LengthPrefix(MaxReplySize + 1));
    const std::string Chunk(1 << 16, '\x06');
    while (FloodSent < MaxReplySize + 1) {
      S.SendAll(Chunk);  // raises once the fetcher has closed
      FloodSent += Chunk.size();
    }
  });
  A.Listed.Items = {{AddrB, ""}, {AddrNobody, ""}, {AddrC, ""}};
  C.Start();
  A.Start();
  ASSERT_TRUE(WaitUntil([&] { return !A.PeerRows().empty(); }, 15000));
  EXPECT_EQ(A.PeerRows(), "127.0.0.5:carol:45000:4:10:20");
  // The dripper notices the close at its next byte.
  EXPECT_TRUE(WaitUntil([&] { return DripperDropped.load(); }, 5000));
  // Given up at the announced length: no more than the sockets' buffers ever left the flood.
  EXPECT_LT(FloodSent.load(), size_t{32} << 20);
}

// A statistics import or reset holds the file through a connection of its own for seconds. A reply
// that comes meanwhile waits only briefly under the shared lock (which the GUI thread takes every
// second), is kept, and is written once the file is free; a newer reply of the peer replaces it.
TEST_F(LanExchangeTest, AReplyThatFindsTheFileBusyIsKeptAndWrittenOnce) {
  TPeer A("PC-A", AddrA, AddrB, Port);
  std::mutex ReplyLock;
  std::string Reply = EncodeUsageReply("PC-B", {{"bob", 45000, 1, 10, 20, 0}, {"bob", 45000, 2, 1, 1, 0}});
  TFakePeer B(AddrB, Port, [&](TSocket& S) {
    std::lock_guard<std::mutex> G(ReplyLock);
    S.SendAll(FrameMessage(Reply));
  });
  struct TOtherConnection : TSQLiteDB {
    explicit TOtherConnection(std::string FileName) : TSQLiteDB(std::move(FileName), false) { Open(); }
    void AfterOpen() override {}
  } Other(A.DB->FileName());
  Other.ExecSQL("BEGIN IMMEDIATE");
  TSyncProcess Fetcher(A.Config);
  const THostEntry Peer{"PC-B", AddrB};
  Fetcher.FetchFromPeer(Peer);
  EXPECT_EQ(A.DB->LockCount(), 0);
  EXPECT_EQ(A.PeerRows(), "");
  // Newer, and more rows than one write takes.
  std::vector<TPeerUsageRow> Newer;
  for (int32_t I = 0; I < static_cast<int32_t>(2 * PeerRowsPerWrite) + 1; ++I) Newer.push_back({"bob", 45001 + I / 24, I % 24, I, 1, 0});
  Newer.push_back({"bob", 45000, 1, 11, 21, 0});
  {
    std::lock_guard<std::mutex> G(ReplyLock);
    Reply = EncodeUsageReply("PC-B", Newer);
  }
  Fetcher.FetchFromPeer(Peer);
  Fetcher.ImportKept();
  EXPECT_EQ(A.PeerRows(), "");
  Other.ExecSQL("COMMIT");
  Fetcher.ImportKept();
  EXPECT_EQ(lantest::FirstCell(*A.DB, "SELECT COUNT(*) FROM peer_usage"), std::to_string(Newer.size()));
  EXPECT_EQ(lantest::FirstCell(*A.DB, "SELECT COUNT(*) FROM peer_usage WHERE DAY = 45000"), "1");
  EXPECT_EQ(lantest::FirstCell(*A.DB, "SELECT DATA_IN || ':' || DATA_OUT FROM peer_usage WHERE DAY = 45000"), "11:21");
  {
    TSQLiteLock L(*A.DB);
    A.DB->ExecSQL("DELETE FROM peer_usage");
  }
  Fetcher.ImportKept();
  EXPECT_EQ(A.PeerRows(), "");
  EXPECT_FALSE(A.DB->InTransaction());
}

TEST_F(LanExchangeTest, NamesAreAnnouncedAgainEveryRound) {
  TPeer A("PC-A", AddrA, AddrB, Port, UdpA, UdpB);
  TSocket Listener(TSocket::skUdp);
  Listener.Bind({AddrB, UdpB});
  A.Start();
  int Heard = 0;
  std::string Datagram;
  TSocketAddress From;
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  while (std::chrono::steady_clock::now() < End)
    if (Listener.ReceiveFrom(Datagram, From, 50)) {
      EXPECT_EQ(Datagram, EncodeAnnouncement("PC-A"));
      ++Heard;
    }
  // A round is 5 passes of 20 ms: about 15 rounds, at least a few whatever the machine's load.
  EXPECT_GE(Heard, 3);
}

TEST_F(LanExchangeTest, TheThreadsFollowTheAppliedSettingsNotTheLiveOnes) {
  TPeer A("PC-A", AddrA, AddrB, Port, UdpA, UdpB);
  A.Config.Enabled = DefaultLanExchangeConfig().Enabled;
  TSocket Listener(TSocket::skUdp);
  Listener.Bind({AddrB, UdpB});
  const bool Saved = SyncInstances;
  SyncInstances = false;
  ApplyLanExchangeSettings();
  A.Start();
  // The GUI thread writes the setting while the threads run: they go on with the applied copy.
  std::string Datagram;
  TSocketAddress From;
  bool Heard = false;
  ASSERT_TRUE(WaitUntil([&] {
    SyncInstances = !SyncInstances;
    Heard = Heard || Listener.ReceiveFrom(Datagram, From, 0);
    return A.Exchange->Broadcaster()->PassCount() > 3 * A.Config.TimerPasses;
  }, 10000));
  EXPECT_FALSE(Heard);
  // Applied on, it announces.
  SyncInstances = true;
  ApplyLanExchangeSettings();
  EXPECT_TRUE(Listener.ReceiveFrom(Datagram, From, 5000));
  EXPECT_EQ(Datagram, EncodeAnnouncement("PC-A"));
  SyncInstances = Saved;
  ApplyLanExchangeSettings();
}

TEST_F(LanExchangeTest, AFailureEndsOnlyItsThread) {
  TPeer A("PC-A", AddrA, AddrB, Port);
  A.Config.BroadcastTargets = []() -> std::vector<uint32_t> { throw Exception("no adapters"); };
  A.Start();
  ASSERT_TRUE(WaitUntil([&] { return A.Exchange->Broadcaster()->Finished(); }, 3000));
  {
    std::lock_guard<std::mutex> G(A.ErrorLock);
    ASSERT_EQ(A.Errors.size(), 1u);
    EXPECT_EQ(A.Errors[0], "Sync error at TBroadcastSender: no adapters");
  }
  EXPECT_FALSE(A.Exchange->Server()->Finished());
  EXPECT_FALSE(A.Exchange->Fetcher()->Finished());
}

TEST_F(LanExchangeTest, ATakenPortStopsTheStart) {
  TSocket Taken(TSocket::skTcp);
  Taken.Bind({AddrA, Port});
  Taken.Listen(1);
  TPeer A("PC-A", AddrA, AddrB, Port);
  try {
    A.Start();
    FAIL() << "started on a taken port";
  } catch (const ESocketError& E) {
    EXPECT_EQ(E.Message().rfind("Socket error: ", 0), 0u) << E.Message();
    SetSyncError(E.Message());
    EXPECT_EQ(SyncErrorText, "initialisation error: " + E.Message());
    EXPECT_FALSE(SyncRunning);
  }
  EXPECT_EQ(A.Exchange->Server(), nullptr);
}

// Every due pass ends early on a datagram, as when a peer started at the same moment announces
// itself just then: the timed work still runs on each of them.
class TLockStepThread : public TCustomThread {
public:
  using TCustomThread::TCustomThread;
  ~TLockStepThread() override {
    Terminate();
    WaitFor();
  }
  std::atomic<int> Timed{0}, Socket{0};

protected:
  bool WaitEvent(int Ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(Ms));
    // Terminate sets the event, as the real wait sees it.
    return Terminated() || PassCount() % FConfig.TimerPasses == 0;
  }
  void TimerEvent() override { ++Timed; }
  void SocketEvent() override { ++Socket; }
  const char* ClassName() const override { return "TLockStepThread"; }
};

TEST(LanExchangeLoop, ADueSignalledPassStillRunsTheTimedWork) {
  TLanExchangeConfig Config;
  Config.PassMs = 2;
  Config.TimerPasses = 5;
  Config.Enabled = [] { return true; };
  TLockStepThread T(Config);
  T.Start();
  ASSERT_TRUE(WaitUntil([&] { return T.PassCount() >= 21; }, 5000));
  T.Terminate();
  T.WaitFor();
  // Passes 0, 5, 10, 15 and 20 at least, each signalled.
  EXPECT_GE(T.Timed.load(), 5);
  EXPECT_EQ(T.Timed.load(), T.Socket.load());
}

}  // namespace
