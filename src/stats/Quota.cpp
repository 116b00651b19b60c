/*
 * Derives the quota's period, allowance and amount used from the stored settings, with allowance
 * and usage in the same measure: bytes, or seconds for dial-up duration. CheckOveruse brings
 * GetUsed and GetAllowance together through Percentage, and the text methods describe the same
 * settings for display. Since Load accepts stored numbers unchecked, methods that index a table or
 * switch on a choice test it first. RegisterQuotaSettings ties the single QuotaSetup object to the
 * settings store.
 */
#include "stats/Quota.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/Exceptions.h"
#include "common/FormatDateTime.h"
#include "common/Language.h"
#include "common/SQLiteDB.h"
#include "engine/DiskDB.h"
#include "engine/PeriodBounds.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "engine/SharedRoutines.h"
#include "engine/UnitFormat.h"

// Has static storage, so the handlers installed by RegisterQuotaSettings can refer to it without
// owning it.
TQuotaSetup QuotaSetup;

namespace {

constexpr const char* Section = "Quota";

// The line is passed in because __LINE__ written here would always name this helper instead of the
// failed test.
void Check(bool Condition, int Line) { Assert(Condition, "Quota", Line); }

// The part of a sum that the quota counts.
uint64_t Pick(uint8_t Traffic, const TUsageSum& S) {
  switch (Traffic) {
    case qtrAll: return S.In + S.Out;
    case qtrDownloads: return S.In;
    case qtrUploads: return S.Out;
    // A negative duration counts as zero; cast directly to unsigned it would become an enormous
    // amount used.
    case qtrDialupDuration: return static_cast<uint64_t>(std::max<int32_t>(S.DialupSeconds, 0));
  }
  Check(false, __LINE__);
  return 0;
}

}  // namespace

void TQuotaSetup::GetPeriodBounds(uint8_t PeriodType, int32_t& StartDay, int32_t& EndDay, int32_t Day) {
  ::GetPeriodBounds(PeriodType, StartDay, EndDay, Day);
}

void TQuotaSetup::GetQuotaPeriod(int32_t& StartDay, int32_t& EndDay) const {
  GetPeriodBounds(QuotaType, StartDay, EndDay);
}

// Works in whole hours: with 24 hours and a current hour index of 1000, the window runs from 976
// to 1000.
void TQuotaSetup::GetSlidingHourRange(int32_t& FromHour, int32_t& NowHour) const {
  // The rows are dated by the adjusted clock, so the window ends in the adjusted hour: on the local
  // clock a positive offset would leave the newest rows and the pending bytes outside the window.
  NowHour = HourIndexOf(GetAdjustedNow());
  // A window of any stored length stays in the range of hour indexes.
  const int64_t From = static_cast<int64_t>(NowHour) - SlidingWindowHours;
  FromHour = static_cast<int32_t>(
      std::clamp<int64_t>(From, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Multiplies the allowances by the size of one unit. The results must stay in the measure that
// Pick returns, or the percentages would compare unlike amounts.
void TQuotaSetup::GetAllowance(uint64_t& OnPeak, uint64_t& OffPeak) const {
  Check(QuotaUnit <= 2, __LINE__);
  uint64_t Factor;
  if (QuotaTraffic == qtrDialupDuration) {
    // Indexed by QuotaUnit, from the longest unit to the shortest, whereas the volume units below
    // grow with the index.
    constexpr uint64_t Seconds[] = {3600, 60, 1};
    Factor = Seconds[QuotaUnit];
  } else {
    Check(QuotaTraffic < qtrDialupDuration, __LINE__);
    const uint64_t K = GetKiloBase(VolumeMult);
    Factor = K;
    // Unit 0 keeps one factor of K and each further unit adds one: with a base of 1024, unit 2
    // gives 1024 * 1024 * 1024.
    for (int I = 0; I < QuotaUnit; ++I) Factor *= K;
  }
  // The product is formed in 64 bits. With a base of 1024 it stays below 2^62 even for the largest
  // 32-bit allowance, so GetTotalAllowance can add two of them without overflow.
  OnPeak = OnPeakAllowance * Factor;
  OffPeak = OffPeakAllowance * Factor;
}

uint64_t TQuotaSetup::GetTotalAllowance() const {
  uint64_t OnPeak, OffPeak;
  GetAllowance(OnPeak, OffPeak);
  Check(QuotaHours <= qhOnOffPeak, __LINE__);
  // With a flat rate a stored off-peak allowance may still be non-zero, so it must be left out of
  // the total.
  return QuotaHours == qhOnOffPeak ? OnPeak + OffPeak : OnPeak;
}

// Both results start at zero, so with a flat rate the off-peak amount is 0 and the whole usage is
// in OnPeakUsed.
void TQuotaSetup::GetUsed(TDiskDB& DB, uint64_t& OnPeakUsed, uint64_t& OffPeakUsed) const {
  OnPeakUsed = OffPeakUsed = 0;
  Check(QuotaHours <= qhOnOffPeak, __LINE__);
  Check(QuotaTraffic <= qtrDialupDuration, __LINE__);
  int32_t StartDay, EndDay, FromHour, NowHour;
  GetQuotaPeriod(StartDay, EndDay);
  GetSlidingHourRange(FromHour, NowHour);
  // Held across both sums, so that a writer taking the same lock cannot change the data between
  // the on-peak and the off-peak figure.
  TSQLiteLock Lock(DB);
  // The sliding window is summed by hour, the other types by whole days; Pick then reduces the sum
  // to the traffic that counts.
  auto Sum = [&](uint8_t Filter) {
    return Pick(QuotaTraffic, QuotaType == qtSlidingWindow
                                  ? DB.GetSlidingWindowUsageByStatus(FromHour, NowHour, Filter)
                                  : DB.GetUsageByStatus(rkDays, StartDay, EndDay, Filter));
  };
  if (QuotaHours == qhFlatRate) {
    OnPeakUsed = Sum(sfAll);
  } else {
    OnPeakUsed = Sum(sfOnPeak);
    OffPeakUsed = Sum(sfOffPeak);
  }
}

void TQuotaSetup::GetUsed(uint64_t& OnPeakUsed, uint64_t& OffPeakUsed) const {
  TFX_ASSERT(DiskDB);
  GetUsed(*DiskDB, OnPeakUsed, OffPeakUsed);
}

// Ties show the rounding: 1 of 8 is 12.5 and gives 12, while 3 of 8 is 37.5 and gives 38.
int TQuotaSetup::Percentage(uint64_t Used, uint64_t Allowance) {
  if (Allowance == 0) return 100;
  // The default rounding mode sends a half to the even neighbour; a huge ratio saturates.
  const double P = std::nearbyint(static_cast<double>(Used) * 100.0 / static_cast<double>(Allowance));
  // Compared before the cast, because converting a double beyond the range of int is undefined.
  return P >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : static_cast<int>(P);
}

// PercentText is filled in whether or not the threshold is reached. With on/off-peak, an allowance
// of 0 on either side yields 100 percent and so meets any threshold up to 100.
bool TQuotaSetup::CheckOveruse(TDiskDB& DB, int Threshold, std::string& PercentText) const {
  uint64_t OnUsed, OffUsed, OnAllowed, OffAllowed;
  GetUsed(DB, OnUsed, OffUsed);
  GetAllowance(OnAllowed, OffAllowed);
  const int On = Percentage(OnUsed, OnAllowed);
  if (QuotaHours == qhFlatRate) {
    PercentText = Format("%d%%", On);
    return On >= Threshold;
  }
  const int Off = Percentage(OffUsed, OffAllowed);
  PercentText = Format("%d%% %s / %d%% %s", On, Translate("on-peak"), Off, Translate("off-peak"));
  return On >= Threshold || Off >= Threshold;
}

bool TQuotaSetup::CheckOveruse(int Threshold, std::string& PercentText) const {
  TFX_ASSERT(DiskDB);
  return CheckOveruse(*DiskDB, Threshold, PercentText);
}

std::string TQuotaSetup::GetSlidingWindowText() const {
  return TranslateFormat("Last %d hours", SlidingWindowHours);
}

std::string TQuotaSetup::GetTypeText() const {
  switch (QuotaType) {
    case qtDaily: return Translate("Daily");
    case qtWeekly: return Translate("Weekly");
    case qtMonthly: return Translate("Monthly");
    case qtSlidingWindow: return GetSlidingWindowText();
  }
  Check(false, __LINE__);
  return {};
}

std::string TQuotaSetup::GetHoursText() const {
  switch (QuotaHours) {
    case qhFlatRate: return Translate("Flat rate");
    case qhOnOffPeak: return Translate("On/Off-peak");
  }
  Check(false, __LINE__);
  return {};
}

std::string TQuotaSetup::GetTrafficText() const {
  switch (QuotaTraffic) {
    case qtrAll: return Translate("All traffic");
    case qtrDownloads: return Translate("Downloads only");
    case qtrUploads: return Translate("Uploads only");
    case qtrDialupDuration: return Translate("Dial-up duration");
  }
  Check(false, __LINE__);
  return {};
}

std::string TQuotaSetup::GetUnitText() const {
  // Has to precede the table lookups below, which hold three entries each.
  Check(QuotaUnit <= 2, __LINE__);
  static constexpr std::string_view Volumes[] = {TranslatableText("KB"), TranslatableText("MB"),
                                                 TranslatableText("GB")};
  static constexpr std::string_view Durations[] = {TranslatableText("h"), TranslatableText("min"),
                                                   TranslatableText("s")};
  // The tables hold untranslated keys and the lookup happens on each call, so the static arrays
  // are not bound to one language.
  return Translate(QuotaTraffic == qtrDialupDuration ? Durations[QuotaUnit] : Volumes[QuotaUnit]);
}

std::string TQuotaSetup::GetPeriodText() const {
  if (QuotaType == qtSlidingWindow) return GetSlidingWindowText();
  int32_t StartDay, EndDay;
  GetQuotaPeriod(StartDay, EndDay);
  const auto F = Locale().Formats();
  std::string Text = FormatDayPicture(F->ShortDateFormat, StartDay, *F);
  // A daily quota starts and ends on the same day, so one date is enough.
  if (QuotaType != qtDaily) Text += " - " + FormatDayPicture(F->ShortDateFormat, EndDay, *F);
  return Text;
}

std::string TQuotaSetup::GetSummaryText() const {
  std::string Text = Format("%s: %s, %s: %s, %s: %s, ", Translate("Type"), GetTypeText(), Translate("Hours"),
                            GetHoursText(), Translate("Traffic"), GetTrafficText());
  // Shows the allowance as entered, in units, rather than the bytes or seconds of GetAllowance.
  if (QuotaHours == qhFlatRate) return Text + Format("%u %s", OnPeakAllowance, GetUnitText());
  return Text + Format("%u/%u %s", OnPeakAllowance, OffPeakAllowance, GetUnitText());
}

std::string TQuotaSetup::FormatQuotaValue(uint64_t Value, const TUnitFormat& Units) const {
  // Durations are formatted from 32 bits; without the cap, 4294967296 seconds would wrap to 0.
  if (QuotaTraffic == qtrDialupDuration)
    return FormatDuration(Units, static_cast<uint32_t>(std::min<uint64_t>(Value, UINT32_MAX)));
  return FormatVolume(Units, Value);
}

std::string TQuotaSetup::FormatQuotaValue(uint64_t Value) const {
  return FormatQuotaValue(Value, CurrentUnitFormat());
}

void TQuotaSetup::Load(TCustomIniFile& Store) {
  // The four choices keep the value held when their key is missing, and their low 8 bits otherwise.
  auto Byte = [&](const char* Key, uint8_t Held) {
    return static_cast<uint8_t>(Store.ReadInteger(Section, Key, Held));
  };
  QuotaType = Byte("QuotaType", QuotaType);
  QuotaHours = Byte("QuotaHours", QuotaHours);
  QuotaTraffic = Byte("QuotaTraffic", QuotaTraffic);
  QuotaUnit = Byte("QuotaUnit", QuotaUnit);
  // Unlike the four choices above, a missing allowance becomes 0 instead of keeping the value
  // held.
  OnPeakAllowance = static_cast<uint32_t>(Store.ReadInteger(Section, "OnPeakAllowance", 0));
  OffPeakAllowance = static_cast<uint32_t>(Store.ReadInteger(Section, "OffPeakAllowance", 0));
  // A missing moment becomes the present, so the over-use warning is not put off beyond the time
  // of loading.
  QuotaNextNotify = Store.ReadDateTime(Section, "QuotaNextNotify", Now());
  SlidingWindowHours = static_cast<int32_t>(Store.ReadInteger(Section, "SlidingWindowHours", 24));
  QuotaReminderType = Byte("QuotaReminderType", qrByTime);
}

// Writes the same keys that Load reads; a new setting has to be added to both or it is lost at the
// next load.
void TQuotaSetup::Save(TCustomIniFile& Store) const {
  Store.WriteInteger(Section, "QuotaType", QuotaType);
  Store.WriteInteger(Section, "QuotaHours", QuotaHours);
  Store.WriteInteger(Section, "QuotaTraffic", QuotaTraffic);
  Store.WriteInteger(Section, "QuotaUnit", QuotaUnit);
  Store.WriteInteger(Section, "OnPeakAllowance", OnPeakAllowance);
  Store.WriteInteger(Section, "OffPeakAllowance", OffPeakAllowance);
  Store.WriteDateTime(Section, "QuotaNextNotify", QuotaNextNotify);
  Store.WriteInteger(Section, "SlidingWindowHours", SlidingWindowHours);
  Store.WriteInteger(Section, "QuotaReminderType", QuotaReminderType);
}

void RegisterQuotaSettings() {
  SetSectionHandler("QuotaObject", {[](TCustomIniFile& Store) { QuotaSetup.Load(Store); },
                                    [](TCustomIniFile& Store) { QuotaSetup.Save(Store); }});
}
