/*
 * Turns dates and integers into text for the report writers and keeps the process-wide report
 * title. The typed AddValue overloads all end in the string overload, so a writer supplies only
 * that one.
 */
#include "common/Report.h"

#include <mutex>

#include "common/FormatDateTime.h"

TCustomReportWriter::TCustomReportWriter(std::shared_ptr<const TLocaleFormats> Formats)
    : FFormats(std::move(Formats)) {}

void TCustomReportWriter::AddValue(TReportDate Value) {
  AddValue(FormatDayPicture(FFormats->ShortDateFormat, DayNumberOf(Value.Value), *FFormats));
}

void TCustomReportWriter::AddValue(int32_t Value) { AddValue(std::to_string(Value)); }

void TCustomReportWriter::AddValue(int64_t Value) { AddValue(std::to_string(Value)); }

namespace {

std::mutex TitleLock;
std::string Title;

}  // namespace

std::string ReportTitle() {
  std::lock_guard<std::mutex> L(TitleLock);
  // The copy is made before the lock is released.
  return Title;
}

void SetReportTitle(const std::string& NewTitle) {
  std::lock_guard<std::mutex> L(TitleLock);
  Title = NewTitle;
}
