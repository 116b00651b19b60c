/*
 * Writes report calls as nested HTML tags through FHTMLWriter. CloseTag takes no tag name, so each
 * method that opens tags relies on a matching number of closes later.
 */
#include "common/ReportHTML.h"

namespace {

constexpr const char* ReportStyle =
    "th { background-color: gold; }\r\n"
    "td { background-color: lightyellow; padding: 10px; }\r\n"
    ".sum {font-weight: bold; }\r\n"
    "table { border-spacing: 2px; }";

}  // namespace

THTMLReportWriter::THTMLReportWriter(TStream& Output, std::shared_ptr<const TLocaleFormats> Formats)
    : TCustomReportWriter(std::move(Formats)), FHTMLWriter(Output) {}

void THTMLReportWriter::WriteHeader() {
  FHTMLWriter.AddTag("html");
  FHTMLWriter.AddHead(ReportTitle(), ReportStyle);
  FHTMLWriter.AddTag("body");
}

void THTMLReportWriter::NewGroup(const std::string& Caption) {
  // A group inside another becomes a table within a single cell of the outer one, spanning
  // FColCount columns.
  if (FGroupCount > 0) {
    FHTMLWriter.AddTag("tr");
    FHTMLWriter.AddTag("td", "colspan=" + std::to_string(FColCount));
  }
  FHTMLWriter.AddTag("table");
  if (!Caption.empty()) FHTMLWriter.AddText("caption", Caption);
  ++FGroupCount;
}

void THTMLReportWriter::EndGroup() {
  // The count includes the group being closed: a second group opened tr, td and table when it was
  // 1, and closes all three now that it is 2.
  if (FGroupCount > 1) {
    FHTMLWriter.CloseTag();
    FHTMLWriter.CloseTag();
  }
  FHTMLWriter.CloseTag();
  --FGroupCount;
}

void THTMLReportWriter::AddHeadings(const std::vector<std::string>& Strings) {
  FHTMLWriter.AddTag("tr");
  try {
    for (const std::string& S : Strings) {
      FHTMLWriter.AddText("th", S);
      ++FColCount;
    }
  } catch (...) {
    // Closes the row before passing the exception on, so the tag depth stays balanced.
    FHTMLWriter.CloseTag();
    throw;
  }
  FHTMLWriter.CloseTag();
}

void THTMLReportWriter::NewRow() {
  FHTMLWriter.AddTag("tr");
  ++FRowCount;
}
