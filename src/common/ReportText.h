#pragma once
// Reports as plain UTF-8 text: each table right-aligned in columns under a rule of "=". A table is
// held in memory until its group ends, since every cell decides its column's width.
#include "common/Report.h"
#include "common/TextWriter.h"

class TTextReportWriter : public TCustomReportWriter {
public:
  explicit TTextReportWriter(TStream& Output, std::shared_ptr<const TLocaleFormats> Formats = Locale().Formats());
  using TCustomReportWriter::AddValue;

  void WriteHeader() override {}
  void WriteFooter() override {}
  // A caption line; an empty caption gives an empty line, except at the very start of the stream.
  void NewGroup(const std::string& Caption) override;
  // Writes the table. Columns of unequal length raise EAssertionFailed and write nothing.
  void EndGroup() override;
  void AddHeadings(const std::vector<std::string>& Strings) override;
  void NewRow() override { FValueCount = 0; }
  void EndRow() override {}
  // A value beyond the last column raises and is not kept.
  void AddValue(const std::string& Value) override;
  void NewTotal() override { FValueCount = 0; }
  void EndTotal() override {}

private:
  int32_t FTitleCount = 0;
  int32_t FValueCount = 0;
  TTextWriter FTextWriter;
  std::vector<std::vector<std::string>> FTextBuffer;  // one list per column; cell 0 is the heading
};
