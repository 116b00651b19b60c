/*
 * Checks the two URL helpers against tables of cases: one splits an http address into host, port
 * and target, the other resolves a reference against a base address. Refused addresses are part of
 * the first table, and references that climb above the root are part of the second.
 */
#include <gtest/gtest.h>

#include "common/Url.h"

TEST(HttpUrl, SplitsHostPortAndTarget) {
  struct TCase {
    const char* Url;
    bool Ok;
    const char* Host;
    int Port;
    const char* Target;
  } Cases[] = {
      {"http://192.168.1.1:5000/rootDesc.xml", true, "192.168.1.1", 5000, "/rootDesc.xml"},
      {"HTTP://router/a?b=1#frag", true, "router", 80, "/a?b=1"},
      {"http://host", true, "host", 80, "/"},
      {"http://[fe80::1]:49152/x", true, "fe80::1", 49152, "/x"},
      {"http://user@host:81/", true, "host", 81, "/"},
      {"https://host/", false, "", 0, ""},
      {"http://host:0/", false, "", 0, ""},
      {"http://host:70000/", false, "", 0, ""},
      {"http://host:8x/", false, "", 0, ""},
      {"http:///path", false, "", 0, ""},
      {"/relative", false, "", 0, ""},
  };
  for (const auto& C : Cases) {
    THttpUrl U;
    // The verdict comes first, as the parts mean something only for an accepted address. Accepted
    // ones get port 80 and target / when these are absent, and lose the user name, the fragment
    // and the brackets around an IPv6 host.
    ASSERT_EQ(ParseHttpUrl(C.Url, U), C.Ok) << C.Url;
    if (!C.Ok) continue;
    EXPECT_EQ(U.Host, C.Host) << C.Url;
    EXPECT_EQ(U.Port, C.Port) << C.Url;
    EXPECT_EQ(U.Target, C.Target) << C.Url;
  }
}

TEST(HttpUrl, ResolvesReferencesAgainstABase) {
  // The last segment d;p and the query give way to a relative path: ../g drops d;p, leaves /b/c/
  // for /b/ and ends as /b/g.
  const std::string Base = "http://a/b/c/d;p?q";
  const std::pair<const char*, const char*> Cases[] = {
      {"g", "http://a/b/c/g"},         {"./g", "http://a/b/c/g"},      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},            {"//g", "http://g"},            {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},     {"#s", "http://a/b/c/d;p?q#s"}, {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},          {"..", "http://a/b/"},          {"../g", "http://a/b/g"},
      {"../../g", "http://a/g"},       {"../../../g", "http://a/g"},   {"/./g", "http://a/g"},
      {"g/../h", "http://a/b/c/h"},    {"http://x:1/y", "http://x:1/y"},
  };
  for (const auto& [Ref, Want] : Cases) EXPECT_EQ(ResolveUrlReference(Base, Ref), Want) << Ref;
  // A gateway's description at the top of its host: a path without the slash still gets one.
  EXPECT_EQ(ResolveUrlReference("http://10.0.0.1:80", "ctl/IPConn"), "http://10.0.0.1:80/ctl/IPConn");
  // A reference starting with a slash replaces the whole path but keeps the host and port.
  EXPECT_EQ(ResolveUrlReference("http://10.0.0.1:5000/rootDesc.xml", "/ctl/CmnIfCfg"),
            "http://10.0.0.1:5000/ctl/CmnIfCfg");
}
