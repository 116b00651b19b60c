/*
 * Collects a table column by column and writes it as right-aligned text when the group ends.
 * Headings open the columns, each value goes to the column that the running index FValueCount
 * points at, and EndGroup measures the columns and writes the table in one call. A new row or
 * total sets the index back to 0, so it has to come before the row's first value.
 */
#include "common/ReportText.h"

#include <algorithm>

#include "common/Exceptions.h"

namespace {

// A cell as wide as Width or wider comes back uncut; "42" at width 5 gets three spaces in front.
std::string PadLeft(const std::string& Cell, size_t Width) {
  const size_t Length = TextLength(Cell);
  return Length >= Width ? Cell : std::string(Width - Length, ' ') + Cell;
}

}  // namespace

TTextReportWriter::TTextReportWriter(TStream& Output, std::shared_ptr<const TLocaleFormats> Formats)
    : TCustomReportWriter(std::move(Formats)), FTextWriter(Output, teUTF8) {}

void TTextReportWriter::NewGroup(const std::string& Caption) {
  FTextWriter.WriteCaptionLine(Caption);
}

void TTextReportWriter::AddHeadings(const std::vector<std::string>& Strings) {
  FTitleCount = static_cast<int32_t>(Strings.size());
  for (const std::string& S : Strings) FTextBuffer.push_back({S});
}

void TTextReportWriter::AddValue(const std::string& Value) {
  if (FValueCount < 0 || static_cast<size_t>(FValueCount) >= FTextBuffer.size())
    throw Exception("List index out of bounds (" + std::to_string(FValueCount) + ")");
  FTextBuffer[static_cast<size_t>(FValueCount)].push_back(Value);
  ++FValueCount;
}

void TTextReportWriter::EndGroup() {
  // The table is gone after this call, written or not, so the next group starts clean.
  std::vector<std::vector<std::string>> Columns;
  Columns.swap(FTextBuffer);
  if (Columns.empty()) return;
  std::vector<size_t> Widths;
  for (const auto& Column : Columns) {
    // A row that lacks its last values leaves those columns shorter; stopping here keeps LineOf
    // from indexing past their end.
    TFX_ASSERT(Column.size() == Columns[0].size());
    size_t W = 0;
    for (const std::string& Cell : Column) W = std::max(W, TextLength(Cell));
    Widths.push_back(W);
  }
  const auto LineOf = [&](size_t Row) {
    std::string Line;
    // The separating space is part of the padding: widths 3 and 5 give cells of 3 and 6, as long
    // as the rule's 3 + 1 + 5.
    for (size_t C = 0; C < Columns.size(); ++C) Line += PadLeft(Columns[C][Row], Widths[C] + (C > 0 ? 1 : 0));
    return Line;
  };
  std::string Rule;
  for (size_t C = 0; C < Columns.size(); ++C) Rule += (C > 0 ? " " : "") + std::string(Widths[C], '=');
  std::string Table = LineOf(0) + "\r\n" + Rule + "\r\n";
  for (size_t Row = 1; Row < Columns[0].size(); ++Row) Table += LineOf(Row) + "\r\n";
  FTextWriter.Write(Table);
}
