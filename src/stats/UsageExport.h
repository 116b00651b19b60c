#pragma once
// The file types of the statistics window's export, backup and restore prompts, and the export of a
// page's list into a report file.
#include <string>

#include "ui/ListViewModel.h"

enum TExportFileType : int { efHTML = 1, efText = 2, efCSV = 3 };
enum TRestoreFileType : int { rfBackup = 1, rfDUMeter = 2, rfNetMeter = 3 };

// "HTML|*.htm|Plain text|*.txt|CSV|*.csv", translated.
std::string ExportFilter();
std::string BackupFilter();
std::string RestoreFilter();
// A name typed without an extension gets the chosen file type's, so the file opens as what it holds.
std::string ExportFileName(const std::string& FileName, int FileType);
// Writes List as the file type, titled "Trafnix " and the page's caption; another type fails an
// assertion.
void ExportList(const TListViewModel& List, const std::string& FileName, int FileType, const std::string& PageCaption);
