#include "shell/InfoText.h"

#include <algorithm>

#include "common/Exceptions.h"
#include "common/Language.h"
#include "common/Utf.h"
#include "engine/RasLogger.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"
#include "engine/UnitFormat.h"
#include "ui/TrayText.h"

namespace {

constexpr const char* CRLF = "\r\n";

// Indexed by TInfoKind, so the order has to follow that enumeration.
constexpr std::string_view KindTitles[] = {
    TranslatableText("Current transfer rate"), TranslatableText("Daily traffic"),
    TranslatableText("Dial-up duration"),      TranslatableText("Weekly traffic"),
    TranslatableText("Monthly traffic"),       TranslatableText("Session traffic"),
};

// Translations are joined to the figures, never used as formats, so a stray "%" in one is harmless.
std::string DownUpLines(const std::string& Down, const std::string& Up) {
  return Translate("DL") + ": " + Down + CRLF + Translate("UL") + ": " + Up;
}

std::string HourFilterSuffix(uint8_t Filter) {
  switch (Filter) {
    case sfOnPeak: return " " + Translate("On-peak");
    case sfOffPeak: return " " + Translate("Off-peak");
    default: return {};
  }
}

}  // namespace

std::vector<TDialupLine> TRasDialupLines::GetDialupLines() {
  TRasItemList Connections;
  TRasLogger::GetConnections(Connections, FRas);
  std::vector<TDialupLine> Lines;
  for (int I = 0; I < Connections.Count(); ++I) {
    const TRasItem& C = Connections.GetItem(I);
    TRasStatistics S;
    Lines.push_back({C.EntryName, C.GetStatistics(FRas, S) ? std::optional<uint64_t>(S.Bps) : std::nullopt});
  }
  return Lines;
}

namespace {

std::string DialupSpeedLines(IDialupLines& Dialup, const TUnitFormat& U) {
  std::string R;
  if (!ShowDialupSpeedInTooltip) return R;
  for (const TDialupLine& L : Dialup.GetDialupLines())
    if (L.LineSpeedBps) R += L.EntryName + " " + FormatBits(U, *L.LineSpeedBps) + CRLF;
  return R;
}

std::string Body(int Kind, const TInfoSources& Sources, const TUnitFormat& U) {
  if (Kind == ikCurrentRate)
    return DownUpLines(FormatRate(U, Unit, Sources.MeanIn), FormatRate(U, Unit, Sources.MeanOut));
  if (Kind == ikDialupDuration) {
    const TUsageSum S = Sources.Figures.GetPeriodUsage(ikDialupDuration, HoursShown);
    // Clamped before the cast: -1 would otherwise become 4294967295 seconds.
    return FormatDuration(U, static_cast<uint32_t>(std::max<int32_t>(S.DialupSeconds, 0)));
  }
  if (Kind != ikDaily && Kind != ikWeekly && Kind != ikMonthly && Kind != ikSession) return {};
  const bool Session = Kind == ikSession;
  const TUsageSum S = Session ? Sources.Figures.GetSessionUsage()
                              : Sources.Figures.GetPeriodUsage(static_cast<TInfoKind>(Kind), HoursShown);
  const std::string Suffix = Session ? std::string() : HourFilterSuffix(HoursShown);
  std::string B;
  // With a heading, the CRLF added below makes a blank line after it; without one, the figures
  // start with a blank line.
  if (!S.Caption.empty() || !Suffix.empty()) B = S.Caption + Suffix + CRLF;
  return B + CRLF + DownUpLines(FormatVolume(U, S.In), FormatVolume(U, S.Out)) + CRLF + "\u2211 " +
         FormatVolume(U, S.In + S.Out);
}

}  // namespace

TDiskDB& TDiskDBInfoFigures::DB() {
  if (!FDB) throw Exception(Translate("The usage database is not open"));
  return *FDB;
}

TUsageSum TDiskDBInfoFigures::GetPeriodUsage(TInfoKind Kind, uint8_t HoursShown) {
  TDiskDB& D = DB();
  // Held until the query has returned its totals.
  TSQLiteLock Lock(D);
  switch (Kind) {
    case ikDaily: return D.GetDailyUsageByStatus(HoursShown);
    case ikDialupDuration: return D.GetDailyUsage();
    case ikWeekly: return D.GetWeeklyUsageByStatus(HoursShown);
    case ikMonthly: return D.GetMonthlyUsageByStatus(HoursShown);
    default: TFX_ASSERT(false); return {};
  }
}

TUsageSum TDiskDBInfoFigures::GetSessionUsage() {
  int64_t Seconds = 0;
  return DB().GetSessionUsage(Seconds);
}

std::string InfoAdapterLine(const std::string& Name) {
  size_t Longest = 0;
  // Measured in UTF-16 units of the translated names, so the limit changes with the language.
  for (const char* AllName : {"All Connections", "All Ethernet Connections", "All Dial-up Connections",
                              "All Wireless Connections"})
    Longest = std::max(Longest, Utf8ToUtf16(Translate(AllName)).size());
  return ShortenWithEllipsis(Name, Longest);
}

void BuildInfoText(int Kind, const TInfoSources& Sources, std::string& Title, std::string& Text) {
  Title.clear();
  Text.clear();
  try {
    const TUnitFormat U = CurrentUnitFormat();
    const std::string B = Body(Kind, Sources, U);
    const std::string R = DialupSpeedLines(Sources.Dialup, U);
    // Kind has to be in range before it indexes KindTitles; for an unknown kind Body has merely
    // returned an empty text.
    TFX_ASSERT(Kind >= ikCurrentRate && Kind <= ikSession);
    Title = Translate(KindTitles[Kind]);
    if (LoggedUserUsageOnly) Title += ": " + GetCurrentUserName();
    const std::string N = InfoAdapterLine(Sources.AdapterName);
    Text = R.empty() ? N + CRLF + B : R + CRLF + N + CRLF + B;
  } catch (const Exception& E) {
    // Both strings are overwritten, so no half-built report is left. Only Exception and its
    // descendants end here; other C++ exceptions pass on to the caller.
    Title = "DB Error";
    Text = E.Message();
  }
}
