/*
 * Gives the settings for units, the sampling tick and the monitored interface their storage and
 * starting values.
 */
#include "engine/Settings.h"

// TSamplingTick reads this once, in its constructor, to size both averaging windows.
int32_t MaxMeanSamples = 5;
uint8_t VolumeMult = 0;

// unit formatting
uint8_t VolumeUnit = 0;
uint8_t RateUnit = 0;
bool UseThousandSeparator = true;
int32_t NumberOfDecimals = 0;

// sampling tick
int32_t DialUpAutoConnectDelay = 0;
bool HideNotificationAreaIcon = false;
bool IgnoreLAN = false;
std::string WriteGraphDataCSVFile;
bool ShowInTray = false;
uint8_t LineType = 0;
uint8_t GraphIconType = 1;
bool EnableNotifications = false;
uint8_t NotifyHours = 0;
uint8_t TrayIconMode = 0;
// Mode 0 maps to kind 0, which is not read from the database, so the hint is rebuilt on each tick
// that reaches UpdateTexts.
uint8_t TrayIconHoverMode = 0;
bool GraphSummaryEnabled = false;
uint8_t GraphInfoMode = 0;
double UsageAdjustment = 1.0;
bool SwapInOut = false;
std::string InterfaceGuid = "{4FC25329-DAFD-49A9-9B80-8F203252ADE0}";
bool DisplayOnStartup = false;
