#pragma once
// Reports as an HTML document in UTF-8: one table per group, a nested group in a cell spanning the
// outer table, total rows in bold. The document is closed when the writer is destroyed.
#include "common/HTMLWriter.h"
#include "common/Report.h"

class THTMLReportWriter : public TCustomReportWriter {
public:
  explicit THTMLReportWriter(TStream& Output, std::shared_ptr<const TLocaleFormats> Formats = Locale().Formats());
  using TCustomReportWriter::AddValue;

  // Document head titled ReportTitle(), then the body opens.
  void WriteHeader() override;
  void WriteFooter() override {}
  void NewGroup(const std::string& Caption) override;
  void EndGroup() override;
  void AddHeadings(const std::vector<std::string>& Strings) override;
  void NewRow() override;
  void EndRow() override { FHTMLWriter.CloseTag(); }
  void AddValue(const std::string& Value) override { FHTMLWriter.AddText("td", Value); }
  void NewTotal() override { FHTMLWriter.AddTag("tr", "class=\"sum\""); }
  void EndTotal() override { FHTMLWriter.CloseTag(); }

  // Writes the closing lines now, raising a stream failure that the destructor would have to drop.
  void Close() { FHTMLWriter.CloseAll(); }

private:
  int32_t FRowCount = 0;
  int32_t FColCount = 0;  // heading cells written so far, over every group
  int32_t FGroupCount = 0;
  THTMLWriter FHTMLWriter;
};
