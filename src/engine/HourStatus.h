#pragma once
#include <cstdint>

// Stored in the hour table as 'P', 'N' and 'I'.
enum THourStatus : uint8_t { hsOnPeakHour = 0, hsOffPeakHour = 1, hsIgnoreHour = 2 };

// The letter of a status in the hour table; Status is one of the three.
inline char HourStatusLetter(THourStatus Status) { return "PNI"[Status <= hsIgnoreHour ? Status : hsIgnoreHour]; }

// The status a letter of the hour table stands for; false for any other letter.
inline bool HourStatusOfLetter(char Letter, THourStatus& Status) {
  switch (Letter) {
    case 'P':
      Status = hsOnPeakHour;
      return true;
    case 'N':
      Status = hsOffPeakHour;
      return true;
    case 'I':
      Status = hsIgnoreHour;
      return true;
  }
  return false;
}
