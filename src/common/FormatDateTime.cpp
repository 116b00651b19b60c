/*
 * Expands a date and time picture by reading it in runs of one repeated character: the letter
 * picks the field and the run length its form. Quoted text is copied, and characters that are no
 * field letter pass through. A day number is first decoded into a date and then takes the same
 * path.
 */
#include "common/FormatDateTime.h"

#include "common/DateTime.h"

namespace {


std::string Num(int V, int Width) {
  std::string S = std::to_string(V);
  while (static_cast<int>(S.size()) < Width) S.insert(S.begin(), '0');
  return S;
}

}  // namespace

std::string FormatDateTimePicture(const std::string& Picture, const TLocalTime& T, const TLocaleFormats& F) {
  std::string R;
  size_t I = 0;
  while (I < Picture.size()) {
    const char C = Picture[I];
    if (C == '\'') {
      const size_t End = Picture.find('\'', I + 1);
      // Without a closing quote, the rest of the picture is taken literally.
      R += Picture.substr(I + 1, End == std::string::npos ? std::string::npos : End - I - 1);
      I = End == std::string::npos ? Picture.size() : End + 1;
      continue;
    }
    size_t N = 1;
    while (I + N < Picture.size() && Picture[I + N] == C) ++N;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    const int Hour12 = T.Hour % 12 == 0 ? 12 : T.Hour % 12;
    // Keeps the month name lookup inside its table; the numeric forms print T.Month itself.
    const int Month = (T.Month >= 1 && T.Month <= 12) ? T.Month : 1;
    switch (C) {
      case 'd':
        if (N <= 2) {
          R += Num(T.Day, static_cast<int>(N));
        } else {
          int DayNum = 0;
          // The weekday is worked out from the date. A date that cannot be encoded adds no day
          // name.
          if (TryEncodeDate(T.Year, T.Month, T.Day, DayNum))
            R += N == 3 ? F.ShortDayNames[DayOfWeek(DayNum) - 1] : F.LongDayNames[DayOfWeek(DayNum) - 1];
        }
        break;
      case 'M':
        if (N <= 2) R += Num(T.Month, static_cast<int>(N));
        else R += N == 3 ? F.ShortMonthNames[Month - 1] : F.LongMonthNames[Month - 1];
        break;
      case 'y':
        // Three or more letters give at least four digits.
        R += N <= 2 ? Num(T.Year % 100, static_cast<int>(N)) : Num(T.Year, 4);
        break;
      case 'h': R += Num(Hour12, N >= 2 ? 2 : 1); break;
      case 'H': R += Num(T.Hour, N >= 2 ? 2 : 1); break;
      case 'm': R += Num(T.Minute, N >= 2 ? 2 : 1); break;
      case 's': R += Num(T.Second, N >= 2 ? 2 : 1); break;
      case 't': {
        const std::string& Marker = T.Hour < 12 ? F.TimeAMString : F.TimePMString;
        R += N == 1 ? Marker.substr(0, 1) : Marker;
        break;
      }
      default: R.append(N, C); break;
    }
    I += N;
  }
  return R;
}

std::string FormatDayPicture(const std::string& Picture, int DayNumber, const TLocaleFormats& F) {
  const TDateParts P = DecodeDate(DayNumber);
  TLocalTime T;
  T.Year = P.Year;
  T.Month = P.Month;
  T.Day = P.Day;
  return FormatDateTimePicture(Picture, T, F);
}
