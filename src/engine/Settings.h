#pragma once
// The process-wide settings variables, one per key, holding their defaults from process start so
// that anything running before the settings load (the usage database) already sees them.
#include <cstdint>

extern int32_t MaxMeanSamples;  // the displayed rate is the mean of this many one-second deltas
extern uint8_t VolumeMult;      // kilo base of volumes: 0 is 1024, 1 is 1000

// unit formatting
extern uint8_t VolumeUnit;           // 0 automatic, 1 GB, 2 MB, 3 KB, 4 bytes, 5 TB
extern uint8_t RateUnit;             // 0 automatic, 1 kilo, 2 mega, 3 giga
extern bool UseThousandSeparator;
extern int32_t NumberOfDecimals;     // 0 chooses by the size of the value

// sampling tick
#include <string>
extern int32_t DialUpAutoConnectDelay;       // seconds after start-up before the automatic dial
extern bool HideNotificationAreaIcon;        // no tray icon
extern bool IgnoreLAN;                       // read no counters (only a stored value sets it)
extern std::string WriteGraphDataCSVFile;    // per-second sample log; empty = none
extern bool ShowInTray;                      // graph in the tray icon
extern uint8_t LineType;                     // 0 histogram, 1 polyline, 2 numeric
extern uint8_t GraphIconType;                // tray graph style: 0 histogram, 1 thick, 2 thin bars
extern bool EnableNotifications;
extern uint8_t NotifyHours;                  // 0 all hours, 1 on-peak only, 2 off-peak only
extern uint8_t TrayIconMode;                 // tray click command
extern uint8_t TrayIconHoverMode;            // tray hint content; 3 = none
extern bool GraphSummaryEnabled;             // usage summary on the graph
extern uint8_t GraphInfoMode;                // 0 daily, 1 weekly, 2 monthly, 3 session
extern double UsageAdjustment;               // factor applied to counted traffic for display
extern bool SwapInOut;                       // exchange received and sent for display
extern std::string InterfaceGuid;            // identifier of the monitored entry
extern bool DisplayOnStartup;                // the graph window was shown at the last exit
