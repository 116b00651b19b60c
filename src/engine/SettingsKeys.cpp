/*
 * Ties stored settings to the program's variables through one table and converts values between
 * the two. A value travels from the store through ReadSettingValue into a TSettingValue and on
 * through SetVariable into its variable; GetVariable and WriteSettingValue are the way back. Rows
 * have to be loaded in table order, because computed defaults and checks use variables filled by
 * earlier rows. Sections that are not single values go through load and save routines looked up by
 * name.
 */
#include "engine/SettingsKeys.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "common/Exceptions.h"
#include "engine/ConfigStore.h"
#include "engine/DataProtection.h"
#include "engine/Networks.h"
#include "engine/Settings.h"
#include "engine/SettingsLists.h"
#include "platform/Screen.h"

namespace {

// Width and signedness come from the variable's own type, so the conversions further down cannot
// drift from its declaration. GetVariable and SetVariable treat 8 and 16 bits as unsigned and
// other widths as 32 bits, so T has to be uint8_t, uint16_t, int32_t or uint32_t. Without explicit
// limits the range is that of T.
template <class T>
TSettingKey Int(const char* S, const char* K, T* V, int64_t Def, int64_t Min = std::numeric_limits<T>::min(),
                int64_t Max = std::numeric_limits<T>::max()) {
  TSettingKey R{S, K, ktInt};
  R.Width = sizeof(T) * 8;
  R.Signed = std::numeric_limits<T>::is_signed;
  R.Var = V;
  R.Default = Def;
  R.Min = Min;
  R.Max = Max;
  return R;
}

// A small enumeration held in a byte: 0 to Last.
TSettingKey Enum(const char* S, const char* K, uint8_t* V, int64_t Def, int64_t Last) {
  return Int(S, K, V, Def, 0, Last);
}

TSettingKey Bool(const char* S, const char* K, bool* V, bool Def) {
  TSettingKey R{S, K, ktBool};
  R.Var = V;
  R.Default = Def;
  return R;
}

// DefaultValue cuts Def to 32 bits, so -1 stands for 255.255.255.255. Width stays 0 because these
// rows never go through Truncated.
TSettingKey IPv4(const char* S, const char* K, uint32_t* V, int64_t Def) {
  TSettingKey R{S, K, ktIPv4};
  R.Var = V;
  R.Default = Def;
  return R;
}

TSettingKey Text(const char* S, const char* K, std::string* V, const char* Def = "") {
  TSettingKey R{S, K, ktText};
  R.Var = V;
  R.DefaultText = Def;
  return R;
}

// Only the store sees the protected form: the variable and Def hold plain text, and the changed
// type makes ReadSettingValue and WriteSettingValue convert on the way.
TSettingKey Secret(const char* S, const char* K, std::string* V, const char* Def = "") {
  TSettingKey R = Text(S, K, V, Def);
  R.Type = ktProtected;
  return R;
}

// Several rows may share the byte behind V, each owning its bit. Width holds the mask here, not a
// count of bits, and the default stays 0, a cleared bit.
TSettingKey Bit(const char* S, const char* K, uint8_t* V, uint8_t Mask) {
  TSettingKey R{S, K, ktBit};
  R.Var = V;
  R.Width = Mask;
  return R;
}

TSettingKey Handler(const char* S, const char* Name, uint8_t Flags = 0) {
  TSettingKey R{S, Name, ktHandler};
  R.Flags = Flags;
  return R;
}

// Once Fn is set, DefaultValue ignores the fixed Default of the row. The result is cut to the
// variable's width but not checked against Min and Max, so Fn must return a value within them.
TSettingKey WithDefault(TSettingKey R, int64_t (*Fn)()) {
  R.DefaultFn = Fn;
  return R;
}

TSettingKey LoadOnly(TSettingKey R) {
  R.Flags |= kfLoadOnly;
  return R;
}

// Computed defaults, evaluated at load after the rows before them.
int64_t HoverModeDefault() {
  // Reads TrayIconMode, so that row has to be loaded before TrayIconHoverMode. A tray mode of 4
  // gives hover mode 4, while 3, 6, 7 and 8 all give 3.
  switch (TrayIconMode) {
    case 0: case 1: case 2: case 4: case 5: return TrayIconMode;
    default: return 3;  // stores from before the hover mode keep their tray hint
  }
}
int64_t WeekStartDefault() {
  // Stays 0 when the call below throws EAssertionFailed, so a failed query and an empty answer
  // both end as 1.
  int D = 0;
  try {
    D = GetLocaleFirstDayOfWeek();
  } catch (const EAssertionFailed&) {
    // an odd locale value must not stop the start-up
  }
  return D == 0 ? 1 : D;  // Monday when the locale gives none
}
// 145 and 57 are half the default graph width of 290 and height of 114, so the defaults centre the
// window: a primary screen 1920 wide gives 960 - 145 = 815. A changed default size needs changed
// numbers here.
int64_t GraphLeftDefault() { return ScreenInfo().PrimaryWidth / 2 - 145; }
int64_t GraphTopDefault() { return ScreenInfo().PrimaryHeight / 2 - 57; }
int64_t CustomFromDefault() { return IncMonth(Today(), -1); }
int64_t CustomToDefault() { return Today(); }

constexpr int64_t I32Max = std::numeric_limits<int32_t>::max();

// Several rows depend on their place: TrayIconMode precedes TrayIconHoverMode, the four
// GraphBounds rows precede GraphPosition, and the two custom dates precede CustomDateRange. A new
// row whose default or check reads other settings belongs after them.
std::vector<TSettingKey> BuildTable() {
  const char* M = "Main";
  const char* Q = "Quota";
  const char* U = "Usage";
  const char* A = "Advanced";
  const char* N = "Notifications";
  const char* G = "Graph";
  std::vector<TSettingKey> T = {
      Handler("Columns", "Columns"),
      Handler("ConnMon", "ConnMon"),
      Handler("IgnoreRange", "IgnoreRange"),
      Handler("IgnoreRangeV6", "IgnoreRangeV6"),
      Text(M, "UserPass", &UserPass),
      Bool("Netstat", "NetStatResolveHost", &NetStatResolveHost, false),
      Bool("Netstat", "NetStatOnlyEstablished", &NetStatOnlyEstablished, false),
      Bool("Netstat", "NetStatAutoRefresh", &NetStatAutoRefresh, false),
      Bool(M, "DialRasEntry", &DialRasEntry, false),
      Text(M, "DialRasName", &DialRasName),
      Bool(M, "RedialIfHangs", &RedialIfHangs, false),
      TSettingKey{M, "DialLaunchApps", ktCommaText, 0, false, &DialLaunchApps},
      Int(M, "DialUpAutoConnectDelay", &DialUpAutoConnectDelay, 0, 0, I32Max),
      IPv4(M, "RasCheckPingAddress", &RasCheckPingAddress, 0),
      Int(M, "RasCheckPingTimeout", &RasCheckPingTimeout, 5, 1, 3600),
      Handler(Q, "QuotaObject"),
      Bool(Q, "EnableQuotaOveruseMessage", &EnableQuotaOveruseMessage, false),
      Int(Q, "QuotaOverusePercentage", &QuotaOverusePercentage, 80, 1, 100),
      Bool(Q, "NotifySendEmail", &NotifySendEmail, false),
      Bool(Q, "NotifyBlockInet", &NotifyBlockInet, false),
      Text(Q, "EmailServer", &EmailServer),
      Text(Q, "EmailRecipient", &EmailRecipient),
      Text(Q, "EmailUserName", &EmailUserName),
      Secret(Q, "EmailPassword", &EmailPassword),
      Enum(Q, "EmailConnection", &EmailConnection, 0, 2),
      Bool(U, "LoggedUserUsageOnly", &LoggedUserUsageOnly, false),
      Enum(U, "GeneralLeftPaneMode", &GeneralLeftPaneMode, 0, 6),
      Enum(U, "GeneralRightPaneMode", &GeneralRightPaneMode, 5, 6),
      Int(U, "NumberOfDecimals", &NumberOfDecimals, 0, 0, 9),
      [] {
        // Built by hand since no helper makes a ktDouble row. MinF and MaxF must both be
        // considered: left at their initial 0, they would make IsValidValue accept nothing but 0.
        TSettingKey R{"Usage", "UsageAdjustment", ktDouble};
        R.Var = &UsageAdjustment;
        R.DefaultFloat = 1.0;
        R.MinF = 0.0;  // 0 counts nothing; negative factors have no meaning
        R.MaxF = 1000.0;
        return R;
      }(),
      Bool(U, "DescendingOrderInReports", &DescendingOrderInReports, true),
      Int(U, "StackedChart", &StackedChart, -1),
      Bool(U, "EnableChart", &EnableChart, true),
      Enum(U, "HoursShown", &HoursShown, 0, 2),
      WithDefault(Int(U, "WeekStartsOn", &WeekStartsOn, 1, 1, 7), WeekStartDefault),
      Int(U, "MonthStartsOn", &MonthStartsOn, 1, 1, 31),
      Bool(U, "ShowTotalOnTop", &ShowTotalOnTop, false),
      Int(U, "HourlyReportOutputLimit", &HourlyReportOutputLimit, 0, 0, I32Max),
      Int(M, "MonitorRefreshDelay", &MonitorRefreshDelay, 10),
      TSettingKey{M, "UserLanguage", ktUserLanguage},
      Bool(M, "IgnoreLAN", &IgnoreLAN, false),
      Text(M, "InterfaceGuid", &InterfaceGuid, "{4FC25329-DAFD-49A9-9B80-8F203252ADE0}"),
      Bool(M, "DisplayOnStartup", &DisplayOnStartup, false),
      Bool(M, "EnableGridLines", &EnableGridLines, true),
      Enum(M, "TrayIconMode", &TrayIconMode, 0, 8),
      WithDefault(Enum(M, "TrayIconHoverMode", &TrayIconHoverMode, 0, 6), HoverModeDefault),
      Enum(M, "TrayIconDoubleClickMode", &TrayIconDoubleClickMode, 0, 3),
      Bool(M, "ShowDialupSpeedInTooltip", &ShowDialupSpeedInTooltip, true),
      Enum(M, "Unit", &Unit, 0, 1),
      Bool(M, "EnableGradient", &EnableGradient, true),
      Int(M, "GradientColor", &GradientColor, 0xFFFFFF),
      Enum(M, "VolumeUnit", &VolumeUnit, 0, 5),
      Enum(M, "VolumeMult", &VolumeMult, 0, 1),
      Enum(M, "RateUnit", &RateUnit, 0, 3),
      Bool(M, "SyncInstances", &SyncInstances, false),
      IPv4(M, "SyncBroadcastAddress", &SyncBroadcastAddress, -1),
      Bool(M, "UsageHotkeyOpensQuota", &UsageHotkeyOpensQuota, false),
      Enum(M, "SNMPVersion", &SNMPVersion, 0, 3),
      Secret(M, "RouterCommunity", &RouterCommunity, "public"),
      Secret(M, "RouterConnString", &RouterConnString, "username:noAuthNoPriv"),
      Bool(M, "UseThousandSeparator", &UseThousandSeparator, true),
      Int(M, "RouterPollInterval", &RouterPollInterval, 1000, 0, 86400000),
      Int(M, "MaxMeanSamples", &MaxMeanSamples, 5, 1, 86400),
      Bool(M, "HideNotificationAreaIcon", &HideNotificationAreaIcon, false),
      Bool(M, "SwapInOut", &SwapInOut, false),
      Bool(M, "HideGraphOnFullScreen", &HideGraphOnFullScreen, false),
      Bool(M, "KeepTrackOfConnections", &KeepTrackOfConnections, true),
      Bool(M, "ShowUnitOnGraph", &ShowUnitOnGraph, true),
      Int(M, "GraphLineWidth", &GraphLineWidth, 1, 1, 100),
      Bool(M, "PhysicalAdaptersOnly", &PhysicalAdaptersOnly, true),
      Bool(M, "ShowDialupFeatures", &ShowDialupFeatures, true),
      Bool(M, "ShowPeakHrFeatures", &ShowPeakHrFeatures, true),
      Bool(M, "ShowFileNamesForApps", &ShowFileNamesForApps, false),
      Bool(M, "ShowGraphTimeStamp", &ShowGraphTimeStamp, true),
      Text(M, "WriteGraphDataCSVFile", &WriteGraphDataCSVFile),
      Handler("SyncWith", "SyncWith"),
      LoadOnly(Int(A, "PeakHourFrom", &PeakHourFrom, 9, 0, 23)),
      LoadOnly(Int(A, "PeakHourTo", &PeakHourTo, 23, 0, 23)),
      Int(A, "OnPeakColor", &OnPeakColor, 0x6EDCFA),
      Int(A, "OffPeakColor", &OffPeakColor, 0x64DC96),
      Int(A, "IgnoreColor", &IgnoreColor, 0xDCB4B4),
      Int(A, "TZOffSetMins", &TZOffSetMins, 0, -1440, 1440),
      Bool(N, "EnableNotifications", &EnableNotifications, false),
      Enum(N, "NotifyCondition", &NotifyCondition, 0, 7),
      Int(N, "NotifyConditionAmount", &NotifyConditionAmount, 1),
      Enum(N, "NotifyConditionAmountUnit", &NotifyConditionAmountUnit, 1, 3),
      Int(N, "NotifyTimeMin", &NotifyTimeMin, 1),
      Enum(N, "NotifyTimeUnit", &NotifyTimeUnit, 1, 2),
      Enum(N, "NotifyHours", &NotifyHours, 0, 2),
      Bit(N, "EnableMsgAndSound", &NotifyActions, naMsgAndSound),
      Bit(N, "EnableExecProg", &NotifyActions, naExecProg),
      Bit(N, "EnableDropDialup", &NotifyActions, naDropDialup),
      Bit(N, "Shutdown", &NotifyActions, naShutdown),
      Bit(N, "ShowGraph", &NotifyActions, naShowGraph),
      Bit(N, "SendMail", &NotifyActions, naSendMail),
      Text(N, "NotifySound", &NotifySound),
      Text(N, "ExecProg", &ExecProg),
      Enum(N, "ShutdownType", &ShutdownType, 0, 3),
      Enum(G, "GraphInfoMode", &GraphInfoMode, 0, 3),
      Bool(G, "GraphSummaryEnabled", &GraphSummaryEnabled, false),
      Bool(G, "MonochromeGraphLabels", &MonochromeGraphLabels, false),
      Bool(G, "FadeClickThroughGraph", &FadeClickThroughGraph, true),
      Bool(G, "FramelessWindowGraph", &FramelessWindowGraph, false),
      Bool(G, "OverlayDeskBandNumbers", &OverlayDeskBandNumbers, true),
      Bool(G, "FramelessTrayGraph", &FramelessTrayGraph, false),
      Enum(G, "LineType", &LineType, 0, 2),
      Int(G, "LineStep", &LineStep, 3, 1, 100),
      Int(G, "ClickThruShortCut", &ClickThruShortCut, 0),
      Int(G, "GraphShortCut", &GraphShortCut, 0),
      Int(G, "UsageShortCut", &UsageShortCut, 0),
      Bool(G, "EnableClickThrough", &EnableClickThrough, false),
      Int(G, "MinuteTicksPeriod", &MinuteTicksPeriod, 60, 1, 86400),
      Bool(G, "EnableMinuteTicks", &EnableMinuteTicks, false),
      Bool(G, "EnableGridAndAxes", &EnableGridAndAxes, true),
      Bool(G, "LogScale", &LogScale, false),
      Bool(G, "StayOnTop", &StayOnTop, true),
      Bool(G, "ShowInTray", &ShowInTray, false),
      Bool(G, "Sticky", &Sticky, true),
      Bool(G, "EnableCaption", &EnableCaption, true),
      Int(G, "FontSize", &FontSize, 8, 1, 200),
      Int(G, "Width", &GraphBounds.Width, 290, 1, 32767),
      Int(G, "Height", &GraphBounds.Height, 114, 1, 32767),
      WithDefault(Int(G, "Left", &GraphBounds.Left, 0), GraphLeftDefault),
      WithDefault(Int(G, "Top", &GraphBounds.Top, 0), GraphTopDefault),
      Handler(G, "GraphPosition", kfLoadOnly),
      Bool(G, "FixedScale", &FixedScale, false),
      Int(G, "FixedScaleValue", &FixedScaleValue, 0, 0, I32Max),
      Enum(G, "FixedScaleUnit", &FixedScaleUnit, 0, 5),
      Bool(G, "EnableSmooth", &EnableSmooth, true),
      Bool(G, "AnimatedBars", &AnimatedBars, false),
      Enum(G, "GraphIconType", &GraphIconType, 1, 2),
      Bool(G, "EnableBackImage", &EnableBackImage, false),
      Text(G, "BackImageFile", &BackImageFile),
      Bool(G, "LeftToRight", &LeftToRight, false),
      Int(G, "ColorBack", &ColorBack, 14474460),
      Int(G, "ColorDataIn", &ColorDataIn, 3107669),
      Int(G, "ColorDataOut", &ColorDataOut, 139),
      Int(G, "ColorDataBoth", &ColorDataBoth, 36095),
      Int(G, "ColorDataText", &ColorDataText, 0),
      Int(G, "ColorDataFrame", &ColorDataFrame, 12632256),
      Int(G, "TransparentValue", &TransparentValue, 50, 0, 100),
      Bool(G, "EnableTransparent", &EnableTransparent, false),
      Text("TraceRoute", "HostName", &TraceRouteHostName),
      Bool("TraceRoute", "EnableResolving", &TraceRouteEnableResolving, true),
      Int("TraceRoute", "TimeOut", &TraceRouteTimeOut, 1000, 1),
      Text("Ping", "HostName", &PingHostName),
      Int("Ping", "EchoPackets", &PingEchoPackets, 3, 1),
      Int("Ping", "TimeOut", &PingTimeOut, 1000, 1),
      WithDefault(Int("Totals", "CustomDateFrom", &CustomDateFrom, 0, -693593, 2958465), CustomFromDefault),
      WithDefault(Int("Totals", "CustomDateTo", &CustomDateTo, 0, -693593, 2958465), CustomToDefault),
      Handler("Totals", "CustomDateRange", kfLoadOnly),
      Text("Totals", "ReportSaveFolder", &ReportSaveFolder),
      Int("Totals", "ReportSaveFormat", &ReportSaveFormat, 0, 0, 2),
      Bool(M, "RouterSNMP", &RouterInfo.UseSNMP, true),
      IPv4(M, "RouterAddr", &RouterInfo.Address, 0),
      Text(M, "RouterIntf", &RouterInfo.Intf),
      Text(M, "PNPUDN", &RouterInfo.UDN),
      Enum(M, "NetworkPolicy", &NetworkPolicy, 0, 1),
      Handler("GWCache", "GWCache"),
      Text("AutoUpdate", "ServerURL", &UpdateServerURL, "http://www.trafnix.com"),
      Handler("AutoUpdate", "AutoUpdate"),
      Handler("AutoReports", "AutoReports"),
      Text("SpeedMeter", "ServiceHost", &SpeedTestServiceHost),
  };
  return T;
}

// Where the save order differs from the load order: the first key is written just before the second.
struct TSaveMove {
  const char* Section;
  const char* Key;
  const char* Before;
};
// Applied from top to bottom, which matters when two moves share a target: the address goes before
// DialRasEntry, then the timeout goes directly before DialRasEntry, giving address, timeout,
// DialRasEntry.
constexpr TSaveMove SaveMoves[] = {
    {"Main", "RasCheckPingAddress", "DialRasEntry"},
    {"Main", "RasCheckPingTimeout", "DialRasEntry"},
    {"Main", "UserLanguage", "MonitorRefreshDelay"},
    {"Graph", "FramelessTrayGraph", "FramelessWindowGraph"},
    {"Graph", "MinuteTicksPeriod", "EnableClickThrough"},
};

uint64_t WidthMask(const TSettingKey& K) {
  // The test for 64 is needed because shifting a 64-bit value by 64 is undefined in C++.
  return K.Width >= 64 ? ~0ull : (1ull << K.Width) - 1;
}

// The stored integer as the variable of the row holds it.
int64_t Truncated(const TSettingKey& K, int64_t V) {
  // Drops the high bits: 300 in an 8-bit row becomes 44, and -1 becomes 255.
  const uint64_t U = static_cast<uint64_t>(V) & WidthMask(K);
  // Sign extension: when the top bit of the width is set, the bits above it are filled with ones,
  // so a stored 4294967295 in a signed 32-bit row comes out as -1.
  if (K.Signed && K.Width < 64 && (U >> (K.Width - 1)) & 1) return static_cast<int64_t>(U | ~WidthMask(K));
  return static_cast<int64_t>(U);
}

// Var carries no type, so nothing checks the cast: T must be the type of the variable the row was
// built with. Rows of type ktHandler and ktUserLanguage have a null Var and must not get here.
template <class T>
T& As(const TSettingKey& K) {
  return *static_cast<T*>(K.Var);
}

// Preserves every key of a section whose object is not built yet: they are read at load and
// written back at save, except the keys that rows of the table own.
struct TPreservedSection {
  std::string Section;
  std::vector<std::pair<std::string, std::string>> Values;

  // FindSettingKey filters out keys that have rows of their own; keeping them too could let Save
  // write the old loaded text over a value changed since. In Quota, EnableQuotaOveruseMessage is
  // left out this way. Clearing first makes a repeated load replace the earlier values.
  void Load(TCustomIniFile& Store) {
    Values.clear();
    TStrings Keys;
    Store.ReadSection(Section, Keys);
    for (const auto& K : Keys)
      if (!FindSettingKey(Section, K)) Values.emplace_back(K, Store.ReadString(Section, K, ""));
  }
  void Save(TCustomIniFile& Store) {
    for (const auto& [K, V] : Values) Store.WriteString(Section, K, V);
  }
};

TSectionHandler Preserving(const std::string& Section) {
  // Shared ownership lets both functions work on the same object and keeps it alive as long as
  // either exists. A unique_ptr would not do, as std::function needs captures that can be copied.
  auto P = std::make_shared<TPreservedSection>();
  P->Section = Section;
  return {[P](TCustomIniFile& S) { P->Load(S); }, [P](TCustomIniFile& S) { P->Save(S); }};
}

// A static inside the function is built on first use, so it is ready even for a call made while
// globals are being set up. The map is keyed by the Key of a handler row, not by its section:
// QuotaObject preserves section Quota.
std::map<std::string, TSectionHandler>& Handlers() {
  static std::map<std::string, TSectionHandler> H = [] {
    std::map<std::string, TSectionHandler> R;
    for (const char* S : {"ConnMon", "IgnoreRange", "IgnoreRangeV6", "AutoUpdate"}) R[S] = Preserving(S);
    R["GWCache"] = {[](TCustomIniFile& S) { KnownNetworks.Load(S); },
                    [](TCustomIniFile& S) { KnownNetworks.Save(S); }};
    R["QuotaObject"] = Preserving("Quota");
    R["Columns"] = {LoadColumns, SaveColumns};
    R["SyncWith"] = {LoadSyncWith, SaveSyncWith};
    R["AutoReports"] = {LoadAutoReports, SaveAutoReports};
    // Works on GraphBounds after its rows have filled it. Calling the empty save function would
    // throw, so kfLoadOnly on the row has to keep it out of SaveOrder. CustomDateRange follows the
    // same pattern.
    R["GraphPosition"] = {[](TCustomIniFile&) { CheckGraphPosition(GraphBounds, ScreenInfo()); }, nullptr};
    R["CustomDateRange"] = {[](TCustomIniFile&) { ShiftCustomDateRange(CustomDateFrom, CustomDateTo, Now()); },
                            nullptr};
    return R;
  }();
  return H;
}

}  // namespace

const std::vector<TSettingKey>& SettingKeys() {
  // The table does not change once built, which is what lets SaveOrder and FindSettingKey hand out
  // pointers into it.
  static const std::vector<TSettingKey> T = BuildTable();
  return T;
}

std::vector<const TSettingKey*> SaveOrder() {
  std::vector<const TSettingKey*> R;
  for (const auto& K : SettingKeys())
    if (!(K.Flags & kfLoadOnly)) R.push_back(&K);
  for (const auto& Move : SaveMoves) {
    auto Is = [&](const char* Key) {
      // An exact comparison, unlike the one in FindSettingKey, so SaveMoves must spell names just
      // as the table does.
      return [=](const TSettingKey* K) { return std::strcmp(K->Section, Move.Section) == 0 && std::strcmp(K->Key, Key) == 0; };
    };
    auto From = std::find_if(R.begin(), R.end(), Is(Move.Key));
    TFX_ASSERT(From != R.end());
    const TSettingKey* Moved = *From;
    R.erase(From);
    // Searched only after the erase, since erasing shifts the elements behind and invalidates
    // iterators to them.
    auto To = std::find_if(R.begin(), R.end(), Is(Move.Before));
    TFX_ASSERT(To != R.end());
    R.insert(To, Moved);
  }
  return R;
}

// Handler rows are skipped because their Key names a routine, not a stored key. Null means that no
// row owns the key, which TPreservedSection::Load takes as a key to preserve.
const TSettingKey* FindSettingKey(const std::string& Section, const std::string& Key) {
  for (const auto& K : SettingKeys())
    if (K.Type != ktHandler && SameTextAscii(K.Section, Section) && SameTextAscii(K.Key, Key)) return &K;
  return nullptr;
}

// Gives the default in the form GetVariable would return it, so the two can be compared with ==.
// For a row with a DefaultFn the answer depends on the moment of the call.
TSettingValue DefaultValue(const TSettingKey& K) {
  TSettingValue V;
  switch (K.Type) {
    case ktBool:
    case ktInt:
    case ktIPv4:
    case ktBit:
      V.I = K.DefaultFn ? K.DefaultFn() : K.Default;
      if (K.Type == ktInt) V.I = Truncated(K, V.I);
      if (K.Type == ktIPv4) V.I = static_cast<uint32_t>(V.I);
      break;
    case ktDouble:
      V.D = K.DefaultFloat;
      break;
    case ktText:
    case ktProtected:
      V.S = K.DefaultText;
      break;
    case ktCommaText:
    case ktUserLanguage:
    case ktHandler:
      break;
  }
  return V;
}

// Strings and lists are copied while the lock is held, so the caller gets a value of its own. The
// lock is a plain std::mutex, so the caller must not hold SettingsLock already.
TSettingValue GetVariable(const TSettingKey& K) {
  TSettingValue V;
  std::lock_guard<std::mutex> G(SettingsLock);
  switch (K.Type) {
    case ktBool: V.I = As<bool>(K); break;
    case ktInt:
      switch (K.Width) {
        case 8: V.I = As<uint8_t>(K); break;
        case 16: V.I = As<uint16_t>(K); break;
        default: V.I = K.Signed ? int64_t(As<int32_t>(K)) : int64_t(As<uint32_t>(K)); break;
      }
      break;
    case ktIPv4: V.I = As<uint32_t>(K); break;
    case ktBit: V.I = (As<uint8_t>(K) & K.Width) != 0; break;
    case ktDouble: V.D = As<double>(K); break;
    case ktText:
    case ktProtected: V.S = As<std::string>(K); break;
    case ktCommaText: V.L = As<std::vector<std::string>>(K); break;
    case ktUserLanguage:
    case ktHandler: break;
  }
  return V;
}

// Makes no range check; a value from outside has to pass IsValidValue first, as it does in
// ReadSettingValue. Rows without a variable are ignored.
void SetVariable(const TSettingKey& K, const TSettingValue& V) {
  std::lock_guard<std::mutex> G(SettingsLock);
  switch (K.Type) {
    case ktBool: As<bool>(K) = V.I != 0; break;
    case ktInt:
      switch (K.Width) {
        case 8: As<uint8_t>(K) = static_cast<uint8_t>(V.I); break;
        case 16: As<uint16_t>(K) = static_cast<uint16_t>(V.I); break;
        default:
          if (K.Signed) As<int32_t>(K) = static_cast<int32_t>(V.I);
          else As<uint32_t>(K) = static_cast<uint32_t>(V.I);
          break;
      }
      break;
    case ktIPv4: As<uint32_t>(K) = static_cast<uint32_t>(V.I); break;
    case ktBit:
      // Changes one bit and keeps its neighbours, which belong to other rows: clearing mask 4 in 7
      // is 7 & 0xFB = 3. Holding the lock across the read and the write keeps two such calls from
      // undoing each other.
      if (V.I) As<uint8_t>(K) |= K.Width;
      else As<uint8_t>(K) &= static_cast<uint8_t>(~K.Width);
      break;
    case ktDouble: As<double>(K) = V.D; break;
    case ktText:
    case ktProtected: As<std::string>(K) = V.S; break;
    case ktCommaText: As<std::vector<std::string>>(K) = V.L; break;
    case ktUserLanguage:
    case ktHandler: break;
  }
}

bool IsValidValue(const TSettingKey& K, const TSettingValue& V) {
  switch (K.Type) {
    case ktInt: return V.I >= K.Min && V.I <= K.Max;
    case ktDouble: return std::isfinite(V.D) && V.D >= K.MinF && V.D <= K.MaxF;
    default: return true;
  }
}

TSettingValue ReadSettingValue(TCustomIniFile& Store, const TSettingKey& K) {
  const TSettingValue Def = DefaultValue(K);
  TSettingValue V = Def;
  switch (K.Type) {
    case ktBool:
    case ktBit:
      V.I = Store.ReadBool(K.Section, K.Key, Def.I != 0);
      break;
    case ktInt:
      // Truncation comes before the range check: for TrayIconMode, with range 0 to 8, a stored 257
      // becomes 1 and is accepted, while a stored 9 stays 9 and gives the default 0.
      V.I = Truncated(K, Store.ReadInteger(K.Section, K.Key, Def.I));
      break;
    case ktIPv4:
      V.I = static_cast<uint32_t>(Store.ReadInteger(K.Section, K.Key, Def.I));
      break;
    case ktDouble:
      V.D = Store.ReadFloat(K.Section, K.Key, Def.D);
      break;
    case ktText:
    case ktUserLanguage:
      V.S = Store.ReadString(K.Section, K.Key, Def.S);
      break;
    case ktProtected: {
      const std::string Stored = Store.ReadString(K.Section, K.Key, Def.S);
      // When UnprotectFromStore returns no value, the default stands in, so stored text that
      // cannot be decoded does not reach the variable.
      V.S = UnprotectFromStore(Stored).value_or(Def.S);
      break;
    }
    case ktCommaText:
      V.L = CommaTextToList(Store.ReadString(K.Section, K.Key, ""));
      break;
    case ktHandler:
      break;
  }
  return IsValidValue(K, V) ? V : Def;
}

void WriteSettingValue(TCustomIniFile& Store, const TSettingKey& K, const TSettingValue& V) {
  switch (K.Type) {
    case ktBool:
    case ktBit:
      Store.WriteBool(K.Section, K.Key, V.I != 0);
      break;
    case ktInt:
      Store.WriteInteger(K.Section, K.Key, V.I);
      break;
    case ktIPv4:
      Store.WriteInteger(K.Section, K.Key, static_cast<int32_t>(static_cast<uint32_t>(V.I)));
      break;
    case ktDouble:
      Store.WriteFloat(K.Section, K.Key, V.D);
      break;
    case ktText:
    case ktUserLanguage:
      Store.WriteString(K.Section, K.Key, V.S);
      break;
    case ktProtected:
      Store.WriteString(K.Section, K.Key, ProtectForStore(V.S));
      break;
    case ktCommaText:
      Store.WriteString(K.Section, K.Key, ListToCommaText(V.L));
      break;
    case ktHandler:
      break;
  }
}

// A preserving pair that is replaced takes the keys it has loaded with it, so the new routine
// belongs in place before the load.
void SetSectionHandler(const std::string& Name, TSectionHandler Handler) { Handlers()[Name] = std::move(Handler); }

const TSectionHandler& SectionHandler(const std::string& Name) {
  auto It = Handlers().find(Name);
  TFX_ASSERT(It != Handlers().end());
  return It->second;
}

std::string ListToCommaText(const std::vector<std::string>& Items) {
  std::string R;
  for (size_t I = 0; I < Items.size(); ++I) {
    if (I) R += ',';
    const std::string& S = Items[I];
    // An empty item needs quotes, or a list of one empty item would look the same as an empty
    // list. The cast to unsigned char keeps bytes from 0x80 up, as in UTF-8 text, from counting as
    // control characters where char is signed.
    const bool Quote = S.empty() || std::any_of(S.begin(), S.end(), [](char C) {
      return static_cast<unsigned char>(C) <= ' ' || C == ',' || C == '"';
    });
    if (!Quote) {
      R += S;
      continue;
    }
    R += '"';
    for (char C : S) {
      if (C == '"') R += '"';
      R += C;
    }
    R += '"';
  }
  return R;
}

std::vector<std::string> CommaTextToList(const std::string& Text) {
  std::vector<std::string> R;
  auto IsSep = [](char C) { return static_cast<unsigned char>(C) <= ' ' || C == ','; };
  size_t I = 0;
  while (I < Text.size() && static_cast<unsigned char>(Text[I]) <= ' ') ++I;
  while (I < Text.size()) {
    std::string Item;
    if (Text[I] == '"') {
      ++I;
      // Only a quote at the start of an item opens a quoted part. Two quotes in a row stand for
      // one, a single one closes the item, and without a closing quote the item runs to the end of
      // the text.
      while (I < Text.size()) {
        if (Text[I] == '"') {
          if (I + 1 < Text.size() && Text[I + 1] == '"') {
            Item += '"';
            I += 2;
            continue;
          }
          ++I;
          break;
        }
        Item += Text[I++];
      }
    } else {
      while (I < Text.size() && !IsSep(Text[I])) Item += Text[I++];
    }
    R.push_back(std::move(Item));
    while (I < Text.size() && static_cast<unsigned char>(Text[I]) <= ' ') ++I;
    if (I < Text.size() && Text[I] == ',') {
      ++I;
      while (I < Text.size() && static_cast<unsigned char>(Text[I]) <= ' ') ++I;
      if (I == Text.size()) R.emplace_back();  // a trailing comma ends with an empty item
    }
  }
  return R;
}

void ResetSettingsToDefaults() {
  // Table order matters as it does in a load: TrayIconMode is back at 0 before HoverModeDefault
  // reads it, so the hover mode becomes 0 too. DefaultValue finishes before SetVariable takes the
  // lock. Lists and preserved sections behind handler rows are left as they are.
  for (const auto& K : SettingKeys())
    if (K.Type != ktHandler && K.Type != ktUserLanguage) SetVariable(K, DefaultValue(K));
}
