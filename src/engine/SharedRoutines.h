#pragma once
// Small routines that many windows and the engine share: the clock with the user's offset, the
// usage-adjustment scaling, the Windows user name, command lines, launch error texts, the manual's
// address and list-view column widths.
#include <cstdint>
#include <string>

#include "common/DateTime.h"
#include "common/SQLiteDB.h"
#include "engine/RasApi.h"

// The local time now plus TZOffSetMins minutes; the day and hour of every usage row come from it.
TDateTime GetAdjustedNow();
// The hour index (day * 24 + hour) of a moment.
int32_t HourIndexOf(TDateTime Moment);
// The day of an hour index (rounding down for days before 1899-12-30).
int32_t DayOfHourIndex(int32_t HourIndex);

// Display side of UsageAdjustment: each value times the factor (halves to even, saturated), then
// exchanged when SwapInOut is on and Swap is true.
void ApplyUsageAdjustment(uint64_t& In, uint64_t& Out, bool Swap);
// Storage side, the inverse: divided by the factor (0 for a zero factor), then the same exchange.
void RemoveUsageAdjustment(uint64_t& In, uint64_t& Out, bool Swap);
// The factor turns every count into 0 (it is 0 or negative).
bool UsageAdjustmentDiscards();

// The Windows user name of the process; "Error" until the system has answered once.
std::string GetCurrentUserName();

// Splits at the first space outside double quotes; quotes stay in both parts.
void SplitCommandLine(const std::string& CommandLine, std::string& Program, std::string& Params);

// The text of a shell-execute result of 32 or below.
std::string ShellExecuteErrorText(uint32_t Code);
// "Unable to launch %s: %s".
std::string LaunchErrorMessage(const std::string& FileName, uint32_t Code);
// A file name for the shell: an absolute path with blanks is enclosed in double quotes, so that it
// cannot be taken for a shorter program path followed by parameters.
std::string QuoteLaunchPath(const std::string& FileName);

// An address on the program's web site; Path starts with "/".
std::string MakerSiteURL(const std::string& Path);
// The address of the online manual in the named language, percent-encoded.
std::string OnlineManualURL(const std::string& LanguageName);
std::string PercentEncode(const std::string& Text);

// The date text of SQL statements: yyyy-mm-dd, with " hh:nn:ss" when WithTime; empty when the value
// is no date.
inline std::string FormatSQLDateTime(TDateTime Value, bool WithTime) { return DateTimeToText(Value, WithTime); }

// The width each of Count columns gets to fill a list view: 0 when there are no columns.
int FitColumnWidth(int ClientWidth, int ScrollBarWidth, int Count);
// The key of a list-view column's width in ColumnWidthIni.
std::string ColumnWidthKey(const std::string& ParentName, const std::string& ListViewName, int Column);

// True when at least one dial-up (RAS) connection is up.
bool IsDialupConnected(const IRasApi& Ras = SystemRasApi());
// Hangs up every active RAS connection of that phone-book entry (exact, case-sensitive), or every one
// when EntryName is empty.
void HangUpDialup(const std::string& EntryName, const IRasApi& Ras = SystemRasApi());
