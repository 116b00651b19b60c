#pragma once
// Deleting the usage data of one user or of all users, with optional starting values.
#include <cstdint>
#include <string>

#include "engine/DiskDB.h"
#include "stats/UsageCommandHooks.h"

// The factor of the reset dialog's unit (0 KB, 1 MB, 2 GB) at the kilo base of VolumeMult; an
// unknown VolumeMult or unit fails an assertion.
uint64_t ResetUnitFactor(uint8_t VolumeMult, int UnitIndex);
// The edit's text as a whole number (0 when it is not one) times the unit's factor; a product past
// 64 bits gives UINT64_MAX.
uint64_t ResetStartValue(const std::string& Text, uint8_t VolumeMult, int UnitIndex);
// "Are you sure you want to reset all statistics for 'Name'?", translated, quotes in Name doubled.
std::string ResetWarningText(const std::string& Name);

struct TResetRequest {
  bool UserFilterOn = false;
  std::string UserName;     // the filter's name: a local user, or "computer\user" of a LAN peer
  std::string WindowsUser;  // owns the starting row when every user is reset
  int32_t Today = 0;        // the day of the starting row (by the adjusted clock)
  uint64_t Received = 0, Sent = 0;  // the starting row's bytes; none when both are 0
};

// In one transaction under the lock with the tick detached: deletes the user's rows (or every
// row), the application names no longer used and the whole dial-up log, drops the pending and
// session totals, and writes the starting row. A failure rolls everything back and passes on; a
// starting value above MaxUsageRowBytes is refused before anything changes.
void ResetUsage(TDiskDB& DB, const TResetRequest& Request, const TUsageCommandHooks& Hooks);
