/*
 * Runs ping and trace route against a scripted network and compares the rows they hand to a
 * callback, their result code and the echoes the network recorded. Control passes from the run to
 * three things the test supplies: the network, a stop question and a row sink, so a test can end a
 * run by counting the rows it has received. The script is consumed one outcome per echo and then
 * turns silent, which the tests of long traces use. The host history list is tested on its own at
 * the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PingFixture.h"
#include "tools/PingTrace.h"

namespace {
struct TRowText {
  std::string First, A, B, C;
  int Image;
};

// Flattens rows into plain text for comparison. The size check does not end the test, but at()
// throws on a row with fewer than three sub-items, so a short row is never read past its end.
std::vector<TRowText> Texts(const std::vector<TToolRow>& Rows) {
  std::vector<TRowText> T;
  for (const auto& R : Rows) {
    EXPECT_EQ(R.Item.SubItems.size(), 3u);
    T.push_back({R.Item.Caption, R.Item.SubItems.at(0), R.Item.SubItems.at(1), R.Item.SubItems.at(2), R.ImageIndex});
  }
  return T;
}

void ExpectRows(const std::vector<TToolRow>& Rows, const std::vector<TRowText>& Want) {
  const auto Got = Texts(Rows);
  // Leaves this function on a size mismatch, so the loop cannot index past the shorter list.
  ASSERT_EQ(Got.size(), Want.size());
  for (size_t I = 0; I < Got.size(); ++I) {
    SCOPED_TRACE("row " + std::to_string(I));
    EXPECT_EQ(Got[I].First, Want[I].First);
    EXPECT_EQ(Got[I].A, Want[I].A);
    EXPECT_EQ(Got[I].B, Want[I].B);
    EXPECT_EQ(Got[I].C, Want[I].C);
    EXPECT_EQ(Got[I].Image, Want[I].Image);
  }
}

auto Never = [] { return false; };

// The same status the scripted network gives once its script has run out, for use in the middle of
// a script.
TIcmpEchoResult NoReply() {
  TIcmpEchoResult R;
  R.Status = 11010;
  return R;
}
}  // namespace

// Each echo becomes one row: answers (and a router's time-to-live report) as replies with the
// request's TTL, anything else as an error row with the reason.
TEST(PingRun, EveryEchoBecomesOneRow) {
  TScriptedPingNetwork Net;
  Net.Names["host"] = V4("10.1.2.3");
  // The third outcome has Replied set and still must become an error row, so the status decides as
  // well. The fourth comes from another address than the target, and its row shows the address
  // that answered.
  Net.Script = {Answer("10.1.2.3", 7), NoReply(), Answer("10.1.2.3", 0, 11003), Answer("10.9.9.9", 12, 11013)};
  std::vector<TToolRow> Rows;
  TPingParams P{"host", 4, 1500};
  EXPECT_EQ(RunPing(P, Net, Never, [&](const TToolRow& R) { Rows.push_back(R); }), trDone);
  ExpectRows(Rows, {{"1", "10.1.2.3", "7 ms", "64", tiReply},
                    {"2", "No reply from host", "", "", tiError},
                    {"3", "Destination host is unreachable", "", "", tiError},
                    {"4", "10.9.9.9", "12 ms", "64", tiReply}});
  ASSERT_EQ(Net.Sent.size(), 4u);
  for (const auto& E : Net.Sent) {
    EXPECT_EQ(E.Addr, V4("10.1.2.3"));
    EXPECT_EQ(E.Ttl, 64);
    EXPECT_EQ(E.TimeOut, 1500u);
  }
}

TEST(PingRun, OneHundredAttemptsSendOneHundredEchoes) {
  TScriptedPingNetwork Net;
  Net.Names["h"] = V4("10.0.0.1");
  Net.Script.assign(100, Answer("10.0.0.1", 1));
  size_t Rows = 0;
  EXPECT_EQ(RunPing({"h", 100, 100}, Net, Never, [&](const TToolRow&) { ++Rows; }), trDone);
  EXPECT_EQ(Net.Sent.size(), 100u);
  EXPECT_EQ(Rows, 100u);
}

// A host that does not resolve or a missing ICMP handle ends both tools before any echo.
TEST(PingRun, FailuresBeforeTheFirstEchoListNothing) {
  for (bool Trace : {false, true}) {
    SCOPED_TRACE(Trace ? "trace" : "ping");
    // Runs either tool on a network supplied by the caller and checks that neither a row nor an
    // echo came out before handing back the result code.
    auto Run = [&](TScriptedPingNetwork& Net, const std::string& Host) {
      size_t Rows = 0;
      auto Sink = [&](const TToolRow&) { ++Rows; };
      const TToolRunResult R = Trace ? RunTrace({Host, true, 100}, Net, Never, Sink) : RunPing({Host, 3, 100}, Net, Never, Sink);
      EXPECT_EQ(Rows, 0u);
      EXPECT_TRUE(Net.Sent.empty());
      return R;
    };
    TScriptedPingNetwork Unknown;
    EXPECT_EQ(Run(Unknown, "nowhere"), trUnresolved);
    TScriptedPingNetwork NoIcmp;
    // The name resolves here, so the missing ICMP handle is the only thing that can end the run.
    NoIcmp.Names["h"] = V4("10.0.0.1");
    NoIcmp.IcmpAvailable = false;
    EXPECT_EQ(Run(NoIcmp, "h"), trNoIcmp);
  }
}

// The stop request is read before each echo: the echoes already sent keep their rows.
TEST(PingRun, AStopIsSeenBeforeTheNextEcho) {
  TScriptedPingNetwork Net;
  Net.Names["h"] = V4("10.0.0.1");
  Net.Script.assign(10, Answer("10.0.0.1", 1));
  size_t Rows = 0;
  // The question turns true once two rows have arrived. Asked before the third of ten echoes, it
  // leaves exactly two sent.
  EXPECT_EQ(RunPing({"h", 10, 100}, Net, [&] { return Rows >= 2; }, [&](const TToolRow&) { ++Rows; }), trStopped);
  EXPECT_EQ(Net.Sent.size(), 2u);
  size_t Hops = 0;
  TScriptedPingNetwork Trace;
  Trace.Names["h"] = V4("10.0.0.1");
  // With no script each hop is silent, but a silent hop still yields a row, so the third row
  // triggers the stop.
  EXPECT_EQ(RunTrace({"h", false, 100}, Trace, [&] { return Hops >= 3; }, [&](const TToolRow&) { ++Hops; }), trStopped);
  EXPECT_EQ(Trace.Sent.size(), 3u);
}

// Routers report with their own address; a silent hop is an error row and the trace goes on; the
// target's answer is the last hop, followed by the completion row.
TEST(TraceRun, ListsTheRoutersUpToTheTarget) {
  TScriptedPingNetwork Net;
  Net.Names["target"] = V4("192.0.2.9");
  Net.HostNames[V4("10.0.0.1")] = "gw.example";
  // Five answers are scripted and four are used: the trace must end at the target's first answer
  // and leave the spare one unread.
  Net.Script = {Answer("10.0.0.1", 1, 11013), NoReply(), Answer("10.0.0.2", 0, 11013), Answer("192.0.2.9", 20),
                Answer("192.0.2.9", 20)};
  std::vector<TToolRow> Rows;
  EXPECT_EQ(RunTrace({"target", true, 2000}, Net, Never, [&](const TToolRow& R) { Rows.push_back(R); }), trDone);
  ExpectRows(Rows, {{"1", "10.0.0.1", "gw.example", "1 ms", tiReply},
                    {"2", "No reply from host", "", "", tiError},
                    {"3", "10.0.0.2", "", "0 ms", tiReply},
                    {"4", "192.0.2.9", "", "20 ms", tiReply},
                    {"", "Trace complete", "", "", tiTraceComplete}});
  ASSERT_EQ(Net.Sent.size(), 4u);
  for (size_t I = 0; I < 4; ++I) {
    // The TTL is the hop number, starting at 1, so router N along the path is the one that
    // reports.
    EXPECT_EQ(Net.Sent[I].Ttl, I + 1);
    EXPECT_EQ(Net.Sent[I].TimeOut, 2000u);
  }
  EXPECT_EQ(Net.ReverseAsked, (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "192.0.2.9"}));
}

TEST(TraceRun, WithoutResolvingNoNameIsLookedUp) {
  TScriptedPingNetwork Net;
  Net.Names["t"] = V4("10.0.0.5");
  // A name is available, so the empty column below comes from the false flag and not from a failed
  // lookup.
  Net.HostNames[V4("10.0.0.5")] = "t.example";
  Net.Script = {Answer("10.0.0.5", 3)};
  std::vector<TToolRow> Rows;
  RunTrace({"t", false, 100}, Net, Never, [&](const TToolRow& R) { Rows.push_back(R); });
  ExpectRows(Rows, {{"1", "10.0.0.5", "", "3 ms", tiReply}, {"", "Trace complete", "", "", tiTraceComplete}});
  EXPECT_TRUE(Net.ReverseAsked.empty());
}

TEST(TraceRun, AnUnreachableHostGivesUpAfterHop255) {
  TScriptedPingNetwork Net;
  Net.Names["t"] = V4("10.0.0.5");
  std::vector<TToolRow> Rows;
  EXPECT_EQ(RunTrace({"t", true, 100}, Net, Never, [&](const TToolRow& R) { Rows.push_back(R); }), trDone);
  // The script is empty, so no hop answers. The trace stops at 255, the largest TTL an 8-bit field
  // holds, adds no completion row and still counts as done.
  ASSERT_EQ(Rows.size(), 255u);
  EXPECT_EQ(Rows.back().Item.Caption, "255");
  EXPECT_EQ(Rows.back().Item.SubItems[0], "No reply from host");
  EXPECT_EQ(Net.Sent.back().Ttl, 255);
}

TEST(HostHistory, NewHostsGoOnTopAndTheOldestFallOut) {
  std::vector<std::string> H;
  for (int I = 1; I <= 11; ++I) AddToHostHistory(H, "host" + std::to_string(I));
  // Eleven additions against a limit of ten: host1, the oldest, drops out and host2 becomes the
  // last.
  ASSERT_EQ(H.size(), 10u);
  EXPECT_EQ(H.front(), "host11");
  EXPECT_EQ(H.back(), "host2");
  // Known in another letter case (also beyond ASCII): no second entry, the order stays.
  H = {"a.example", "\xC3\x84rger.example", "b.example"};
  AddToHostHistory(H, "A.EXAMPLE");
  // In UTF-8 the two spellings differ only in the second byte, C3 84 for the capital and C3 A4 for
  // the small letter, so comparing with ASCII case folding alone would add a second entry.
  AddToHostHistory(H, "\xC3\xA4RGER.example");
  EXPECT_EQ(H, (std::vector<std::string>{"a.example", "\xC3\x84rger.example", "b.example"}));
}
