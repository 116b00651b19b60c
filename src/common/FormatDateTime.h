#pragma once
// Dates and times in the user's picture formats (Windows syntax: d dd ddd dddd M MM MMM MMMM y yy
// yyyy h hh H HH m mm s ss t tt, text in single quotes taken literally).
#include <string>

#include "platform/Clock.h"
#include "platform/Locale.h"

std::string FormatDateTimePicture(const std::string& Picture, const TLocalTime& T,
                                  const TLocaleFormats& F);
// A day number (days since 1899-12-30) in a picture.
std::string FormatDayPicture(const std::string& Picture, int DayNumber, const TLocaleFormats& F);
