/*
 * Runs TSNMPQuery against a scripted agent that records the identifiers parsed and the requests
 * sent. Walk asks for one row at a time, continuing from the names in the answer before, and
 * appends the values it keeps to Replies, row by row. The tests cover what ends a walk, what is
 * refused before anything is sent, and how values and identifiers convert to and from text.
 */
#include <gtest/gtest.h>

#include <map>

#include "ScriptedSNMPAgent.h"
#include "engine/SNMPQuery.h"

namespace {

std::vector<std::string> Texts(const TSNMPQuery& Q) {
  std::vector<std::string> R;
  for (const auto& Reply : Q.Replies) R.push_back(Reply->ValueAsText());
  return R;
}

}  // namespace

TEST(SNMPQuery, PutsADotInFrontOfEveryIdentifier) {
  TScriptedAgent Agent;
  Agent.AddInterfaces(1);
  TSNMPQuery Q("10.0.0.1", "public", 1000, 1, Agent);
  Q.Oids = {"1.3.6.1.2.1.2.2.1.10", ".1.3.6.1.2.1.2.2.1.16"};
  Q.Walk();
  EXPECT_EQ(Agent.Parsed, (std::vector<std::string>{".1.3.6.1.2.1.2.2.1.10", ".1.3.6.1.2.1.2.2.1.16"}));
  ASSERT_FALSE(Agent.Sent.empty());
  EXPECT_EQ(Agent.Sent[0][0].Name, Oid("1.3.6.1.2.1.2.2.1.10"));
  // A request only names what it wants, so its value is Null.
  EXPECT_EQ(Agent.Sent[0][0].Value.Type, stNull);
  EXPECT_EQ(Texts(Q), (std::vector<std::string>{"1000", "500"}));
}

TEST(SNMPQuery, WalkEndsWhereTheColumnEnds) {
  TScriptedAgent Agent;
  Agent.AddInterfaces(3);
  TSNMPQuery Q("10.0.0.1", "public", 1000, 1, Agent);
  Q.Oids = {"1.3.6.1.2.1.2.2.1.2"};
  Q.Walk();
  EXPECT_EQ(Texts(Q), (std::vector<std::string>{"eth1", "eth2", "eth3"}));
  // The fourth answer (ifType.1) is not kept; each request went on from the answer before.
  ASSERT_EQ(Agent.Sent.size(), 4u);
  EXPECT_EQ(Agent.Sent[3][0].Name, Oid("1.3.6.1.2.1.2.2.1.2.3"));
  EXPECT_EQ(Q.Replies[2]->VarBind().Name, Oid("1.3.6.1.2.1.2.2.1.2.3"));
}

TEST(SNMPQuery, StopValueEndsTheWalkAtThatRow) {
  TScriptedAgent Agent;
  Agent.AddInterfaces(4);
  TSNMPQuery Q("10.0.0.1", "public", 1000, 1, Agent);
  Q.Oids = {"1.3.6.1.2.1.2.2.1.2", "1.3.6.1.2.1.2.2.1.10", "1.3.6.1.2.1.2.2.1.16"};
  Q.Walk("eth2");
  // The row holding the stop value is kept whole: two rows of three columns give six replies from
  // two requests.
  EXPECT_EQ(Texts(Q), (std::vector<std::string>{"eth1", "1000", "500", "eth2", "2000", "1000"}));
  EXPECT_EQ(Agent.Sent.size(), 2u);
  // Case matters, and a value nobody has walks everything.
  Q.Walk("ETH2");
  // Four rows of three columns make 12. The six replies of the first walk are gone, otherwise
  // there would be 18.
  EXPECT_EQ(Q.Replies.size(), 12u);
}

TEST(SNMPQuery, FailuresEndTheWalkKeepingWhatCame) {
  struct TCase {
    const char* Name;
    // Request numbers count from zero and -1 switches the failure off: a failure at request 2
    // leaves the replies of requests 0 and 1.
    int FailAt, ErrorAt;
    bool Stuck, Endless, OpenFails;
    // Replies expected to survive. A repeated identifier would loop forever if it were followed,
    // and an agent with endless rows is cut off at MaxSNMPWalkRows.
    size_t Replies;
  } Cases[] = {
      {"call fails", 2, -1, false, false, false, 2},
      {"error status", -1, 1, false, false, false, 1},
      {"agent repeats the identifier", -1, -1, true, false, false, 0},
      {"agent never runs out of rows", -1, -1, false, true, false, MaxSNMPWalkRows},
      {"no session", -1, -1, false, false, true, 0},
  };
  for (const auto& C : Cases) {
    TScriptedAgent Agent;
    Agent.AddInterfaces(3);
    Agent.FailAtRequest = C.FailAt;
    Agent.ErrorAtRequest = C.ErrorAt;
    Agent.Stuck = C.Stuck;
    Agent.Endless = C.Endless;
    Agent.OpenFails = C.OpenFails;
    TSNMPQuery Q("10.0.0.1", "public", 1000, 1, Agent);
    Q.Oids = {"1.3.6.1.2.1.2.2.1.2"};
    // Agent failures end the walk quietly, unlike bad identifiers, which raise ESNMPException.
    EXPECT_NO_THROW(Q.Walk()) << C.Name;
    EXPECT_EQ(Q.Replies.size(), C.Replies) << C.Name;
  }
}

TEST(SNMPQuery, RefusesMissingOrUnreadableIdentifiers) {
  TScriptedAgent Agent;
  TSNMPQuery Q("10.0.0.1", "public", 1000, 1, Agent);
  try {
    Q.Walk();
    FAIL();
  } catch (const ESNMPException& E) {
    EXPECT_STREQ(E.what(), "No OIDs specified");
  }
  Q.Oids = {"1.3.6.1.2.1.2.2.1.2", "1.3.x"};
  try {
    Q.Walk();
    FAIL();
  } catch (const ESNMPException& E) {
    EXPECT_STREQ(E.what(), "Invalid OID: .1.3.x");
  }
  // All identifiers are checked before the first request, so even the valid one in front of
  // "1.3.x" was not sent.
  EXPECT_TRUE(Agent.Sent.empty());
}

TEST(SNMPQuery, ValueTextsByType) {
  auto Make = [](uint8_t Type) {
    TSNMPValue V;
    V.Type = Type;
    return V;
  };
  TSNMPValue Int = Make(stInteger), Ticks = Make(stTimeTicks), Big = Make(stCounter64), Ip = Make(stIpAddress),
             Obj = Make(stObjectIdentifier), Bits = Make(stBitString), Gauge = Make(stGauge32);
  Int.Integer = -42;
  Ticks.Unsigned = 123456;
  Big.Unsigned = 18446744073709551615ull;
  Ip.Bytes = std::string("\xC0\xA8\x01\xFE", 4);
  Obj.Object = {1, 3, 6, 1};
  Bits.Bytes = std::string("\x00\xFF", 2);
  Gauge.Unsigned = 4294967295u;
  TSNMPValue Day = Ticks;
  // Ticks are hundredths of a second: one day, one hour, one minute and one second add up to
  // 9006100.
  Day.Unsigned = 8640000u + 360000u + 6000u + 100u;
  // 123456 ticks are 1234.56 seconds, shown as 20m 34s with the fraction dropped. In octet strings
  // a NUL or a tab turns the whole text into hex bytes, while CR and LF leave it readable.
  const std::pair<TSNMPValue, const char*> Cases[] = {
      {Int, "-42"},
      {Ticks, "123456 (0d 0h 20m 34s)"},
      {Day, "9006100 (1d 1h 1m 1s)"},
      {Big, "18446744073709551615"},
      {Gauge, "4294967295"},
      {Ip, "192.168.1.254"},
      {Obj, ".1.3.6.1"},
      {Bits, "00 ff "},
      {Make(stNull), "Null"},
      {Octets(std::string("eth0\0", 5)), "65 74 68 30 00 "},
      {Octets("two\r\nlines"), "two\r\nlines"},
      {Octets("\tx"), "09 78 "},
      {Octets(""), ""},
      {Make(0x80), "Unexpected Type"},
  };
  for (const auto& [Value, Want] : Cases) EXPECT_EQ(SNMPValueText(Value), Want) << Want;
}

// An empty part is refused wherever it stands, as are letters, a minus sign and a number beyond 32
// bits.
TEST(SNMPQuery, DottedIdentifiers) {
  TSNMPOid O;
  EXPECT_TRUE(ParseDottedOid(".1.3.6", O));
  EXPECT_EQ(O, (TSNMPOid{1, 3, 6}));
  for (const char* Bad : {"", ".", "1..3", "1.3.", "a.b", "1.-3", "1.99999999999"})
    EXPECT_FALSE(ParseDottedOid(Bad, O)) << Bad;
}
