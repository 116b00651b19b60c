/*
 * Formats a traffic sample as one line of text and appends it to a log file.
 */
#include "engine/SampleLog.h"

#include <filesystem>
#include <fstream>

#include "common/Exceptions.h"
#include "common/FormatDateTime.h"

std::string FormatSampleLine(const TLocalTime& Now, uint64_t In, uint64_t Out, const TLocaleFormats& F) {
  const std::string& Sep = F.ListSeparator;
  return FormatDateTimePicture(F.ShortDateFormat, Now, F) + Sep + FormatDateTimePicture(F.LongTimeFormat, Now, F) +
         Sep + std::to_string(In) + Sep + std::to_string(Out) + "\r\n";
}

void AppendSampleLine(const std::string& FileName, const std::string& Line) {
  const std::filesystem::path Path(std::u8string(FileName.begin(), FileName.end()));
  // Binary mode keeps the line's CR LF from being written as CR CR LF on Windows.
  std::ofstream File(Path, std::ios::binary | std::ios::app);
  if (!File) throw Exception("Cannot open file \"" + FileName + "\"");
  File.write(Line.data(), static_cast<std::streamsize>(Line.size()));
  // Closing flushes the buffer, so a full disk may show up only here; the state is therefore
  // tested afterwards.
  File.close();
  if (!File) throw Exception("Cannot write to file \"" + FileName + "\"");
}
