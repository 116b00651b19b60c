/*
 * Drives the CSV, plain text and HTML report writers over an in-memory stream and compares the
 * bytes that arrive, then checks that a buffered stream passes the same bytes on in fewer writes.
 * Calls follow the order of a report: group, headings, rows of values, a total, end of group. The
 * stream is declared before its writer and so outlives it, because a writer may still write while
 * it is destroyed. Locale settings go in through the constructor, whereas the HTML title is set by
 * a global function.
 */
#include <gtest/gtest.h>

#include <memory>

#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "common/ReportCSV.h"
#include "common/ReportHTML.h"
#include "common/ReportText.h"

namespace {

// Sets the two fields the expected texts depend on, the list separator and the date pattern; the
// others keep their defaults.
std::shared_ptr<const TLocaleFormats> FormatsWithSeparator(const char* ListSeparator) {
  TLocaleFormats F;
  F.ListSeparator = ListSeparator;
  F.ShortDateFormat = "MM/dd/yyyy";
  return std::make_shared<const TLocaleFormats>(F);
}

// Three quarters of a day is 18:00, so a writer that rounded to the nearest day would give
// 12/22/2026.
const TReportDate Dec21{EncodeDate(2026, 12, 21) + 0.75};  // the time of day is not written

// A stream that refuses every write after the first Allowed bytes, as a full disk does.
class TFullStream : public TMemoryStream {
public:
  explicit TFullStream(size_t Allowed) : FAllowed(Allowed) {}
  void Write(std::string_view Bytes) override {
    // The check comes before the write, so a refused piece leaves nothing behind; a piece that
    // ends exactly at FAllowed still fits.
    if (Size() + Bytes.size() > FAllowed) throw Exception("disk full");
    TMemoryStream::Write(Bytes);
  }

private:
  size_t FAllowed;
};

// --- CSV ---

TEST(CSVReportWriter, WritesGroupsHeadingsRowsAndTotals) {
  TMemoryStream S;
  {
    TCSVReportWriter W(S, FormatsWithSeparator(";"));
    W.WriteHeader();
    W.NewGroup("");  // nothing at the very start of the stream
    W.AddHeadings({"Day", "Received", "Sent"});
    W.NewRow();
    W.AddValue(Dec21);
    // Expected in quotes, unlike the date and the single word Total; headings are quoted even when
    // they are one word.
    W.AddValue("1.5 MB");
    // Needs more than 32 bits, so a narrowed value would show up as another number.
    W.AddValue(int64_t{-9000000000});
    W.EndRow();
    W.NewRow();  // a short row keeps its separator
    // Under three headings this row becomes "7;": the separator that follows a value which is not
    // the last, with no padding for the third column.
    W.AddValue(int32_t{7});
    W.EndRow();
    W.NewTotal();
    W.AddValue("Total");
    W.AddValue("say \"hi\"");
    // An empty last value writes nothing, so the total row ends right after its second separator.
    W.AddValue("");
    W.EndTotal();
    W.EndGroup();
    W.NewGroup("");  // later on an empty line
    W.AddHeadings({"A", "B"});
    W.EndGroup();
    // A named group writes its name on a line of its own, unquoted and with no blank line before
    // it.
    W.NewGroup("Statistics");
    W.EndGroup();
    W.WriteFooter();
  }
  EXPECT_EQ(S.Data(),
            "\"Day\";\"Received\";\"Sent\"\r\n"
            "12/21/2026;\"1.5 MB\";-9000000000\r\n"
            "7;\r\n"
            "Total;\"say \"\"hi\"\"\";\r\n"
            "\r\n"
            "\"A\";\"B\"\r\n"
            "Statistics\r\n");
}

TEST(CSVReportWriter, QuotesWhatWouldSplitTheFieldOrTheRow) {
  struct {
    const char* Separator;
    const char* Value;
    const char* Written;
  } Cases[] = {
      {",", "1,234", "\"1,234\""},   // the separator itself
      {";", "1,234", "1,234"},       // another locale's separator is plain text
      {";", "a;b", "\"a;b\""},
      {",", "two\r\nlines", "\"two\r\nlines\""},
      {",", "it's", "it's"},
      {",", "12.5", "12.5"},
  };
  for (const auto& C : Cases) {
    TMemoryStream S;
    TCSVReportWriter W(S, FormatsWithSeparator(C.Separator));
    W.AddHeadings({"x"});
    W.NewRow();
    W.AddValue(std::string(C.Value));
    // With one heading the value is the last of its row, so no separator follows it, and without
    // EndRow there is no line end either.
    EXPECT_EQ(S.Data(), std::string("\"x\"\r\n") + C.Written) << C.Value;
  }
}

TEST(CSVReportWriter, AValueBeyondTheHeadingsIsWrittenThenRaises) {
  TMemoryStream S;
  TCSVReportWriter W(S, FormatsWithSeparator(","));
  W.AddHeadings({"a"});
  W.NewRow();
  W.AddValue("1");
  // The first value already filled the last column and got no separator, so the surplus one lands
  // directly behind it: "12".
  EXPECT_THROW(W.AddValue("2"), EAssertionFailed);
  EXPECT_EQ(S.Data(), "\"a\"\r\n12");
}

TEST(CSVReportWriter, WritesTheAnsiCodePage) {
  TMemoryStream S;
  TCSVReportWriter W(S, FormatsWithSeparator(","));
  // The two bytes of é become E9, the three of € become 80, and the character without a
  // counterpart becomes a question mark.
  W.NewGroup("caf\xC3\xA9 \xE2\x82\xAC \xE4\xB8\xAD");  // café € and a character western code pages lack
  EXPECT_EQ(S.Data(), "caf\xE9 \x80 ?\r\n");
}

// --- plain text ---

TEST(TextReportWriter, RightAlignsColumnsUnderARule) {
  TMemoryStream S;
  {
    TTextReportWriter W(S, FormatsWithSeparator(","));
    W.WriteHeader();
    W.NewGroup("Statistics");
    W.AddHeadings({"Day", "Received"});
    W.NewRow();
    W.AddValue(Dec21);
    W.AddValue("1.5 MB");
    W.EndRow();
    W.NewTotal();
    W.AddValue("Total");
    W.AddValue("1,234.5 GB");  // longer than its heading: widens the column and its rule
    W.EndTotal();
    EXPECT_EQ(S.Data(), "Statistics\r\n");  // the table waits for the end of its group
    // Widths are settled only now that all values are in: the date widens Day from 3 to 10, and
    // the total widens Received from 8 to 10, with one space between columns.
    W.EndGroup();
    W.NewGroup("");
    // The literal is split before the e, which would otherwise be read as a further hex digit of
    // \x9F. The rule below must be five signs wide, not seven.
    W.AddHeadings({"Gr\xC3\xB6\xC3\x9F" "e", "n"});  // five characters in seven bytes
    W.EndGroup();
    W.WriteFooter();
  }
  EXPECT_EQ(S.Data(),
            "Statistics\r\n"
            "       Day   Received\r\n"
            "========== ==========\r\n"
            "12/21/2026     1.5 MB\r\n"
            "     Total 1,234.5 GB\r\n"
            "\r\n"
            "Gr\xC3\xB6\xC3\x9F" "e n\r\n"
            "===== =\r\n");
}

TEST(TextReportWriter, RejectsValuesThatDoNotFitTheColumns) {
  TMemoryStream S;
  TTextReportWriter W(S, FormatsWithSeparator(","));
  W.NewGroup("T");
  W.AddHeadings({"a", "b"});
  W.NewRow();
  W.AddValue("1");
  W.AddValue("2");
  EXPECT_THROW(W.AddValue("3"), Exception);  // beyond the last column, and not kept
  W.NewRow();
  W.AddValue("short row");
  // One value under two headings. The mismatch is found before any of the table is written, so the
  // stream still holds just the group's title.
  EXPECT_THROW(W.EndGroup(), EAssertionFailed);
  EXPECT_EQ(S.Data(), "T\r\n");
  // The failed table is gone: the next group starts from its own headings.
  W.AddHeadings({"c"});
  W.NewRow();
  W.AddValue("3");
  W.EndGroup();
  EXPECT_EQ(S.Data(), "T\r\nc\r\n=\r\n3\r\n");
}

// --- HTML ---

class HTMLReportWriterTest : public ::testing::Test {
protected:
  // The title is shared by all writers, so TearDown clears it to keep it out of later tests.
  void SetUp() override { SetReportTitle("Trafnix"); }
  void TearDown() override { SetReportTitle(""); }
};

TEST_F(HTMLReportWriterTest, WritesTheWholeDocument) {
  TMemoryStream S;
  // Held by pointer so that the test can end the writer at a chosen moment and compare the stream
  // before and after.
  auto W = std::make_unique<THTMLReportWriter>(S, FormatsWithSeparator(","));
  W->WriteHeader();
  W->NewGroup("C");
  W->AddHeadings({"A", "B"});
  W->NewRow();
  W->AddValue(int32_t{1});
  W->AddValue(int64_t{2});
  W->EndRow();
  // A total is an ordinary row with the class "sum", which the style sheet in the head makes bold.
  W->NewTotal();
  W->AddValue("T");
  W->AddValue("3");
  W->EndTotal();
  W->EndGroup();
  W->WriteFooter();
  // Compared as a whole, so the indentation counts too: a closing tag stands one column to the
  // left of its opening tag, and only the first line of the style text is indented.
  const std::string Body =
      "\xEF\xBB\xBF<!DOCTYPE html>\r\n"
      "<html>\r\n"
      " <head>\r\n"
      "  <meta charset=\"UTF-8\">\r\n"
      "  <title>\r\n"
      "   Trafnix\r\n"
      " </title>\r\n"
      "  <style type=\"text/css\">\r\n"
      "   th { background-color: gold; }\r\n"
      "td { background-color: lightyellow; padding: 10px; }\r\n"
      ".sum {font-weight: bold; }\r\n"
      "table { border-spacing: 2px; }\r\n"
      " </style>\r\n"
      "</head>\r\n"
      " <body>\r\n"
      "  <table>\r\n"
      "   <caption>\r\n"
      "    C\r\n"
      "  </caption>\r\n"
      "   <tr>\r\n"
      "    <th>\r\n     A\r\n   </th>\r\n"
      "    <th>\r\n     B\r\n   </th>\r\n"
      "  </tr>\r\n"
      "   <tr>\r\n"
      "    <td>\r\n     1\r\n   </td>\r\n"
      "    <td>\r\n     2\r\n   </td>\r\n"
      "  </tr>\r\n"
      "   <tr class=\"sum\">\r\n"
      "    <td>\r\n     T\r\n   </td>\r\n"
      "    <td>\r\n     3\r\n   </td>\r\n"
      "  </tr>\r\n"
      " </table>\r\n";
  EXPECT_EQ(S.Data(), Body);  // the document stays open until the writer goes
  // Destruction writes the closing body and html tags, which WriteFooter left out.
  W.reset();
  EXPECT_EQ(S.Data(), Body + "</body>\r\n</html>\r\n");
}

TEST_F(HTMLReportWriterTest, EscapesMarkupInEveryText) {
  SetReportTitle("R&D <\"x\">");
  TMemoryStream S;
  {
    THTMLReportWriter W(S, FormatsWithSeparator(","));
    W.WriteHeader();
    W.NewGroup("a<b");
    // An empty heading or value is written as &nbsp;, and apostrophes stay as they are.
    W.AddHeadings({"", "Tom & 'Jerry'"});
    W.NewRow();
    W.AddValue("1 < 2 > 0 \"q\"");
    W.AddValue("");
    W.EndRow();
    W.EndGroup();
  }
  const std::string& D = S.Data();
  // The leading spaces and the line end tie the match to a whole line, so the title must stand
  // alone on it.
  EXPECT_NE(D.find("   R&amp;D &lt;&quot;x&quot;&gt;\r\n"), std::string::npos);
  EXPECT_NE(D.find("    a&lt;b\r\n"), std::string::npos);
  // The closing tag in the pattern tells the empty heading from the empty cell, which is looked
  // for with </td> below.
  EXPECT_NE(D.find("     &nbsp;\r\n   </th>"), std::string::npos);
  EXPECT_NE(D.find("     Tom &amp; 'Jerry'\r\n"), std::string::npos);
  EXPECT_NE(D.find("     1 &lt; 2 &gt; 0 &quot;q&quot;\r\n"), std::string::npos);
  EXPECT_NE(D.find("     &nbsp;\r\n   </td>"), std::string::npos);
  // Outside the texts only the writer's own markup is left.
  EXPECT_EQ(D.find("a<b"), std::string::npos);
  EXPECT_EQ(D.find("R&D"), std::string::npos);
}

TEST_F(HTMLReportWriterTest, NestsAGroupInACellSpanningEveryHeadingSoFar) {
  TMemoryStream S("existing");  // not at the start: no byte-order mark
  {
    THTMLReportWriter W(S, FormatsWithSeparator(","));
    W.NewGroup("");
    // Headings add up over calls: two here and one in the next call give the colspan=3 of the
    // nested cell.
    W.AddHeadings({"a", "b"});
    W.AddHeadings({"c"});
    // Opened while the outer group is still open, so its table goes into a new row and cell of the
    // outer one; the first EndGroup closes all three.
    W.NewGroup("");
    W.AddHeadings({"d"});
    W.EndGroup();
    W.EndGroup();
  }
  EXPECT_EQ(S.Data(),
            "existing<!DOCTYPE html>\r\n"
            "<table>\r\n"
            " <tr>\r\n  <th>\r\n   a\r\n </th>\r\n  <th>\r\n   b\r\n </th>\r\n</tr>\r\n"
            " <tr>\r\n  <th>\r\n   c\r\n </th>\r\n</tr>\r\n"
            " <tr>\r\n"
            "  <td colspan=3>\r\n"
            "   <table>\r\n"
            "    <tr>\r\n     <th>\r\n      d\r\n    </th>\r\n   </tr>\r\n"
            "  </table>\r\n"
            " </td>\r\n"
            "</tr>\r\n"
            "</table>\r\n");
}

TEST_F(HTMLReportWriterTest, CloseReportsAStreamFailureTheDestructorWouldDrop) {
  // By the layout shown above, everything up to the end of the heading row takes 164 bytes and
  // fits. The closing table tag brings it to 174, so the first refused write falls in Close.
  TFullStream S(170);
  THTMLReportWriter W(S, FormatsWithSeparator(","));
  W.NewGroup("");
  W.AddHeadings({std::string(100, 'x')});
  EXPECT_THROW(W.Close(), Exception);
}

// --- Buffered stream ---

// Counts the writes that reach it.
class TCountingStream : public TMemoryStream {
public:
  void Write(std::string_view Bytes) override {
    // Counts calls, not bytes, as the number of pieces is what buffering is meant to lower.
    ++Writes;
    TMemoryStream::Write(Bytes);
  }
  int Writes = 0;
};

TEST(BufferedStream, ManySmallWritesReachTheTargetInFewPiecesAndInOrder) {
  TCountingStream Target;
  TBufferedStream B(Target, 1000);
  std::string Expected;
  for (int I = 0; I < 10000; ++I) {
    const std::string Value = std::to_string(I) + ",";
    B.Write(Value);
    Expected += Value;
  }
  // The numbers take 38890 digits and 10000 commas, so the position must be 48890 although part of
  // that has not reached Target.
  EXPECT_EQ(B.Position(), Expected.size());  // what is held counts
  const std::string Large(2500, 'L');        // larger than the buffer: straight through, after what is held
  B.Write(Large);
  B.Write("end");
  B.Flush();
  EXPECT_EQ(Target.Data(), Expected + Large + "end");
  // 51393 bytes in all allow 51 + 3 = 54 writes, against 10002 calls made on the buffer.
  EXPECT_LE(Target.Writes, static_cast<int>(Target.Data().size() / 1000) + 3);

  // A CSV report written through it reads as one written straight.
  TMemoryStream Straight;
  TCountingStream Counted;
  TBufferedStream Buffered(Counted);
  // The casts give both pointers one type, without which the list could not be formed. Each pass
  // ends its writer before the next stream is used.
  for (TStream* S : {static_cast<TStream*>(&Straight), static_cast<TStream*>(&Buffered)}) {
    TCSVReportWriter W(*S, FormatsWithSeparator(";"));
    W.NewGroup("Hours");
    W.AddHeadings({"Hour", "Bytes"});
    for (int64_t I = 0; I < 5000; ++I) {
      W.NewRow();
      W.AddValue("h" + std::to_string(I));
      W.AddValue(I * 1000);
      W.EndRow();
    }
    W.EndGroup();
  }
  // Counted holds only what was passed on, so the comparison needs the rest pushed out first.
  Buffered.Flush();
  EXPECT_EQ(Counted.Data(), Straight.Data());
  EXPECT_LT(Counted.Writes, 10);
}

}  // namespace
