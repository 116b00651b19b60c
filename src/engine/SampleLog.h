#pragma once
// The per-second sample log: one line appended per sample, the file opened and closed each time so
// that another program can read (or move) it between samples.
#include <cstdint>
#include <string>

#include "platform/Clock.h"
#include "platform/Locale.h"

// "date<sep>time<sep>received<sep>sent" CR LF, by the locale's short date and long time formats.
std::string FormatSampleLine(const TLocalTime& Now, uint64_t In, uint64_t Out, const TLocaleFormats& F);
// Appends one line to FileName (UTF-8 path), creating it when missing; raises Exception when the
// file cannot be opened or written.
void AppendSampleLine(const std::string& FileName, const std::string& Line);
