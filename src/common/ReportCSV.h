#pragma once
// Reports as CSV in the system's ANSI code page, fields separated by the locale's list separator.
#include "common/Report.h"
#include "common/TextWriter.h"

class TCSVReportWriter : public TCustomReportWriter {
public:
  explicit TCSVReportWriter(TStream& Output, std::shared_ptr<const TLocaleFormats> Formats = Locale().Formats());
  using TCustomReportWriter::AddValue;

  void WriteHeader() override {}
  void WriteFooter() override {}
  // A caption line; an empty caption gives an empty line, except at the very start of the stream.
  void NewGroup(const std::string& Caption) override;
  void EndGroup() override {}
  void AddHeadings(const std::vector<std::string>& Strings) override;
  void NewRow() override { FValueCount = 0; }
  void EndRow() override;
  void AddValue(const std::string& Value) override;
  void NewTotal() override { FValueCount = 0; }
  void EndTotal() override;

private:
  int32_t FTitleCount = 0;
  int32_t FValueCount = 0;
  TTextWriter FTextWriter;
};
