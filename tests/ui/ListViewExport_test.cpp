/*
 * Checks the ways a list view leaves the program: as tab-separated text, as calls on a report
 * writer, and as CSV, plain text or HTML files. The report tests replace the writer with one that
 * logs its calls, so order and nesting can be compared as a list of strings. The file tests write
 * into a temporary folder under a fixed locale and compare the bytes read back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../common/TempFolder.h"
#include "common/Exceptions.h"
#include "common/Report.h"
#include "ui/ListViewExport.h"

namespace {

// The three items cover the shapes that matter against two headings: an exact fit, one sub-item
// too many, and none at all.
TListViewModel PingList() {
  return {{"Host", "Time"}, {{"a", {"1"}}, {"b", {"2", "extra"}}, {"c", {}}}};
}

// Records the calls a report makes, numbers marked with #, and fails on the value named FailOn.
class TRecordingWriter : public IReportWriter {
public:
  std::vector<std::string> Calls;
  // The default matches no value in these lists, so the writer fails only after a test names a
  // value.
  std::string FailOn = "\x01";
  void WriteHeader() override { Calls.push_back("Header"); }
  void WriteFooter() override { Calls.push_back("Footer"); }
  void NewGroup(const std::string& Caption) override { Calls.push_back("Group " + Caption); }
  void EndGroup() override { Calls.push_back("EndGroup"); }
  void AddHeadings(const std::vector<std::string>& Strings) override {
    std::string C = "Headings";
    for (const auto& S : Strings) C += " " + S;
    Calls.push_back(C);
  }
  void NewRow() override { Calls.push_back("Row"); }
  void EndRow() override { Calls.push_back("EndRow"); }
  void AddValue(const std::string& Value) override {
    // Throwing before the push keeps the failed value out of Calls, so the log shows just what was
    // completed.
    if (Value == FailOn) throw Exception("broken");
    Calls.push_back(Value);
  }
  void AddValue(TReportDate) override { Calls.push_back("date"); }
  // The 32-bit overload has its own mark, so a report that picked it instead of the 64-bit one
  // would not match the expected "#7".
  void AddValue(int32_t Value) override { Calls.push_back("#32 " + std::to_string(Value)); }
  void AddValue(int64_t Value) override { Calls.push_back("#" + std::to_string(Value)); }
  void NewTotal() override { Calls.push_back("Total"); }
  void EndTotal() override { Calls.push_back("EndTotal"); }
};

// Binary mode keeps the carriage returns, which the expected file contents include.
std::string ReadFile(const std::string& Name) {
  std::ifstream In(Name, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

TEST(ListViewExport, ItemTextJoinsCaptionAndSubItemsByTab) {
  EXPECT_EQ(ListItemToText({"a", {}}), "a");
  EXPECT_EQ(ListItemToText({"a", {"1", "2"}}), "a\t1\t2");
  EXPECT_EQ(ListItemToText({"a", {"1", ""}}), "a\t1\t");
}

TEST(ListViewExport, TextHasHeadingsRuleAndEveryItemInFull) {
  EXPECT_EQ(ListViewToText(PingList()), "Host\tTime\r\n====\t====\r\na\t1\r\nb\t2\textra\r\nc\r\n");
  // Blank captions trim away, leaving one empty line above the items.
  EXPECT_EQ(ListViewToText({{"", ""}, {{"x", {"y"}}}}), "\r\nx\ty\r\n");
  EXPECT_EQ(ListViewToText({{"Gr\xC3\xB6\xC3\x9F" "e"}, {}}), "Gr\xC3\xB6\xC3\x9F" "e\r\n=====\r\n");
}

// A sub-item becomes a number only if the whole text is an integer that fits: "007" gives 7 and
// "0x10" gives 16, while "1,234", "12a" and the twenty-digit value stay text.
TEST(ListViewExport, ReportSendsWholeIntegersAsNumbersAndDropsSurplusSubItems) {
  TListViewModel L{{"Day", "Bytes", "Note"},
                   {{"12", {"007", "1,234"}},
                    {"x", {"-5", "1.5 MB", "beyond the columns"}},
                    {"y", {"0x10"}},
                    {"z", {"12a", "99999999999999999999"}}}};
  TRecordingWriter W;
  ListViewToReport(L, W, "Trafnix Daily");
  const std::vector<std::string> Expected{
      "Header", "Group Trafnix Daily", "Headings Day Bytes Note",
      "Row", "12", "#7", "1,234", "EndRow",  // the caption is text whatever it holds
      "Row", "x", "#-5", "1.5 MB", "EndRow",
      "Row", "y", "#16", "EndRow",
      "Row", "z", "12a", "99999999999999999999", "EndRow",
      "EndGroup", "Footer"};
  EXPECT_EQ(W.Calls, Expected);
}

// The second row breaks on its caption, yet the row, group and document are still closed from the
// inside out before the exception reaches the caller.
TEST(ListViewExport, ReportEndsRowGroupAndDocumentWhenAStepFails) {
  TRecordingWriter W;
  W.FailOn = "b";
  try {
    ListViewToReport(PingList(), W, "T");
    FAIL() << "no failure";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "broken");
  }
  const std::vector<std::string> Expected{"Header", "Group T", "Headings Host Time", "Row", "a", "#1", "EndRow",
                                          "Row", "EndRow", "EndGroup", "Footer"};
  EXPECT_EQ(W.Calls, Expected);
}

class ListViewFileExport : public ::testing::Test {
protected:
  void SetUp() override {
    TLocaleFormats F;
    F.ListSeparator = ";";
    // The locale is handed over as a raw pointer, so the fixture owns it and TearDown detaches it
    // before the object goes.
    Fixed = std::make_unique<TFixedLocale>(F);
    SetLocale(Fixed.get());
  }
  void TearDown() override {
    SetLocale(nullptr);
    // The HTML export changes the shared report title, which would otherwise leak into later
    // tests.
    SetReportTitle("");
  }
  std::unique_ptr<TFixedLocale> Fixed;
  TTempFolder Folder;
};

TEST_F(ListViewFileExport, WritesEachFormatToAFreshFile) {
  const std::string Name = Folder.File("report");
  // The temporary stream closes at the end of this statement, so the old contents are on disk
  // before the export opens the file.
  std::ofstream(Name) << "old contents that are longer than the report itself, to be replaced";
  ListViewToCSV(PingList(), Name, "Trafnix Ping");
  // Headings are quoted and values are not; item b loses its surplus "extra" and item c gets an
  // empty second field.
  EXPECT_EQ(ReadFile(Name), "Trafnix Ping\r\n\"Host\";\"Time\"\r\na;1\r\nb;2\r\nc;\r\n");

  ListViewToTXT({{"Host", "Time"}, {{"a", {"1"}}}}, Name, "Trafnix Ping");
  // Values are right-aligned to the width of their heading, here four characters.
  EXPECT_EQ(ReadFile(Name), "Trafnix Ping\r\nHost Time\r\n==== ====\r\n   a    1\r\n");

  SetReportTitle("something else");
  ListViewToHTML({{"Host", "Time"}, {}}, Name, "Trafnix Ping");
  const std::string Html = ReadFile(Name);
  EXPECT_EQ(ReportTitle(), "Trafnix");
  EXPECT_EQ(Html.rfind("\xEF\xBB\xBF<!DOCTYPE html>\r\n", 0), 0u);
  EXPECT_NE(Html.find("  <title>\r\n   Trafnix\r\n"), std::string::npos);
  EXPECT_NE(Html.find("   <caption>\r\n    Trafnix Ping\r\n"), std::string::npos);
  EXPECT_EQ(Html.find("<td>"), std::string::npos);  // no items: the heading row alone
  const std::string End = " </table>\r\n</body>\r\n</html>\r\n";
  ASSERT_GT(Html.size(), End.size());
  EXPECT_EQ(Html.substr(Html.size() - End.size()), End);
}

TEST_F(ListViewFileExport, AShortRowLeavesThePlainTextFileWithItsTitleOnly) {
  const std::string Name = Folder.File("short.txt");
  // Item c has one value for two headings. Items a and b are lost as well, although they come
  // first, because just the title line has reached the file by then.
  EXPECT_THROW(ListViewToTXT(PingList(), Name, "Trafnix Ping"), EAssertionFailed);
  EXPECT_EQ(ReadFile(Name), "Trafnix Ping\r\n");
}

TEST_F(ListViewFileExport, AFileThatCannotBeCreatedNamesItselfAndTheReason) {
  const std::string Name = Folder.File("missing") + "/x.csv";
  try {
    ListViewToCSV(PingList(), Name, "T");
    FAIL() << "created";
  } catch (const EOSError& E) {
    const std::string Start = "Cannot create file \"" + Name + "\". ";
    // The system's own wording differs between machines, so the test fixes the start of the
    // message and only requires that something follows it.
    EXPECT_EQ(E.Message().rfind(Start, 0), 0u) << E.Message();
    EXPECT_GT(E.Message().size(), Start.size());
  }
}

}  // namespace
