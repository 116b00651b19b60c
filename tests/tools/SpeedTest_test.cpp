#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../common/TestHttpServer.h"
#include "common/CallQueue.h"
#include "tools/SpeedTest.h"

namespace {

const char* ConfigPath = "/api/android/config.php";

// A speed-test service on 127.0.0.1: its configuration document, and a test server under /st/.
// The engine's events run on the test's thread and are written down in order.
class SpeedTestTest : public ::testing::Test {
protected:
  void SetUp() override {
    Calls.SetGuiThread(std::this_thread::get_id());
    Server.Set("/st/upload.php", 200, "size=1");
    Server.Set("/st/a.bin", 200, std::string(20000, 'a'), "image/jpeg");
    Server.Set("/st/b.bin", 200, std::string(50000, 'b'), "image/jpeg");
  }
  // Members are destroyed in reverse order, so without this reset Rtt, Echoed and Log would go
  // before the engine whose callbacks use them.
  void TearDown() override { Engine.reset(); }

  std::string LinkUrl() const { return Server.Url("/st/upload.php"); }
  void SetConfig(const std::string& Servers) {
    Server.Set(ConfigPath, 200,
               "<?xml version=\"1.0\"?>\n<settings>\n <client ip=\"203.0.113.7\" isp=\"Example &amp; Co\"/>\n"
               " <servers>" + Servers + "</servers>\n</settings>\n");
  }

  // Hosts "h0".."h9" are 127.0.0.1 to 127.0.0.10 with the round-trip times of Rtt (none: no answer);
  // every other name is left to the system.
  TSpeedTestNet Net() {
    // The first callback resolves names and the second sends an echo. For example, "h2" becomes
    // 0x7F000001 + 2, which is 127.0.0.3.
    return {[this](const std::string& Host, TIPAddrList& List) {
              List.clear();
              if (!ResolveAll) return false;
              if (Host.size() == 2 && Host[0] == 'h')
                List.push_back(TIPAddr(htonl(0x7F000001u + static_cast<uint32_t>(Host[1] - '0'))));
              else
                List.push_back(TIPAddr(LoopbackAddress()));
              return true;
            },
            [this](uint32_t Addr, uint32_t, uint32_t& RTT) {
              // Recorded before the lookup, so echoes that get no answer are counted too.
              Echoed.push_back(Addr);
              const auto It = Rtt.find(Addr);
              if (It == Rtt.end()) return false;
              RTT = It->second;
              return true;
            }};
  }
  static uint32_t htonl(uint32_t V) {
    // Reverses the four bytes: 0x7F000002 becomes 0x0200007F. The resolver and the server-choice
    // test both use it, so their addresses compare equal.
    return ((V & 0xFF) << 24) | ((V & 0xFF00) << 8) | ((V >> 8) & 0xFF00) | (V >> 24);
  }

  void StartEngine(const std::string& Url) {
    Engine = std::make_unique<TSpeedTest>(Url, Net(), Calls);
    Engine->UploadSizes = {1000, 5000};
    Engine->DownloadFiles = {"a.bin", "b.bin"};
    Engine->OnGetServers = [this](TSpeedTest&) { Log.push_back("servers"); };
    Engine->OnConfigFailed = [this](TSpeedTest&) { Log.push_back("config failed"); };
    Engine->OnPingComplete = [this](TSpeedTest&, int64_t A, int64_t M) { Result("ping", A, M); };
    Engine->OnUploadComplete = [this](TSpeedTest&, int64_t A, int64_t M) { Result("upload", A, M); };
    Engine->OnDownloadComplete = [this](TSpeedTest&, int64_t A, int64_t M) { Result("download", A, M); };
    Engine->OnFinish = [this](TSpeedTest&) {
      Log.push_back("finish");
      ++Finished;
    };
    Engine->Start();
  }
  void Result(const std::string& Name, int64_t A, int64_t M) {
    Log.push_back(Name + (A < 0 ? " failed" : ""));
    Values[Name] = {A, M};
    if (OnResult) OnResult(Name);
  }
  // Serves the events until Done holds; false after 20 s.
  bool Serve(const std::function<bool()>& Done) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool Ok = true;
    Calls.WaitServing([&] {
      if (Done()) return true;
      Ok = std::chrono::steady_clock::now() < End;
      return !Ok;
    });
    return Ok;
  }
  bool ServeUntilReady() {
    return Serve([&] { return !Log.empty(); }) && Log.front() == "servers";
  }
  std::vector<TRecordedRequest> RequestsTo(const std::string& Target) const {
    std::vector<TRecordedRequest> R;
    for (const auto& Q : Server.Requests())
      if (Q.Target == Target) R.push_back(Q);
    return R;
  }

  TCallQueue Calls;
  TTestHttpServer Server;
  std::unique_ptr<TSpeedTest> Engine;
  bool ResolveAll = true;
  std::map<uint32_t, uint32_t> Rtt{{LoopbackAddress(), 7}};
  std::vector<uint32_t> Echoed;  // engine thread only while it runs
  std::vector<std::string> Log;
  // Average first and maximum second, as last reported for the phase; -1 in both means that it
  // failed.
  std::map<std::string, std::pair<int64_t, int64_t>> Values;
  std::function<void(const std::string&)> OnResult;
  int Finished = 0;
};

TEST_F(SpeedTestTest, ReadsTheConfigurationAndRunsTheThreePhases) {
  SetConfig("<server url=\"" + LinkUrl() + "\" name=\"Loopback City\"/>");
  StartEngine(Server.Url(ConfigPath));
  ASSERT_TRUE(ServeUntilReady());
  EXPECT_EQ(Engine->IPAddr(), "203.0.113.7");
  EXPECT_EQ(Engine->ISPName(), "Example & Co");
  EXPECT_EQ(Engine->City(), "Loopback City");
  EXPECT_EQ(Engine->Link(), LinkUrl());

  Engine->Run();
  ASSERT_TRUE(Serve([&] { return Finished == 1; }));
  EXPECT_EQ(Log, (std::vector<std::string>{"servers", "ping", "upload", "download", "finish"}));
  // One echo while choosing, three for the latency: their mean.
  EXPECT_EQ(Echoed.size(), 4u);
  EXPECT_EQ(Values["ping"], std::make_pair(int64_t{7}, int64_t{7}));
  for (const char* Phase : {"upload", "download"}) {
    // Real transfers are timed here, so the rates can only be bounded: above zero, with the
    // maximum not below the average.
    EXPECT_GT(Values[Phase].first, 0) << Phase;
    EXPECT_GE(Values[Phase].second, Values[Phase].first) << Phase;
  }
  // Each upload step sends its size rounded up to whole 8-byte numbers, plus one more.
  const auto Posts = RequestsTo("/st/upload.php");
  ASSERT_EQ(Posts.size(), 2u);
  EXPECT_EQ(Posts[0].Method, "POST");
  // 1000 bytes are 125 numbers of 8 bytes; one more gives 126 * 8 = 1008. Likewise 5000 bytes are
  // 625 numbers, and 626 * 8 = 5008.
  EXPECT_EQ(Posts[0].Body.size(), 1008u);
  EXPECT_EQ(Posts[1].Body.size(), 5008u);
  EXPECT_NE(Posts[0].Body, std::string(1008, '\0'));
  // The download files sit beside the link.
  EXPECT_EQ(RequestsTo("/st/a.bin").size(), 1u);
  EXPECT_EQ(RequestsTo("/st/b.bin").size(), 1u);

  // A second Run is a whole new test.
  Engine->Run();
  ASSERT_TRUE(Serve([&] { return Finished == 2; }));
  // The server keeps its record across runs, so two more uploads bring the count to four.
  EXPECT_EQ(RequestsTo("/st/upload.php").size(), 4u);
}

TEST_F(SpeedTestTest, ChoosesTheQuickestOfTheFirstThreeServers) {
  const uint32_t H0 = htonl(0x7F000001), H1 = htonl(0x7F000002), H2 = htonl(0x7F000003), H3 = htonl(0x7F000004);
  struct TCase {
    const char* Name;
    std::string Servers;
    std::map<uint32_t, uint32_t> Rtt;
    std::string City, Link;
  };
  // A null name leaves the attribute out altogether, which the last two cases need.
  auto S = [](const char* Host, const char* Name) {
    return std::string("<server url=\"http://") + Host + "/x/upload.php\"" +
           (Name ? std::string(" name=\"") + Name + "\"" : "") + "/>";
  };
  const std::string Five = S("h0", "A") + S("h1", "B") + S("h2", "C") + S("h3", "D") + S("h4", "E");
  // In the first case h3 would win with 1 ms if it were asked, but it is fourth in the list, so h1
  // wins with 20 ms against 30 and 25. With no answers at all even a nameless first server is
  // taken, and the city stays empty.
  const TCase Cases[] = {
      {"quickest of three; later ones not asked", Five, {{H0, 30}, {H1, 20}, {H2, 25}, {H3, 1}}, "B", "http://h1/x/upload.php"},
      {"a tie keeps the earlier", Five, {{H0, 30}, {H1, 20}, {H2, 20}}, "B", "http://h1/x/upload.php"},
      {"a server without a name is never chosen", S("h0", nullptr) + S("h1", "B"), {{H0, 1}, {H1, 50}}, "B",
       "http://h1/x/upload.php"},
      {"no answer: the first server as it stands", S("h0", nullptr) + S("h1", "B"), {}, "", "http://h0/x/upload.php"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Log.clear();
    Echoed.clear();
    // Set before the engine starts, because the engine reads this map while it chooses a server.
    Rtt = C.Rtt;
    SetConfig(C.Servers);
    StartEngine(Server.Url(ConfigPath));
    ASSERT_TRUE(ServeUntilReady());
    EXPECT_EQ(Engine->City(), C.City);
    EXPECT_EQ(Engine->Link(), C.Link);
    for (uint32_t A : Echoed) EXPECT_NE(A, H3);
    // Ends the engine before the next case replaces the map and clears the list its callbacks use.
    Engine.reset();
  }
}

TEST_F(SpeedTestTest, NeverBecomesReadyWithoutAUsableConfiguration) {
  Server.Set("/notxml", 200, "<settings><servers>");
  Server.Set("/empty", 200, "<settings><client ip=\"1.2.3.4\"/><servers/></settings>");
  Server.Set("/badurl", 200, "<settings><servers><s url=\"ftp://x/\" name=\"X\"/></servers></settings>");
  Server.Set("/other", 200, "<config><servers><s url=\"http://h0/\" name=\"X\"/></servers></config>");
  for (const std::string& Url : {std::string(), Server.Url("/missing"), Server.Url("/notxml"), Server.Url("/empty"),
                                 Server.Url("/badurl"), Server.Url("/other")}) {
    SCOPED_TRACE(Url);
    Log.clear();
    StartEngine(Url);
    EXPECT_FALSE(ServeUntilReady());
    EXPECT_EQ(Log, std::vector<std::string>{"config failed"});  // the window can say why it cannot start
    Engine.reset();
  }
}

TEST_F(SpeedTestTest, AFailedPhaseReportsMinusOneAndTheNextOnesStillRun) {
  SetConfig("<server url=\"" + LinkUrl() + "\" name=\"L\"/>");
  StartEngine(Server.Url(ConfigPath));
  ASSERT_TRUE(ServeUntilReady());
  // No echo answers and the last download file is missing.
  Rtt.clear();
  // Changed after the server was chosen and before Run, so only the test phases meet the failures.
  Server.Set("/st/b.bin", 404, "");
  Engine->Run();
  ASSERT_TRUE(Serve([&] { return Finished == 1; }));
  EXPECT_EQ(Log, (std::vector<std::string>{"servers", "ping failed", "upload", "download failed", "finish"}));
  EXPECT_EQ(Values["ping"], std::make_pair(int64_t{-1}, int64_t{-1}));
  EXPECT_EQ(Values["download"], std::make_pair(int64_t{-1}, int64_t{-1}));
  EXPECT_EQ(RequestsTo("/st/a.bin").size(), 1u);  // the failure of the last step counts
}

TEST_F(SpeedTestTest, AbortSkipsTheRestOfTheTestAndDestructionStopsOne) {
  SetConfig("<server url=\"" + LinkUrl() + "\" name=\"L\"/>");
  StartEngine(Server.Url(ConfigPath));
  ASSERT_TRUE(ServeUntilReady());
  // Stopped before the engine took the test up: nothing is sent.
  Engine->Run();
  Engine->Abort();
  ASSERT_TRUE(Serve([&] { return Finished == 1; }));
  EXPECT_EQ(Log.back(), "finish");
  EXPECT_LE(Log.size(), 3u);  // at most the latency came through first
  EXPECT_TRUE(RequestsTo("/st/upload.php").empty());

  Log.resize(1);
  Finished = 0;
  OnResult = [&](const std::string& Name) {
    if (Name == "ping") Engine->Abort();
  };
  Engine->Run();
  ASSERT_TRUE(Serve([&] { return Finished == 1; }));
  EXPECT_EQ(Log, (std::vector<std::string>{"servers", "ping", "finish"}));
  EXPECT_TRUE(RequestsTo("/st/upload.php").empty());

  // The next test is whole again; one aborted inside an upload reports the upload as failed.
  OnResult = nullptr;
  Engine->UploadSizes = {1000, 32 << 20};  // the server takes nothing of the second step
  Engine->HttpTimeoutMs = 600000;           // so only the stop can end it
  Server.HoldBodiesOver = 1 << 20;
  Engine->Run();
  ASSERT_TRUE(Serve([&] { return RequestsTo("/st/upload.php").size() == 1; }));
  Engine->Abort();
  ASSERT_TRUE(Serve([&] { return Finished == 2; }));
  Server.HoldBodiesOver = SIZE_MAX;
  EXPECT_EQ(std::vector<std::string>(Log.begin() + 3, Log.end()),
            (std::vector<std::string>{"ping", "upload failed", "finish"}));

  // Freed in the middle of a test: the engine stops it and its thread ends.
  Engine->Run();
  ASSERT_TRUE(Serve([&] { return Log.size() > 6; }));
  Engine.reset();
}

TEST_F(SpeedTestTest, ARetiredEngineStopsAStalledTransferAndFreesItself) {
  SetConfig("<server url=\"" + LinkUrl() + "\" name=\"L\"/>");
  StartEngine(Server.Url(ConfigPath));
  ASSERT_TRUE(ServeUntilReady());
  Engine->UploadSizes = {32 << 20};
  Engine->HttpTimeoutMs = 600000;
  Server.HoldBodiesOver = 1 << 20;  // a server that stops taking the upload
  // The events hold a token: once the engine is gone, so are they.
  auto Token = std::make_shared<int>(0);
  Engine->OnFinish = [this, Token](TSpeedTest&) { Log.push_back("finish"); };
  Engine->Run();
  ASSERT_TRUE(Serve([&] { return RequestsTo("/st/upload.php").empty() && Log.size() >= 2; }));
  TSpeedTest::Retire(std::move(Engine));
  EXPECT_TRUE(Serve([&] { return Token.use_count() == 1; }));
  EXPECT_EQ(Log.back(), "ping");  // nothing more reached the window
  Server.HoldBodiesOver = SIZE_MAX;

  // One that ended by itself (no configuration) is freed too.
  Log.clear();
  StartEngine(Server.Url("/missing"));
  Engine->OnFinish = [Token](TSpeedTest&) {};
  ASSERT_TRUE(Serve([&] { return Engine->Finished(); }));
  TSpeedTest::Retire(std::move(Engine));
  EXPECT_EQ(Token.use_count(), 1);
}

// The whole measurement against a server that takes and gives its bytes at a fixed pace: both
// transfer phases report that pace, the upload's maximum from what the server received rather
// than what the system took in at once.
TEST_F(SpeedTestTest, MeasuresThePaceOfASlowTestServer) {
  constexpr int64_t Rate = 1 << 20;  // bytes per second, both ways
  Server.Set("/st/big.bin", 200, std::string(3 * Rate, 'd'), "image/jpeg");
  SetConfig("<server url=\"" + LinkUrl() + "\" name=\"L\"/>");
  StartEngine(Server.Url(ConfigPath));
  ASSERT_TRUE(ServeUntilReady());
  Engine->UploadSizes = {3 * Rate};
  Engine->DownloadFiles = {"big.bin"};
  Server.PaceBytesPerSecond = Rate;
  Engine->Run();
  ASSERT_TRUE(Serve([&] { return Finished == 1; }));
  EXPECT_EQ(Log, (std::vector<std::string>{"servers", "ping", "upload", "download", "finish"}));
  for (const char* Phase : {"upload", "download"}) {
    SCOPED_TRACE(Phase);
    const auto [Average, Maximum] = Values[Phase];
    SCOPED_TRACE(std::to_string(Average) + " " + std::to_string(Maximum));
    EXPECT_GE(Average, Rate * 90 / 100);  // the connection's set-up counts against the average
    EXPECT_LE(Average, Rate * 103 / 100);
    EXPECT_GE(Maximum, Average);
    EXPECT_NEAR(static_cast<double>(Maximum), static_cast<double>(Rate), Rate * 0.05);
  }
}

TEST(RateBuckets, AnUploadCountsInTheSecondsTheServerReceivedIt) {
  struct TCase {
    const char* Name;
    TUploadTrace Trace;
  };
  // 1000 bytes a second for 4 s; the system took the first 1500 at once and the rest as the link
  // carried it, so the last write returned 1.5 s before the answer.
  TUploadTrace Backlogged{10.0, {{10.0, 1500}}, 14.0};
  for (int I = 1; I <= 25; ++I) Backlogged.Writes.emplace_back(10.0 + I * 0.1, 1500 + I * 100);
  const TCase Cases[] = {
      {"a backlog the link drained", Backlogged},
      {"everything taken at once: spread up to the answer", {20.0, {{20.0, 3000}}, 23.0}},
      {"answered at once: as written", {30.5, {{31.0, 500}, {31.5, 1500}}, 31.5}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TRateBuckets B;
    B.AddReceivedUpload(C.Trace);
    EXPECT_NEAR(static_cast<double>(B.MaxUpload()), 1000.0, 2.0);
  }
}

}  // namespace
