#include <gtest/gtest.h>

#include <iostream>

#include "engine/SNMPQuery.h"

// The system's manager library, bound at run time. Under Wine it is left alone (its functions are
// stubs that abort the caller): no session opens and identifiers are read as dotted text, so a walk
// comes back empty without an error. On Windows with no agent at the address the requests time out
// and the walk is empty as well.
TEST(SystemSNMPManager, WalkWithoutAnAgentIsEmpty) {
  ISNMPManager& M = SystemSNMPManager();
  TSNMPOid Oid;
  const bool Read = M.StrToOid(".1.3.6.1.2.1.2.2.1.2", Oid);
  auto Session = M.Open("127.0.0.1", "public", 200, 0);
  std::cout << "[ INFO     ] session " << (Session ? "opened" : "not opened") << ", StrToOid "
            << (Read ? "read " + std::to_string(Oid.size()) + " sub-identifiers" : std::string("failed")) << "\n";
  if (Read) {
    EXPECT_EQ(Oid, (TSNMPOid{1, 3, 6, 1, 2, 1, 2, 2, 1, 2}));
  }
  TSNMPQuery Q("127.0.0.1", "public", 200, 0);
  Q.Oids = {"1.3.6.1.2.1.2.2.1.2"};
  EXPECT_NO_THROW(Q.Walk());
  EXPECT_TRUE(Q.Replies.empty());
}
