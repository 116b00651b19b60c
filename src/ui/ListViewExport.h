#pragma once
// Exports of a report-style list view: tab-separated text for the clipboard, or a report file.
#include <string>

#include "common/Report.h"
#include "ui/ListViewModel.h"

// Caption and sub-items joined by TAB.
std::string ListItemToText(const TListItemModel& Item);
// The column captions, a rule of "=" under each, then one line per item; lines end with CR LF.
std::string ListViewToText(const TListViewModel& ListView);
// One group titled Title with the columns as headings and a row per item. A sub-item that reads as
// a whole integer goes to the writer as a number. Row, group and document are ended also when a
// step fails; the first failure then passes on.
void ListViewToReport(const TListViewModel& ListView, IReportWriter& Writer, const std::string& Title);
// Creates (or empties) FileName and writes the report into it. A file that cannot be created raises
// "Cannot create file "<name>". <reason>".
void ListViewToHTML(const TListViewModel& ListView, const std::string& FileName, const std::string& Title);
void ListViewToTXT(const TListViewModel& ListView, const std::string& FileName, const std::string& Title);
void ListViewToCSV(const TListViewModel& ListView, const std::string& FileName, const std::string& Title);
