#pragma once
// The locale seam: the user's number, list, date and time formats, from Windows or from a test.
#include <array>
#include <memory>
#include <string>
#include <string_view>

struct TLocaleFormats {
  std::string DecimalSeparator = ".";
  std::string ThousandSeparator = ",";
  std::string ListSeparator = ",";
  std::string DateSeparator = "/";
  std::string TimeSeparator = ":";
  std::string ShortDateFormat = "M/d/yyyy";  // Windows picture syntax
  std::string LongTimeFormat = "h:mm:ss tt";
  std::string ShortTimeFormat = "h:mm tt";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::array<std::string, 12> LongMonthNames{"January", "February", "March", "April", "May", "June", "July",
                                             "August", "September", "October", "November", "December"};
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Index 0 is Sunday.
  std::array<std::string, 7> LongDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  int FirstDayOfWeek = 6;  // as LOCALE_IFIRSTDAYOFWEEK: 0 Monday ... 6 Sunday
  int DecimalDigits = 2;
};

class ILocale {
public:
  virtual ~ILocale() = default;
  // An immutable snapshot, safe to keep while another thread refreshes the locale.
  virtual std::shared_ptr<const TLocaleFormats> Formats() const = 0;
  // Reads the formats again (Windows announced a change of the regional settings).
  virtual void Refresh() {}
};

const ILocale& Locale();
ILocale& SystemLocale();
// For WM_SETTINGCHANGE: Windows names the area "intl" when the regional settings change (and names
// none for some changes); the system locale then reads its formats again. True when it did.
bool RefreshLocaleOnSettingChange(std::string_view Area);
// Installs Override (not owned) as the process's locale; nullptr restores the system's.
void SetLocale(const ILocale* Override);

// A locale the tests fill in.
class TFixedLocale : public ILocale {
public:
  explicit TFixedLocale(TLocaleFormats F = {}) : FFormats(std::make_shared<const TLocaleFormats>(std::move(F))) {}
  std::shared_ptr<const TLocaleFormats> Formats() const override { return FFormats; }

private:
  std::shared_ptr<const TLocaleFormats> FFormats;
};
