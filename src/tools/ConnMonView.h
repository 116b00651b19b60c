#pragma once
// What the connection monitor window shows: a host's row, the outage log of the usage database's
// table "event", and the host name as typed.
#include <string>
#include <vector>

#include "common/Conversion.h"
#include "common/DateTime.h"
#include "common/SQLiteDB.h"
#include "platform/Locale.h"
#include "tools/ConnMonHosts.h"

// A typed host without a leading "http://" (in any letter case); nothing else is changed.
std::string ConnMonHostFromInput(const std::string& Text);

// The status and duration columns of a host; the duration only while monitoring is on.
std::string ConnMonStatusText(const TConnMonHostItem& Host);
std::string ConnMonDurationText(const TConnMonHostItem& Host, bool MonitorEnabled, const TUnitFormat& Format);

// One log line: the event's short date and short time, then "Offline" for a went-offline event
// ("E") and "Online" for any other.
std::string ConnMonEventLine(TDateTime When, const std::string& EventType, const TLocaleFormats& Formats);
// Each under the database's lock. The log is newest first.
std::vector<std::string> LoadConnMonLog(TSQLiteDB& DB, const TLocaleFormats& Formats);
int CountConnMonLog(TSQLiteDB& DB);
void ClearConnMonLog(TSQLiteDB& DB);
