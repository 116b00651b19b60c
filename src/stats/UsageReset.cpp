#include "stats/UsageReset.h"

#include "common/Exceptions.h"
#include "common/IniFile.h"
#include "common/Language.h"
#include "common/TextRules.h"

// Unit 0 is already one kilo, so the loop adds a factor per further unit: base 1024 with unit 2
// gives 1073741824.
uint64_t ResetUnitFactor(uint8_t VolumeMult, int UnitIndex) {
  TFX_ASSERT(VolumeMult <= 1 && UnitIndex >= 0 && UnitIndex <= 2);
  const uint64_t Base = VolumeMult == 0 ? 1024 : 1000;
  uint64_t F = Base;
  for (int I = 0; I < UnitIndex; ++I) F *= Base;
  return F;
}

uint64_t ResetStartValue(const std::string& Text, uint8_t VolumeMult, int UnitIndex) {
  const uint64_t Factor = ResetUnitFactor(VolumeMult, UnitIndex);
  int64_t V = 0;
  if (!TryStrToInt64(Text, V) || V <= 0) return 0;
  const auto U = static_cast<uint64_t>(V);
  return U > UINT64_MAX / Factor ? UINT64_MAX : U * Factor;
}

std::string ResetWarningText(const std::string& Name) {
  return Translate("Are you sure you want to reset all statistics for") + " " + QuotedText(Name, '\'') + "?";
}

namespace {

// If Exec throws, the query stays open; ResetUsage's handler frees it.
void Run(TDiskDB& DB, const char* SQL, const std::string* Param) {
  DB.OpenQuery(SQL);
  if (Param) DB.SetParamAsString(1, *Param);
  DB.Exec();
  DB.FreeQuery();
}

}  // namespace

void ResetUsage(TDiskDB& DB, const TResetRequest& R, const TUsageCommandHooks& Hooks) {
  // A starting row is held to what an imported or a peer's row may hold, so no sum over it overflows.
  const auto Max = static_cast<uint64_t>(MaxUsageRowBytes);
  if (R.Received > Max || R.Sent > Max) throw Exception(Translate("Inconsistent data encountered"));
  TSamplingPause Pause(Hooks);
  TSQLiteLock Guard(DB);
  DB.BeginTrans();
  try {
    if (R.UserFilterOn) {
      Run(DB, "DELETE FROM usage WHERE USER_NAME = ?", &R.UserName);
      Run(DB, "DELETE FROM peer_usage WHERE COMP_NAME || '\\' || USER_NAME = ?", &R.UserName);
    } else {
      Run(DB, "DELETE FROM usage", nullptr);
      Run(DB, "DELETE FROM peer_usage", nullptr);
      Run(DB, "DELETE FROM appname", nullptr);
    }
    Run(DB, "DELETE FROM appname WHERE NOT EXISTS (SELECT * FROM appusage WHERE IMAGE_ID = appname.ID)", nullptr);
    Run(DB, "DELETE FROM dialup", nullptr);
    if (R.Received != 0 || R.Sent != 0)
      DB.FlushData(R.UserFilterOn ? R.UserName : R.WindowsUser, R.Today, 0, R.Received, R.Sent, 0, false);
    DB.CommitTrans();
  } catch (...) {
    if (DB.QueryOpen()) DB.FreeQuery();
    DB.RollbackTrans();
    throw;
  }
  // The unsaved counters and session totals go whoever was reset; only once the rows are gone, so
  // a failed reset loses nothing.
  DB.ClearPending();
  DB.ResetSession();
}
