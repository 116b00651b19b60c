// Pending and session totals, their flush into the hourly rows, and the other writes.
#include <chrono>

#include "engine/DiskDB.h"
#include "engine/SharedRoutines.h"

// Gathers traffic in memory and writes it to the hourly usage rows. AddTraffic adds to the session
// totals and to pending entries keyed by hour index and user, with RowUser supplying the name.
// FlushUsage passes each entry to FlushData within one transaction and clears the entries after
// the commit. TryFlushUsage and FlushUsageInSteps wrap it for a file that another connection keeps
// busy. FlushData and WipeDay need a transaction that the caller has begun.
std::string TDiskDB::RowUser() const { return FRowUser.empty() ? GetCurrentUserName() : FRowUser; }

void TDiskDB::SetRowUser(std::string UserName) { FRowUser = std::move(UserName); }

// The caller must hold the lock. Session totals grow even when Pending is false; only the later
// write to the file depends on it.
void TDiskDB::AddTraffic(uint64_t In, uint64_t Out, uint32_t DialupSeconds, bool Pending) {
  CheckLocked();
  SessionIn += In;
  SessionOut += Out;
  SessionDialupSeconds += static_cast<int32_t>(DialupSeconds);
  if (!Pending || (In == 0 && Out == 0 && DialupSeconds == 0)) return;
  // Dated now, so bytes that wait past the end of their hour are still written into it.
  TPendingTotals& P = FPending[{HourIndexOf(GetAdjustedNow()), RowUser()}];
  P.In += In;
  P.Out += Out;
  P.DialupSeconds += DialupSeconds;
}

void TDiskDB::ClearPending() {
  CheckLocked();
  FPending.clear();
}

// Pending entries are left alone, so traffic counted before the reset is still written by the next
// flush.
void TDiskDB::ResetSession() {
  CheckLocked();
  SessionIn = SessionOut = 0;
  SessionDialupSeconds = 0;
  SessionStart = Now();
}

// Covers every pending hour and user, without the user filter or the usage adjustment that Sum
// applies.
uint64_t TDiskDB::PendingIn() const {
  uint64_t N = 0;
  for (const auto& [Key, P] : FPending) N += P.In;
  return N;
}

uint64_t TDiskDB::PendingOut() const {
  uint64_t N = 0;
  for (const auto& [Key, P] : FPending) N += P.Out;
  return N;
}

uint32_t TDiskDB::PendingDialupSeconds() const {
  uint32_t N = 0;
  for (const auto& [Key, P] : FPending) N += P.DialupSeconds;
  return N;
}

void TDiskDB::FlushUsage() {
  TSQLiteLock Guard(*this);
  if (FPending.empty()) return;
  BeginTrans();
  try {
    for (const auto& [Key, P] : FPending) {
      // The key counts hours, so subtracting the day's first hour leaves 0 to 23: index 1085 on
      // day 45 gives 1085 - 1080 = 5.
      const int32_t Day = DayOfHourIndex(Key.first);
      FlushData(Key.second, Day, Key.first - Day * 24, P.In, P.Out, P.DialupSeconds, true);
    }
    CommitTrans();
  } catch (...) {
    // FlushData may have thrown with its statement still open, so that is released before the
    // rollback.
    if (QueryOpen()) FreeQuery();
    RollbackTrans();
    throw;
  }
  // Clearing comes after the commit. A failed flush therefore keeps its totals for the next
  // attempt, and a successful one cannot add them twice.
  ClearPending();
}

// A negative Ms leaves the connection's wait untouched, both here and in the destructor.
TBusyWait::TBusyWait(TSQLiteDB& DB, int Ms) : FDB(DB), FSet(Ms >= 0) {
  if (FSet) FDB.SetBusyTimeout(Ms);
}

// Restores the fixed BusyTimeoutMs, not the value found before, so a nested instance would end the
// outer one's wait early. Exceptions are caught because one leaving a destructor ends the program.
TBusyWait::~TBusyWait() {
  try {
    if (FSet) FDB.SetBusyTimeout(TDiskDB::BusyTimeoutMs);
  } catch (const Exception&) {
    // nothing to report from here; the next statement's wait is the one set
  }
}

// False means that the file was busy and the totals are still pending; other errors are passed on.
// FlushUsage takes the lock again, so the lock must allow nesting on one thread. Wait is declared
// after Guard, so the timeout is restored while the lock is still held.
bool TDiskDB::TryFlushUsage(int BusyWaitMs) {
  TSQLiteLock Guard(*this);
  const TBusyWait Wait(*this, BusyWaitMs);
  try {
    FlushUsage();
  } catch (const ESQLiteException& E) {
    if (IsBusy(E)) return false;
    throw;
  }
  return true;
}

void TDiskDB::FlushUsageInSteps(int AttemptWaitMs, const std::function<void()>& Between, int TotalWaitMs) {
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TotalWaitMs);
  for (;;) {
    {
      // The lock lasts for one attempt and is released before Between runs, so other threads can
      // get at the database in the meantime.
      TSQLiteLock Guard(*this);
      // The deadline is tested before an attempt, so the call can run past it by one attempt and
      // one Between. With a TotalWaitMs of 0 the first attempt is already the last.
      if (std::chrono::steady_clock::now() >= Deadline) {
        // The last attempt raises busy as a plain flush would have.
        const TBusyWait Wait(*this, AttemptWaitMs);
        FlushUsage();
        return;
      }
      if (TryFlushUsage(AttemptWaitMs)) return;
    }
    if (Between) Between();
  }
}

// With Update the values are added to the existing row, and a row is inserted only if none
// matched. Without it, the values replace whatever the row held.
void TDiskDB::FlushData(const std::string& UserName, int32_t Day, int32_t Hour, uint64_t In, uint64_t Out,
                        uint32_t DialupSeconds, bool Update) {
  Assert(InTransaction(), "Main", 5563);  // FlushData is called outside of a transaction
  if (Update) {
    OpenQuery(
        "UPDATE usage SET DATA_IN = DATA_IN + ?, DATA_OUT = DATA_OUT + ?, DIALUP_DURATION = DIALUP_DURATION + ? "
        "WHERE USER_NAME = ? AND DAY = ? AND HOUR = ?");
    SetParamAsInt64(1, static_cast<int64_t>(In));
    SetParamAsInt64(2, static_cast<int64_t>(Out));
    SetParamAsInt64(3, DialupSeconds);
    SetParamAsString(4, UserName);
    SetParamAsInt(5, Day);
    SetParamAsInt(6, Hour);
    Exec();
    const bool Changed = RowsAffected() > 0;
    FreeQuery();
    if (Changed) return;
  }
  // A replaced row is deleted first. The recursive_triggers setting made at open lets the delete
  // trigger take its old values out of the summary tables.
  OpenQuery(
      "INSERT OR REPLACE INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) "
      "VALUES (?, ?, ?, ?, ?, ?)");
  SetParamAsString(1, UserName);
  SetParamAsInt(2, Day);
  SetParamAsInt(3, Hour);
  SetParamAsInt64(4, static_cast<int64_t>(In));
  SetParamAsInt64(5, static_cast<int64_t>(Out));
  SetParamAsInt64(6, DialupSeconds);
  Exec();
  FreeQuery();
}

// Removes the day's rows of all users but leaves peer_usage and the pending entries alone, so a
// pending entry for that day becomes a row again at the next flush.
void TDiskDB::WipeDay(int32_t Day) {
  Assert(InTransaction(), "Main", 6093);  // WipeDay is called outside of a transaction
  OpenQuery("DELETE FROM usage WHERE DAY = ?");
  SetParamAsInt(1, Day);
  Exec();
  FreeQuery();
}

// Touches only the dialup table; the hourly totals get their dial-up seconds through AddTraffic.
void TDiskDB::LogDialupSession(const TDialupSession& Session) {
  OpenQuery("INSERT INTO dialup (CONN_NAME, SINCE, DURATION, DATA_IN, DATA_OUT) VALUES (?, ?, ?, ?, ?)");
  SetParamAsString(1, Session.EntryName);
  SetParamAsString(2, DateTimeToText(Session.Since, true));
  SetParamAsInt64(3, Session.DurationSeconds);
  SetParamAsInt64(4, static_cast<int64_t>(Session.In));
  SetParamAsInt64(5, static_cast<int64_t>(Session.Out));
  Exec();
  FreeQuery();
}
