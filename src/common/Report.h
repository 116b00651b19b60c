#pragma once
// One interface for every report and export: groups of tables with heading, value and total rows,
// written as CSV, aligned plain text or HTML by the writers of ReportCSV.h, ReportText.h and
// ReportHTML.h. A caller makes a writer over a stream it owns and destroys the writer before it
// reads, sends or frees the stream.
//
// Calling order: WriteHeader; per group NewGroup, AddHeadings (again for a further table under new
// headings), NewRow/AddValue.../EndRow, NewTotal/AddValue.../EndTotal, EndGroup; then WriteFooter.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "platform/Locale.h"

// A value written as a date (whole days) rather than as a number.
struct TReportDate {
  TDateTime Value;
};

class IReportWriter {
public:
  virtual ~IReportWriter() = default;
  virtual void WriteHeader() = 0;
  virtual void WriteFooter() = 0;
  virtual void NewGroup(const std::string& Caption) = 0;
  virtual void EndGroup() = 0;
  virtual void AddHeadings(const std::vector<std::string>& Strings) = 0;
  virtual void NewRow() = 0;
  virtual void EndRow() = 0;
  virtual void AddValue(const std::string& Value) = 0;
  // In the user's short date format.
  virtual void AddValue(TReportDate Value) = 0;
  // Plain decimal digits, a minus sign before a negative value.
  virtual void AddValue(int32_t Value) = 0;
  virtual void AddValue(int64_t Value) = 0;
  virtual void NewTotal() = 0;
  virtual void EndTotal() = 0;
};

// The value conversions all writers share; the date format is the locale's when the writer is made.
class TCustomReportWriter : public IReportWriter {
public:
  explicit TCustomReportWriter(std::shared_ptr<const TLocaleFormats> Formats);
  using IReportWriter::AddValue;
  void AddValue(TReportDate Value) final;
  void AddValue(int32_t Value) final;
  void AddValue(int64_t Value) final;

protected:
  const TLocaleFormats& Formats() const { return *FFormats; }

private:
  std::shared_ptr<const TLocaleFormats> FFormats;
};

// The document title of HTML reports; empty until someone sets it. Safe from any thread.
std::string ReportTitle();
void SetReportTitle(const std::string& Title);
