#pragma once
// The process-wide settings variables, one per key, holding their defaults from process start so
// that anything running before the settings load (the usage database) already sees them. Keys,
// widths, defaults and valid ranges are in the one table of SettingsKeys.cpp; the variables here
// are its targets. Written on the GUI thread only; a worker thread copies a text or list value
// under SettingsLock (CopySetting), and the settings load assigns those under the same lock.
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/RouterInfo.h"

extern std::mutex SettingsLock;
template <class T>
T CopySetting(const T& Value) {
  std::lock_guard<std::mutex> G(SettingsLock);
  return Value;
}

// The graph window's saved bounds.
struct TGraphBounds {
  int32_t Left = 0, Top = 0, Width = 290, Height = 114;
};

// [Main]
extern std::string UserPass;  // the settings password in hash form; empty: none
extern bool DialRasEntry;
extern std::string DialRasName;
extern bool RedialIfHangs;
extern std::vector<std::string> DialLaunchApps;  // programs started after the start-up dial
extern int32_t DialUpAutoConnectDelay;
extern uint32_t RasCheckPingAddress;  // IPv4, network byte order; 0: the connection's server
extern int32_t RasCheckPingTimeout;
extern int32_t MonitorRefreshDelay;
extern bool IgnoreLAN;
extern std::string InterfaceGuid;
extern bool DisplayOnStartup;
extern bool EnableGridLines;
extern uint8_t TrayIconMode;
extern uint8_t TrayIconHoverMode;
extern uint8_t TrayIconDoubleClickMode;
extern bool ShowDialupSpeedInTooltip;
extern uint8_t Unit;  // rate unit: 0 bytes, 1 bits per second
extern bool EnableGradient;
extern int32_t GradientColor;
extern uint8_t VolumeUnit;
extern uint8_t VolumeMult;  // kilo base of volumes: 0 is 1024, 1 is 1000
extern uint8_t RateUnit;
extern bool SyncInstances;
extern uint32_t SyncBroadcastAddress;  // IPv4, network byte order
extern bool UsageHotkeyOpensQuota;
extern uint8_t SNMPVersion;
extern std::string RouterCommunity;
extern std::string RouterConnString;
extern bool UseThousandSeparator;
extern int32_t RouterPollInterval;
extern int32_t MaxMeanSamples;  // the displayed rate is the mean of this many one-second deltas
extern bool HideNotificationAreaIcon;
extern bool SwapInOut;
extern bool HideGraphOnFullScreen;
extern bool KeepTrackOfConnections;
extern bool ShowUnitOnGraph;
extern int32_t GraphLineWidth;
extern bool PhysicalAdaptersOnly;
extern bool ShowDialupFeatures;
extern bool ShowPeakHrFeatures;
extern bool ShowFileNamesForApps;
extern bool ShowGraphTimeStamp;
extern std::string WriteGraphDataCSVFile;
extern TRouterInfo RouterInfo;  // RouterSNMP, RouterAddr, RouterIntf, PNPUDN
extern uint8_t NetworkPolicy;

// [Netstat]
extern bool NetStatResolveHost;
extern bool NetStatOnlyEstablished;
extern bool NetStatAutoRefresh;

// [Quota], the keys outside the quota object
extern bool EnableQuotaOveruseMessage;
extern uint16_t QuotaOverusePercentage;
extern bool NotifySendEmail;
extern bool NotifyBlockInet;
extern std::string EmailServer;
extern std::string EmailRecipient;
extern std::string EmailUserName;
extern std::string EmailPassword;
extern uint8_t EmailConnection;

// [Usage]
extern bool LoggedUserUsageOnly;
extern uint8_t GeneralLeftPaneMode;
extern uint8_t GeneralRightPaneMode;
extern int32_t NumberOfDecimals;
extern double UsageAdjustment;
extern bool DescendingOrderInReports;
extern int32_t StackedChart;
extern bool EnableChart;
extern uint8_t HoursShown;
extern uint8_t WeekStartsOn;  // 1 Monday ... 7 Sunday; 0 until the settings load (the locale's day)
extern uint8_t MonthStartsOn;
extern bool ShowTotalOnTop;
extern int32_t HourlyReportOutputLimit;

// [Advanced]
extern int32_t PeakHourFrom;
extern int32_t PeakHourTo;
extern int32_t OnPeakColor;
extern int32_t OffPeakColor;
extern int32_t IgnoreColor;
extern int32_t TZOffSetMins;

// [Notifications]
extern bool EnableNotifications;
extern uint8_t NotifyCondition;
extern uint32_t NotifyConditionAmount;
extern uint8_t NotifyConditionAmountUnit;
extern uint32_t NotifyTimeMin;
extern uint8_t NotifyTimeUnit;
extern uint8_t NotifyHours;
// Bits of NotifyActions, one stored key each.
enum : uint8_t {
  naMsgAndSound = 1, naExecProg = 2, naDropDialup = 4, naShutdown = 8, naShowGraph = 16, naSendMail = 32
};
extern uint8_t NotifyActions;
extern std::string NotifySound;
extern std::string ExecProg;
extern uint8_t ShutdownType;

// [Graph]
extern uint8_t GraphInfoMode;
extern bool GraphSummaryEnabled;
extern bool MonochromeGraphLabels;
extern bool FadeClickThroughGraph;
extern bool FramelessWindowGraph;
extern bool OverlayDeskBandNumbers;
extern bool FramelessTrayGraph;
extern uint8_t LineType;
extern int32_t LineStep;
extern uint16_t ClickThruShortCut;
extern uint16_t GraphShortCut;
extern uint16_t UsageShortCut;
extern bool EnableClickThrough;
extern int32_t MinuteTicksPeriod;
extern bool EnableMinuteTicks;
extern bool EnableGridAndAxes;
extern bool LogScale;
extern bool StayOnTop;
extern bool ShowInTray;
extern bool Sticky;
extern bool EnableCaption;
extern int32_t FontSize;
extern TGraphBounds GraphBounds;  // Left, Top, Width, Height
extern bool FixedScale;
extern int32_t FixedScaleValue;
extern uint8_t FixedScaleUnit;
extern bool EnableSmooth;
extern bool AnimatedBars;
extern uint8_t GraphIconType;
extern bool EnableBackImage;
extern std::string BackImageFile;
extern bool LeftToRight;
extern int32_t ColorBack;
extern int32_t ColorDataIn;
extern int32_t ColorDataOut;
extern int32_t ColorDataBoth;
extern int32_t ColorDataText;
extern int32_t ColorDataFrame;
extern int32_t TransparentValue;
extern bool EnableTransparent;

// [TraceRoute] and [Ping]: both sections have HostName and TimeOut, so the variables carry the
// section's name.
extern std::string TraceRouteHostName;
extern bool TraceRouteEnableResolving;
extern uint16_t TraceRouteTimeOut;
extern std::string PingHostName;
extern uint16_t PingEchoPackets;
extern uint16_t PingTimeOut;

// [Totals]
extern int32_t CustomDateFrom;  // day numbers
extern int32_t CustomDateTo;
extern std::string ReportSaveFolder;
extern int32_t ReportSaveFormat;

// [SpeedMeter]: host (and optional ":port") of the speed-test service whose configuration the speed
// meter reads; empty until the user names one.
extern std::string SpeedTestServiceHost;
// [AutoUpdate] (the update check): the web server that holds the version file and the download page.
extern std::string UpdateServerURL;
