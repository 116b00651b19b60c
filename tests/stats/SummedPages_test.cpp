// The day lists and At a Glance read the day and block sums; a copy of the same file marked as written by a
// later version has no sums, so its pages run the plain statements over the rows. Both must agree, and
// Hourly Rates, which sums the tables itself, must agree with the plain statement over the views.
#include <algorithm>
#include <filesystem>

#include "StatsDBFixture.h"
#include "stats/AtGlance.h"
#include "stats/HourlyRates.h"
#include "stats/Quota.h"
#include "stats/TotalsDays.h"
#include "stats/TotalsView.h"

namespace {

class SummedPagesTest : public StatsDBTest {
protected:
  std::unique_ptr<TDiskDB> Plain;

  void SetUp() override {
    StatsDBTest::SetUp();
    DB->SetRowUser("alice");
    const int32_t NewYear = EncodeDate(2024, 1, 1);  // a Monday
    for (const int32_t Day : {NewYear - 1, NewYear, EncodeDate(2024, 2, 29), EncodeDate(2024, 3, 1),
                              Friday - 5, Friday - 4, Friday})  // Sunday and Monday of a week's edge, today
      for (const int Hour : {2, 9, 12, 20}) {
        Usage("alice", Day, Hour, Day % 1000 + Hour, Hour, Hour == 9 ? 60 : 0);
        Peer("PC1", "bob", Day, Hour, 7 * Hour, 1);
      }
    Usage("o''brien", Friday - 1, 9, 0, 0);     // a row of no bytes still makes a day
    Usage("carol", EncodeDate(2019, 6, 3), 9, 5, 5);  // a user of an earlier year only
    Peer("PC2", "dave", Friday - 2, 20, 40, 4);
    Peer("PC3", "dom\\zed", Friday - 2, 9, 50, 5);  // a name with a backslash of its own
    Usage("PC2\\dave", Friday, 9, 3, 3);  // a local name that a peer's rows carry too
    SetHourStatus(Friday, 12, 'I');
    for (int Hour = 9; Hour <= 17; ++Hour) SetHourStatus(NewYear - 1, Hour, 'P');
    Exec("DELETE FROM hour WHERE WEEK_DAY = 1 AND HOUR_DAY = 20");  // Mondays at 20: not in the map
    {
      TSQLiteLock L(*DB);
      ASSERT_TRUE(DB->SummaryReady());  // rebuilt for the new map, so the deletion below leaves sums of zero
    }
    Usage("eve", Friday - 3, 9, 30, 3);  // rows that go again: eve and her day are gone
    Usage("alice", Friday - 3, 2, 8, 8);
    Exec("DELETE FROM usage WHERE DAY = " + N(Friday - 3));
    OpenPlainCopy();
    AddTraffic(*DB, 1000, 100);
    AddTraffic(*Plain, 1000, 100);
  }
  void TearDown() override {
    Plain.reset();
    StatsDBTest::TearDown();
  }
  void OpenPlainCopy() {
    Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    const std::string Copy = Temp.File("plain.db");
    std::filesystem::copy_file(Temp.File("usage.db"), Copy);
    Plain = TDiskDB::OpenDatabase(Copy);
    {
      TSQLiteLock L(*Plain);
      Plain->SetVersion(DiskDBVersion + 1);
    }
    Plain = TDiskDB::OpenDatabase(Copy);
    Plain->SetRowUser("alice");
    TSQLiteLock L(*Plain);
    ASSERT_FALSE(Plain->SummaryReady());
  }
  static void AddTraffic(TDiskDB& D, uint64_t In, uint64_t Out) {
    TSQLiteLock L(D);
    D.AddTraffic(In, Out, 0, true);
  }
  static std::vector<std::string> Days(TDiskDB& D, const TDaysQuery& Q) {
    std::vector<TDayRecord> Records;
    LoadDays(D, Q, Friday, Records);
    std::vector<std::string> L;
    for (const TDayRecord& R : Records)
      L.push_back(N(R.Day) + " " + N(R.Received) + " " + N(R.Sent) + " " + N(R.DialupSeconds));
    return L;
  }
  // Through the shared connection, or through a reader as the page reads on a worker.
  static std::vector<std::string> Glance(TDiskDB& D, TUsageReader* Reader = nullptr) {
    TAtGlanceOptions O;
    O.Today = Friday;
    O.PeakHours = true;
    O.Format.RawNumbers = true;
    std::vector<std::string> L;
    const std::vector<TAtGlanceRow> Rows =
        Reader ? AtGlanceRowsOf(ReadAtGlance(*Reader, Reader->SummaryCurrent(), O, AtGlancePeriods(O.Today)), O)
               : BuildAtGlance(D, O);
    for (const TAtGlanceRow& R : Rows) {
      std::string S = N(R.Group) + " " + R.Texts.Caption;
      for (const std::string& T : R.Texts.SubItems) S += " " + T;
      L.push_back(S);
    }
    return L;
  }
  void ExpectSame() {
    for (const bool Sync : {false, true})
      for (const char* User : {"", "alice", "o'brien", "PC1\\bob", "eve"})
        for (const uint8_t Hours : {0, 1, 2}) {
          TDaysQuery Q;
          Q.SyncInstances = Sync;
          Q.UserFilterOn = *User != 0;
          Q.UserName = User;
          Q.HoursShown = Hours;
          EXPECT_EQ(Days(*DB, Q), Days(*Plain, Q)) << Sync << " '" << User << "' " << int(Hours);
        }
    EXPECT_EQ(Glance(*DB), Glance(*Plain));
    // "Since": every row of the user, from the first day that has one.
    const auto Since = [](TDiskDB& D, const char* User) {
      const TUsageSum S = PaneModeUsage(D, pmSince, User, TQuotaSetup{});
      return S.Caption + " " + N(S.StartDay) + " " + N(S.In) + " " + N(S.Out) + " " + N(S.DialupSeconds);
    };
    for (const bool Sync : {false, true})
      for (const char* User : {"", "alice", "carol", "PC2\\dave", "eve"}) {
        SyncInstances = Sync;
        EXPECT_EQ(Since(*DB, User), Since(*Plain, User)) << Sync << " '" << User << "'";
      }
    SyncInstances = false;
    for (const bool Sync : {false, true}) EXPECT_EQ(Users(*DB, Sync), Users(*Plain, Sync)) << Sync;
    // The window reads the names on a worker through a connection of its own.
    TUsageReader Reader(DB->FileName());
    Reader.Open();
    for (const bool Sync : {false, true}) {
      std::vector<std::string> Read{"all"};
      for (const std::string& Name : StoredUserNames(Reader, Reader.SummaryCurrent(), Sync)) Read.push_back(Name);
      EXPECT_EQ(Read, Users(*Plain, Sync)) << "reader " << Sync;
    }
    EXPECT_EQ(Glance(*DB, &Reader), Glance(*Plain)) << "reader";
  }
  static std::vector<std::string> Users(TDiskDB& D, bool Sync) {
    std::vector<std::string> L;
    for (const TUserMenuItem& I : BuildUsersMenu(D, Sync, "all", "alice", false, "").Items) L.push_back(I.Caption);
    return L;
  }
};

TEST_F(SummedPagesTest, DayListsAndAtAGlanceMatchThePlainStatements) {
  ExpectSame();
  // The fixture reaches what it is meant to: the deleted day is gone, the day of no bytes and carol's
  // day of an earlier year are there, and At a Glance lists carol with zeros but not eve.
  EXPECT_EQ(Days(*DB, {}).size(), 9u);
  const std::vector<std::string> G = Glance(*DB);
  EXPECT_NE(std::find(G.begin(), G.end(), "0 carol 0 0 0 0"), G.end());
  EXPECT_EQ(std::find_if(G.begin(), G.end(), [](const std::string& L) { return L.find("eve") != L.npos; }), G.end());
  // The users come in the order of their first rows, not by name, and a name of both tables once.
  const std::vector<std::string> U = Users(*DB, true);
  EXPECT_FALSE(std::is_sorted(U.begin() + 1, U.end()));
  EXPECT_EQ(std::count(U.begin(), U.end(), "PC2\\dave"), 1);
  EXPECT_EQ(std::find(U.begin(), U.end(), "eve"), U.end());
}

TEST_F(SummedPagesTest, HourlyRatesMatchThePlainStatement) {
  const auto Lines = [](const THourlyData& D) {
    std::vector<std::string> L;
    for (const THourlyRecord& R : D.Records)
      if (!R.IsTotal) L.push_back(N(R.Day) + " " + N(int(R.Hour)) + " " + N(int(R.Status)) + " " + N(R.AvgIn) + " " +
                                  N(R.In) + " " + N(R.AvgOut) + " " + N(R.Out));
    return L;
  };
  const auto PlainLines = [this](const THourlyOptions& O) {
    std::string SQL = std::string("SELECT DAY, HOUR, CASE STATUS WHEN 'P' THEN 0 ELSE 1 END, SUM(DATA_IN) / 3600, "
                                  "SUM(DATA_IN), SUM(DATA_OUT) / 3600, SUM(DATA_OUT) FROM ") +
                      (O.SyncInstances ? "total_usage_with_status" : "usage_with_status") + " WHERE STATUS <> 'I'";
    if (O.UserFilterOn) SQL += " AND USER_NAME = " + QuoteSQL(O.UserFilterName);
    if (O.OutputLimit > 0) SQL += " AND DAY * 24 + HOUR > " + N(Friday * 24 + 14 - O.OutputLimit);
    SQL += " GROUP BY DAY, HOUR, STATUS ORDER BY DAY, HOUR, STATUS";
    TSQLiteLock L(*DB);
    DB->OpenQuery(SQL);
    std::vector<std::string> Lines;
    while (DB->Next()) {
      std::string Line = DB->GetFieldAsString(0);
      for (int I = 1; I < 7; ++I) Line += " " + DB->GetFieldAsString(I);
      Lines.push_back(Line);
    }
    DB->FreeQuery();
    return Lines;
  };
  TUsageReader Reader(DB->FileName());
  Reader.Open();
  for (const bool Sync : {false, true})
    for (const char* User : {"", "alice", "PC1\\bob", "PC3\\dom\\zed", "nobody"})
      for (const int32_t Limit : {0, 30, 24 * 10}) {
        THourlyOptions O;
        O.SyncInstances = Sync;
        O.UserFilterOn = *User != 0;
        O.UserFilterName = User;
        O.OutputLimit = Limit;
        O.Now = EncodeDateTime(2024, 3, 15, 14, 30, 0, 0);
        EXPECT_EQ(Lines(LoadHourlyRates(*DB, O)), PlainLines(O)) << Sync << " '" << User << "' " << Limit;
        // The page reads on a worker through a connection of its own.
        EXPECT_EQ(Lines(BuildHourlyData(ReadHourlySums(Reader, O), O)), PlainLines(O)) << "reader";
      }
  // That connection writes nothing, and an in-memory database has none.
  EXPECT_THROW(Reader.ExecSQL("DELETE FROM usage"), ESQLiteException);
  EXPECT_TRUE(TUsageReader::Reaches(DB->FileName()));
  EXPECT_FALSE(TUsageReader::Reaches(":memory:"));
}

TEST_F(SummedPagesTest, AChangeOfTheHourMapIsFollowed) {
  TUsageReader Reader(DB->FileName());
  Reader.Open();
  EXPECT_TRUE(Reader.SummaryCurrent());
  for (TDiskDB* D : {DB.get(), Plain.get()}) {
    TSQLiteLock L(*D);
    D->ExecSQL("UPDATE hour SET STATUS = 'I' WHERE HOUR_DAY = 9; UPDATE hour SET STATUS = 'P' WHERE HOUR_DAY = 2");
  }
  // A reader does not rebuild the sums: until the shared connection has, it reads the rows.
  EXPECT_FALSE(Reader.SummaryCurrent());
  ExpectSame();
  EXPECT_TRUE(Reader.SummaryCurrent());
  TUsageReader Later(Plain->FileName());
  Later.Open();
  EXPECT_FALSE(Later.SummaryCurrent());  // a file of a later version
}

}  // namespace
