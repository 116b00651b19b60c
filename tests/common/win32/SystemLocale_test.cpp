#include <windows.h>

#include <gtest/gtest.h>

#include "common/Conversion.h"
#include "common/Format.h"
#include "common/win32/Wide.h"

// Missing field initialisers are the settings a case leaves at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

std::wstring UserInfo(LCTYPE Type) {
  wchar_t Buf[32];
  const int N = GetLocaleInfoW(LOCALE_USER_DEFAULT, Type, Buf, 32);
  return N > 1 ? std::wstring(Buf, N - 1) : std::wstring();
}

// Changes the user's separators in this test prefix and puts them back afterwards.
class TUserSeparators {
public:
  TUserSeparators(const wchar_t* Thousand, const wchar_t* Decimal)
      : FThousand(UserInfo(LOCALE_STHOUSAND)), FDecimal(UserInfo(LOCALE_SDECIMAL)) {
    Ok = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, Thousand) &&
         SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Decimal);
  }
  ~TUserSeparators() {
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STHOUSAND, FThousand.c_str());
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, FDecimal.c_str());
    RefreshLocaleOnSettingChange("intl");
  }
  bool Ok;

private:
  std::wstring FThousand, FDecimal;
};

}  // namespace

TEST(SystemLocale, VolumesUseTheSeparatorsOfWindowsAfterTheyChange) {
  const TUnitFormat U{.VolumeUnit = 3, .VolumeMult = 1};  // the locale of each call
  const std::string Expected = "5" + FromWide(UserInfo(LOCALE_STHOUSAND)) + "000" +
                               FromWide(UserInfo(LOCALE_SDECIMAL)) + "00 KB";
  EXPECT_EQ(FormatVolume(U, 5000000), Expected);

  TUserSeparators Swiss(L"'", L",");
  ASSERT_TRUE(Swiss.Ok);
  EXPECT_EQ(FormatVolume(U, 5000000), Expected);  // cached until Windows announces the change
  EXPECT_FALSE(RefreshLocaleOnSettingChange("Policy"));
  EXPECT_TRUE(RefreshLocaleOnSettingChange("intl"));
  EXPECT_EQ(FormatVolume(U, 5000000), "5'000,00 KB");
  EXPECT_EQ(Format("%.1n", 1234.25), "1'234,3");
}
