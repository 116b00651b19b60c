/*
 * Reads the user's Windows regional formats into one immutable snapshot and hands it out by shared
 * pointer. Refresh builds a whole new snapshot and swaps it in, so a reader holding the old one
 * keeps a consistent set while later calls to Formats see the new one.
 */
#include <windows.h>

#include <mutex>

#include "common/win32/Wide.h"
#include "platform/Locale.h"

namespace {

std::string Info(LCTYPE Type, const char* Fallback) {
  wchar_t Buf[128];
  const int N = GetLocaleInfoW(LOCALE_USER_DEFAULT, Type, Buf, 128);
  // The count includes the terminating null, so 1 is an empty setting and 0 a failure; both take
  // the fallback.
  if (N <= 1) return Fallback;
  return FromWide(std::wstring_view(Buf, N - 1));
}

int IntInfo(LCTYPE Type, int Fallback) {
  const std::string S = Info(Type, "");
  if (S.empty()) return Fallback;
  try {
    return std::stoi(S);
  } catch (...) {
    return Fallback;
  }
}

class TWin32Locale : public ILocale {
public:
  // Filled at once, so Formats has a snapshot to return from the start.
  TWin32Locale() { Refresh(); }
  std::shared_ptr<const TLocaleFormats> Formats() const override {
    std::lock_guard Lock(FMutex);
    return FFormats;
  }
  void Refresh() override {
    TLocaleFormats F;
    F.DecimalSeparator = Info(LOCALE_SDECIMAL, ".");
    F.ThousandSeparator = Info(LOCALE_STHOUSAND, ",");
    F.ListSeparator = Info(LOCALE_SLIST, ",");
    F.DateSeparator = Info(LOCALE_SDATE, "/");
    F.TimeSeparator = Info(LOCALE_STIME, ":");
    F.ShortDateFormat = Info(LOCALE_SSHORTDATE, "M/d/yyyy");
    F.LongTimeFormat = Info(LOCALE_STIMEFORMAT, "h:mm:ss tt");
    F.ShortTimeFormat = Info(LOCALE_SSHORTTIME, "h:mm tt");
    F.TimeAMString = Info(LOCALE_S1159, "AM");
    F.TimePMString = Info(LOCALE_S2359, "PM");
    for (int I = 0; I < 12; ++I) {
      // F's own default name is the fallback; Info copies it before the assignment replaces it.
      F.LongMonthNames[I] = Info(LOCALE_SMONTHNAME1 + I, F.LongMonthNames[I].c_str());
      F.ShortMonthNames[I] = Info(LOCALE_SABBREVMONTHNAME1 + I, F.ShortMonthNames[I].c_str());
    }
    // Windows counts day names from Monday; ours from Sunday.
    for (int I = 0; I < 7; ++I) {
      // Monday's name, I = 0, goes to slot 1, and Sunday's, I = 6, to (6 + 1) % 7 = 0.
      F.LongDayNames[(I + 1) % 7] = Info(LOCALE_SDAYNAME1 + I, F.LongDayNames[(I + 1) % 7].c_str());
      F.ShortDayNames[(I + 1) % 7] = Info(LOCALE_SABBREVDAYNAME1 + I, F.ShortDayNames[(I + 1) % 7].c_str());
    }
    F.FirstDayOfWeek = IntInfo(LOCALE_IFIRSTDAYOFWEEK, 6);
    F.DecimalDigits = IntInfo(LOCALE_IDIGITS, 2);
    auto Snapshot = std::make_shared<const TLocaleFormats>(std::move(F));
    // Taken only for the swap, so the system queries above do not hold up readers.
    std::lock_guard Lock(FMutex);
    FFormats = std::move(Snapshot);
  }

private:
  mutable std::mutex FMutex;
  std::shared_ptr<const TLocaleFormats> FFormats;
};

}  // namespace

ILocale& SystemLocale() {
  static TWin32Locale Instance;
  return Instance;
}
