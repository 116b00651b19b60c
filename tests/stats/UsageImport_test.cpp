/*
 * Runs text files of two import kinds through ImportFile against a real database and compares the
 * stored rows, written as user:day:hour:received:sent:dialup. An import replaces the days it
 * names, for all users, and files its rows under the given user. The tests also hold it to all or
 * nothing: a bad line or a failed write must leave the old rows and a balanced pair of hook calls.
 */
#include "stats/UsageImport.h"

#include <fstream>

#include "StatsDBFixture.h"

namespace {

class UsageImportTest : public StatsDBTest {
protected:
  int Pauses = 0, Resumes = 0;
  // The hook gets false to pause and true to resume; the counters show that the two stay paired,
  // on failure too.
  TUsageCommandHooks Hooks{nullptr, [this](bool On) { (On ? Resumes : Pauses)++; }};
  const int32_t March1 = EncodeDate(2024, 3, 1);

  std::string File(const std::string& Name, const std::string& Bytes) {
    const std::string F = Temp.File(Name);
    std::ofstream(F, std::ios::binary) << Bytes;
    return F;
  }
  void Import(const std::string& Name, const std::string& Bytes, TImportKind Kind) {
    ImportFile(*DB, File(Name, Bytes), Kind, "me", Hooks);
  }
  // Two users on 1 March and one on 2 March, so a test can tell replacing a day from replacing one
  // user's rows or the whole table.
  void ExistingRows() {
    Usage("other", March1, 3, 5, 5);
    Usage("me", March1, 14, 1, 1);
    Usage("other", March1 + 1, 3, 7, 7);
  }
};

// The first volume of a line is sent and the second received: 1000,2000 is stored as 2000:1000.
// Both users' rows of 1 March go, while 2 March, which the file does not name, stays. Quotes,
// spaces and commas are all accepted, and the line starting with a semicolon is skipped.
TEST_F(UsageImportTest, HourlyBackupReplacesWholeDays) {
  ExistingRows();
  Import("a.sqbackup", "; exported\r\n2024030114,1000,2000,60\r\n\"2024030115\" 10 20 0\r\n", ikDUMeter);
  const std::string Next = std::to_string(March1 + 1);
  const std::string Day = std::to_string(March1);
  EXPECT_EQ(Rows(), "me:" + Day + ":14:2000:1000:60 me:" + Day + ":15:20:10:0 other:" + Next + ":3:7:7:0");
  EXPECT_EQ(Pauses, 1);
  EXPECT_EQ(Resumes, 1);
}

// This kind has received before sent and no hour, so a day is stored at hour 0. The repeated day
// ends at 600:60, not at the sum 1100:110.
TEST_F(UsageImportTest, DailyExportSkipsItsHeaderAndTheLastLineOfADayWins) {
  ExistingRows();
  Import("n.csv", "Date,In,Out\n01/03/2024,500,50\n01/03/2024,600,60\n02/03/2024,1,2\n", ikNetMeter);
  EXPECT_EQ(Rows(), "me:" + std::to_string(March1) + ":0:600:60:0 me:" + std::to_string(March1 + 1) + ":0:1:2:0");
}

TEST_F(UsageImportTest, ByteOrderMarksChooseTheEncoding) {
  // The explicit lengths keep the zero bytes, at which a plain C string would end: 16 characters
  // make 32 bytes. The literal is split so that a digit after \0 is not read as part of an octal
  // escape.
  const std::string Utf16 = std::string("\xFF\xFE", 2) + std::string("2\0" "0\0" "2\0" "4\0" "0\0" "3\0" "0\0" "1\0"
                                                                     "0\0" "1\0" ",\0" "1\0" ",\0" "2\0" ",\0" "3\0", 32);
  EXPECT_EQ(ReadImportLines(File("w.sqbackup", Utf16)), std::vector<std::string>{"2024030101,1,2,3"});
  EXPECT_EQ(ReadImportLines(File("u.csv", "\xEF\xBB\xBFh\r\nx")), (std::vector<std::string>{"h", "x"}));
}

TEST_F(UsageImportTest, ABadLineChangesNothing) {
  ExistingRows();
  const std::string Before = Rows();
  struct TCase {
    TImportKind Kind;
    std::string Text;
    std::string Message;
  } Cases[] = {
      {ikDUMeter, "2024030114,1,2,3\n2024130114,1,2,3\n", "Line 2: Inconsistent data encountered"},
      {ikDUMeter, "2024023014,1,2,3\n", "Line 1: '20240230' is not a valid date"},
      {ikDUMeter, "2024030124,1,2,3\n", "Line 1: Inconsistent data encountered"},
      {ikDUMeter, "20240301x4,1,2,3\n", "Line 1: 'x4' is not a valid integer value"},
      {ikDUMeter, "2024030114,1,2\n", "Line 1: Too few fields"},
      {ikDUMeter, "2024030114,-1,2,3\n", "Line 1: '-1' is not a valid integer value"},
      {ikDUMeter, "2024030114,1,99999999999999999999,3\n", "Line 1: '99999999999999999999' is not a valid integer value"},
      {ikDUMeter, "2024030114,1,9999999999999999999,3\n", "Line 1: '9999999999999999999' is not a valid integer value"},
      {ikDUMeter, "2024030114,4398046511105,2,3\n", "Line 1: '4398046511105' is not a valid integer value"},  // over 4 TiB
      {ikNetMeter, "header\n01/03/2024,1,2\nyesterday,1,2\n", "Line 3: 'yesterday' is not a valid date"},
      {ikNetMeter, "header\n01/03/2024,1\n", "Line 2: Too few fields"},
      // Days at or before 30 December 1899, which the period sums read as today.
      {ikDUMeter, "2024030114,1,2,3\n1850060510,1,2,3\n", "Line 2: Inconsistent data encountered"},
      {ikDUMeter, "1899123000,1,2,3\n", "Line 1: Inconsistent data encountered"},
      {ikNetMeter, "header\n30/12/1899,1,2\n", "Line 2: Inconsistent data encountered"},
  };
  for (const TCase& C : Cases) {
    try {
      Import("bad", C.Text, C.Kind);
      ADD_FAILURE() << C.Text;
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), C.Message);
    }
    EXPECT_EQ(Rows(), Before) << C.Text;
    EXPECT_EQ(Pauses, Resumes);
  }
  EXPECT_THROW(ImportFile(*DB, Temp.File("missing.csv"), ikNetMeter, "me", Hooks), Exception);
}

TEST_F(UsageImportTest, AFailedWriteRollsBackTheDaysAlreadyWritten) {
  ExistingRows();
  const std::string Before = Rows();
  // The second day's row cannot be written: the whole import goes.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON usage WHEN NEW.DAY = " + std::to_string(March1 + 1) +
       " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // By the time the trigger refuses 2 March, 1 March has been replaced; equal rows afterwards show
  // that its deleted rows came back as well.
  EXPECT_THROW(Import("a.sqbackup", "2024030114,1,2,3\n2024030214,1,2,3\n", ikDUMeter), ESQLiteException);
  EXPECT_EQ(Rows(), Before);
  EXPECT_FALSE(DB->InTransaction());
  EXPECT_EQ(Resumes, 1);
}

}  // namespace
