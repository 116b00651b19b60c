#include "common/ReportCSV.h"

#include "common/Exceptions.h"
#include "common/TextRules.h"

namespace {

std::string Quoted(const std::string& Text) { return QuotedText(Text, '"'); }

}  // namespace

TCSVReportWriter::TCSVReportWriter(TStream& Output, std::shared_ptr<const TLocaleFormats> Formats)
    : TCustomReportWriter(std::move(Formats)), FTextWriter(Output, teAnsi) {}

void TCSVReportWriter::NewGroup(const std::string& Caption) {
  FTextWriter.WriteCaptionLine(Caption);
}

void TCSVReportWriter::AddHeadings(const std::vector<std::string>& Strings) {
  FTitleCount = static_cast<int32_t>(Strings.size());
  std::string Line;
  for (size_t I = 0; I < Strings.size(); ++I) {
    if (I > 0) Line += Formats().ListSeparator;
    Line += Quoted(Strings[I]);
  }
  FTextWriter.WriteLine(Line);
}

void TCSVReportWriter::AddValue(const std::string& Value) {
  // Spreadsheets split an unquoted field at the separator and the row at a line break, so those
  // are quoted along with spaces and quotes.
  const std::string& Sep = Formats().ListSeparator;
  const bool Quote = Value.find_first_of(" \"\r\n") != std::string::npos ||
                     (!Sep.empty() && Value.find(Sep) != std::string::npos);
  FTextWriter.Write(Quote ? Quoted(Value) : Value);
  ++FValueCount;
  if (FValueCount < FTitleCount) FTextWriter.Write(Sep);
  // More values than headings: the row no longer fits its table.
  TFX_ASSERT(FValueCount <= FTitleCount);
}

void TCSVReportWriter::EndRow() { FTextWriter.WriteLine(); }

void TCSVReportWriter::EndTotal() { FTextWriter.WriteLine(); }
