/*
 * Resets a filled database through ResetUsage, for one user or for all, and looks at what is left
 * in the usage, peer and dialup tables and in the pending traffic. The request may carry starting
 * volumes, which ResetStartValue works out from text and a unit and which become a row for today.
 * A refused or failed reset must leave both the rows and the pending totals alone.
 */
#include "stats/UsageReset.h"

#include "StatsDBFixture.h"

namespace {

class UsageResetTest : public StatsDBTest {
protected:
  int Pauses = 0, Resumes = 0;
  TUsageCommandHooks Hooks{nullptr, [this](bool On) { (On ? Resumes : Pauses)++; }};

  // Each table a reset touches gets a row, and 5 bytes each way stay pending. The dialup session
  // matters to the failure test: its delete trigger fires per row, so an empty table would let the
  // reset pass.
  void Fill() {
    Usage("alice", Friday, 1, 10, 1);
    Usage("bob", Friday, 1, 20, 2);
    Peer("PC1", "alice", Friday, 1, 30, 3);
    Peer("PC1", "bob", Friday, 1, 40, 4);
    Session("ISP", "2024-03-15 08:00:00", 90, 10, 5);
    TSQLiteLock L(*DB);
    DB->AddTraffic(5, 5, 0, true);
  }
  // Joins computer and user with one backslash, the combined form that a reset takes as the name
  // of a LAN user.
  std::string Peers() {
    return Value("SELECT group_concat(COMP_NAME || '\\' || USER_NAME, ' ') FROM (SELECT * FROM peer_usage ORDER BY 1, 2)");
  }
  TResetRequest User(const std::string& Name) {
    TResetRequest R;
    R.UserFilterOn = true;
    R.UserName = Name;
    R.Today = Friday;
    return R;
  }
};

TEST_F(UsageResetTest, OneUserLosesOnlyTheirRowsAndTheDialupLogGoes) {
  Fill();
  const std::string D = std::to_string(Friday);
  ResetUsage(*DB, User("alice"), Hooks);
  EXPECT_EQ(Rows(), "bob:" + D + ":1:20:2:0");
  EXPECT_EQ(Peers(), "PC1\\alice PC1\\bob");  // no LAN row's combined name is a plain user name
  EXPECT_EQ(Value("SELECT COUNT(*) FROM dialup"), "0");
  EXPECT_EQ(DB->PendingIn(), 0u);
  ResetUsage(*DB, User("PC1\\bob"), Hooks);
  EXPECT_EQ(Peers(), "PC1\\alice");
  ResetUsage(*DB, User("' OR ''='"), Hooks);  // a name is a value, never SQL
  EXPECT_EQ(Peers(), "PC1\\alice");
  EXPECT_EQ(Pauses, 3);
  EXPECT_EQ(Resumes, 3);
}

TEST_F(UsageResetTest, AllUsersWithAStartingValue) {
  Fill();
  TResetRequest R;
  R.WindowsUser = "me";
  R.Today = Friday;
  // 2 * 1024^3 is 2147483648, stored at hour 0 of today under WindowsUser.
  R.Received = ResetStartValue("2", 0, 2);
  ResetUsage(*DB, R, Hooks);
  EXPECT_EQ(Rows(), "me:" + std::to_string(Friday) + ":0:2147483648:0:0");
  EXPECT_EQ(Peers(), "");
}

TEST_F(UsageResetTest, AStartingValueBeyondWhatARowMayHoldIsRefusedBeforeAnythingGoes) {
  Fill();
  const std::string Before = Rows();
  TResetRequest R;
  R.WindowsUser = "me";
  R.Today = Friday;
  // 4097 GB is just over the limit of 2^42 bytes; the second text overflows 64 bits and arrives
  // saturated, so it is refused too instead of wrapping to a small value.
  for (const char* Text : {"4097", "99999999999"}) {
    R.Received = ResetStartValue(Text, 0, 2);
    try {
      ResetUsage(*DB, R, Hooks);
      ADD_FAILURE() << Text << " was taken";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), "Inconsistent data encountered");
    }
    EXPECT_EQ(Rows(), Before);
    EXPECT_EQ(DB->PendingIn(), 5u);
  }
  // 4096 GB is the most a row may hold.
  R.Received = 0;
  R.Sent = ResetStartValue("4096", 0, 2);
  ResetUsage(*DB, R, Hooks);
  EXPECT_EQ(Rows(), "me:" + std::to_string(Friday) + ":0:0:" + std::to_string(MaxUsageRowBytes) + ":0");
}

// Pending traffic lives in memory, where a rollback cannot restore it, so it may be cleared only
// once the deletions have succeeded.
TEST_F(UsageResetTest, AFailureRollsBackAndKeepsThePendingTotals) {
  Fill();
  const std::string Before = Rows();
  Exec("CREATE TRIGGER refuse BEFORE DELETE ON dialup BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(ResetUsage(*DB, User("alice"), Hooks), ESQLiteException);
  EXPECT_EQ(Rows(), Before);
  EXPECT_EQ(DB->PendingIn(), 5u);
  EXPECT_EQ(Resumes, 1);
}

// VolumeMult 0 counts in 1024s and 1 in 1000s, and Unit 0 to 2 gives the power 1 to 3: "1" with 1
// and 2 is 1000^3. Text that is no number, or a negative one, counts as 0.
TEST(ResetStartValues, UnitsTextAndOverflow) {
  struct TCase {
    std::string Text;
    uint8_t VolumeMult;
    int Unit;
    uint64_t Bytes;
  } Cases[] = {
      {"3", 0, 0, 3072},        {"3", 1, 0, 3000},          {"1", 0, 1, 1048576}, {"1", 1, 2, 1000000000},
      {"abc", 0, 1, 0},         {"", 0, 1, 0},              {"-5", 0, 1, 0},
      {"99999999999", 0, 2, UINT64_MAX},
  };
  for (const TCase& C : Cases) EXPECT_EQ(ResetStartValue(C.Text, C.VolumeMult, C.Unit), C.Bytes) << C.Text;
  EXPECT_THROW(ResetUnitFactor(2, 0), EAssertionFailed);
  EXPECT_EQ(ResetWarningText("O'Neil"), "Are you sure you want to reset all statistics for 'O''Neil'?");
}

}  // namespace
