/*
 * Builds the prompts' filter strings and writes a list as HTML, text or CSV. The order of the
 * export filter's entries must match the 1-based file types, because ExportFileName and ExportList
 * both choose by that number.
 */
#include "stats/UsageExport.h"

#include <filesystem>

#include "common/Exceptions.h"
#include "common/Language.h"
#include "ui/ListViewExport.h"

std::string ExportFilter() { return "HTML|*.htm|" + Translate("Plain text") + "|*.txt|CSV|*.csv"; }

std::string BackupFilter() { return "DB " + Translate("files") + "|*.DB"; }

std::string RestoreFilter() {
  const std::string Files = Translate("files");
  return "DB " + Files + "|*.DB|DU Meter " + Files + " (*.sqbackup)|*.sqbackup|NetMeter " + Files + " (*.csv)|*.csv";
}

// "report" with type 3 takes Extensions[2] and becomes "report.csv"; a type outside 1 to 3 leaves
// the name unchanged.
std::string ExportFileName(const std::string& FileName, int FileType) {
  static const char* const Extensions[] = {".htm", ".txt", ".csv"};
  // The char8_t string makes the path read the bytes as UTF-8.
  const std::filesystem::path P(std::u8string(FileName.begin(), FileName.end()));
  if (P.has_extension() || FileType < efHTML || FileType > efCSV) return FileName;
  return FileName + Extensions[FileType - 1];
}

void ExportList(const TListViewModel& List, const std::string& FileName, int FileType, const std::string& PageCaption) {
  const std::string Title = "Trafnix " + PageCaption;
  switch (FileType) {
    case efHTML: ListViewToHTML(List, FileName, Title); break;
    case efText: ListViewToTXT(List, FileName, Title); break;
    case efCSV: ListViewToCSV(List, FileName, Title); break;
    default: TFX_ASSERT(false);
  }
}
