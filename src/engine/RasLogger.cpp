/*
 * Logs dial-up connections as sessions and redials those that hang. The logger thread waits on the
 * connection event: a signal makes SyncConnections compare Items with the system's list, while a
 * time-out updates the byte counts and, at intervals, pings the servers. A session is written to
 * the database when its connection has gone from the list or when the logger is stopped. Items is
 * the state that these steps share, and a sync may add or delete entries in it.
 */
#include "engine/RasLogger.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>

#include "common/CallQueue.h"
#include "common/Exceptions.h"
#include "common/IPAddr.h"
#include "common/IcmpEcho.h"
#include "engine/Settings.h"

namespace {

constexpr double SecondsPerDay = 86400.0;
// Four unanswered checks, 15 seconds apart, make a link hung.
constexpr int32_t HungAfterFailures = 3;
// Counted in timed-out waits of LoggerWaitMs, so 15 passes take about 15 seconds, plus the time
// the work in them needs.
constexpr int32_t PassesPerCheck = 15;
constexpr uint32_t RedialPauseMs = 5000;
constexpr uint32_t LoggerWaitMs = 1000;

// Fills only the hooks the caller left empty, so the logger can call each of them without a check.
TRasLogger::THooks WithDefaults(TRasLogger::THooks H) {
  if (!H.Echo) H.Echo = [](uint32_t Addr, uint32_t TimeoutMs) { return SendEchoV4(Addr, TimeoutMs); };
  if (!H.Sleep) H.Sleep = [](uint32_t Ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); };
  if (!H.Synchronize) H.Synchronize = [](std::function<void()> P) { ::Synchronize(std::move(P)); };
  return H;
}

}  // namespace

// --- TRasItem

TRasItem::TRasItem() : ConnectTime(Now()) {}

// PingFailures is not copied; the target keeps its own count.
void TRasItem::Assign(const TRasItem& Source) {
  EntryName = Source.EntryName;
  Handle = Source.Handle;
  BytesIn = Source.BytesIn;
  BytesOut = Source.BytesOut;
  ConnectTime = Source.ConnectTime;
  Duration = Source.Duration;
  LastSent = Source.LastSent;
  LastReceived = Source.LastReceived;
  LastDurationMs = Source.LastDurationMs;
  ConnectedMs = Source.ConnectedMs;
}

// Milliseconds are summed before the division so that fractions are not lost: two steps of 600 ms
// give 1 second, where rounding each would give 0. The result is capped at INT32_MAX.
void TRasItem::AddDuration(uint32_t Milliseconds) {
  ConnectedMs += Milliseconds;
  Duration = static_cast<int32_t>(std::min<uint64_t>(ConnectedMs / 1000, INT32_MAX));
}

bool TRasItem::GetStatistics(const IRasApi& Ras, TRasStatistics& Statistics) const {
  return Ras.Bindings().GetConnectionStatistics && Ras.GetStatistics(Handle, Statistics);
}

// What the connection has already transferred belongs to the session, and the start time is
// reckoned back: 90500 ms give a Duration of 90 and a ConnectTime 90 seconds ago. When the
// counters cannot be read the item stays as it was.
void TRasItem::InitFromStatistics(const IRasApi& Ras) {
  TRasStatistics S;
  if (!GetStatistics(Ras, S)) return;
  LastReceived = S.BytesReceived;
  BytesIn = S.BytesReceived;
  LastSent = S.BytesSent;
  BytesOut = S.BytesSent;
  LastDurationMs = S.ConnectDurationMs;
  // Cleared first because AddDuration adds to it.
  ConnectedMs = 0;
  AddDuration(S.ConnectDurationMs);
  ConnectTime = Now() - Duration / SecondsPerDay;
}

TDialupSession TRasItem::AsSession() const {
  TDialupSession S;
  S.EntryName = EntryName;
  S.Since = ConnectTime;
  // A negative value would turn into a huge unsigned one.
  S.DurationSeconds = static_cast<uint32_t>(Duration > 0 ? Duration : 0);
  S.In = BytesIn;
  S.Out = BytesOut;
  return S;
}

bool TRasItemList::ContainsEntry(const std::string& EntryName) const {
  for (const auto& I : FItems)
    if (I.EntryName == EntryName) return true;
  return false;
}

bool TRasItemList::ContainsHandle(uint64_t Handle) const {
  for (const auto& I : FItems)
    if (I.Handle == Handle) return true;
  return false;
}

// --- TRasLogger

TRasLogger::TRasLogger(TDiskDB& DB, const IRasApi& Ras, THooks Hooks)
    : FDB(DB), FRas(Ras), FHooks(WithDefaults(std::move(Hooks))) {
  const TRasBindings B = Ras.Bindings();
  TFX_ASSERT(B.ConnectionNotification);
  TFX_ASSERT(B.EnumConnections);
  TFX_ASSERT(B.GetConnectionStatistics);
  TFX_ASSERT(B.GetProjectionInfo);
  // Registered before the first listing, so a connection made in between still signals the event
  // and is found by the next sync.
  FEvent = Ras.WatchConnections();
  GetConnections(Items, Ras);
}

TRasLogger::~TRasLogger() { Stop(); }

void TRasLogger::Stop() {
  // Terminated first, so the woken loop leaves at once instead of taking the signal for a change.
  Terminate();
  if (FEvent) FEvent->Signal();
  // A logger blocked in OnNewConnection waits for the GUI thread: serve it while waiting there.
  if (GuiCallQueue().OnGuiThread()) GuiCallQueue().WaitForThread(*this);
  else WaitFor();
}

// False with an empty List means that the connections are unknown, not that there are none;
// SyncConnections relies on the difference.
bool TRasLogger::GetConnections(TRasItemList& List, const IRasApi& Ras) {
  List.Clear();
  if (!Ras.Bindings().EnumConnections) return false;
  std::vector<TRasConnectionRow> Rows;
  const bool Listed =
      EnumerateWithRoom(RasConnectionRoom, Rows, [&Ras](uint32_t Room, std::vector<TRasConnectionRow>& R, uint32_t& Needed) {
        return Ras.EnumConnections(Room, R, Needed);
      });
  for (const auto& Row : Rows) {
    TRasItem& Item = List.Add();
    Item.EntryName = Row.EntryName;
    Item.Handle = Row.Handle;
    Item.InitFromStatistics(Ras);
  }
  return Listed;
}

void TRasLogger::Execute() {
  while (!Terminated())
    if (!Step(FEvent->WaitFor(LoggerWaitMs))) break;
  // Sessions still open at Stop are written here, on the logger thread, before Stop's wait for the
  // thread ends.
  if (Terminated()) FlushSessions();
}

bool TRasLogger::Step(TRasWaitResult Wait) {
  switch (Wait) {
    case rwSignaled:
      if (Terminated()) return false;
      SyncConnections();
      return true;
    case rwTimeout:
      // A listing that failed is tried again at the next time-out, without waiting for another
      // signal.
      if (FSyncPending) SyncConnections();
      UpdateStatistics();
      // Pass 0 qualifies, so the first check comes with the first time-out. Signalled waits do not
      // advance the count.
      if (CopySetting(RedialIfHangs) && FPassCount % PassesPerCheck == 0) {
        PingConnections();
        RedialHungConnections();
      }
      ++FPassCount;
      return true;
    default:
      return false;
  }
}

void TRasLogger::WriteSession(const TRasItem& Item) { FDB.LogDialupSession(Item.AsSession()); }

// Connections are matched by handle, not by name: an entry that was hung up and dialled again
// under a new handle ends one session and begins another.
void TRasLogger::SyncConnections() {
  TRasItemList Active;
  // A failed enumeration says nothing about the connections: every session goes on.
  FSyncPending = !GetConnections(Active, FRas);
  if (FSyncPending) return;
  if (Active.Count() == 0) {
    FlushSessions();
    return;
  }
  for (int I = 0; I < Active.Count(); ++I) {
    const TRasItem& A = Active.GetItem(I);
    if (Items.ContainsHandle(A.Handle)) continue;
    // Counted from the connection's counters at this moment: its first delta is only what follows.
    Items.Add().Assign(A);
    if (OnNewConnection) {
      // A GUI queue closed at shutdown aborts the call; the sessions must still be written.
      try {
        FHooks.Synchronize([this] { OnNewConnection(*this); });
      } catch (const EAbort&) {
      }
    }
  }
  // Runs backwards so that Delete does not shift entries still to be visited. Each session is
  // written before its item goes.
  for (int I = Items.Count() - 1; I >= 0; --I) {
    if (Active.ContainsHandle(Items.GetItem(I).Handle)) continue;
    {
      TSQLiteLock L(FDB);
      WriteSession(Items.GetItem(I));
    }
    Items.Delete(I);
  }
}

// Adds the growth since the last reading: 1000 then 1500 adds 500, a fall to 200 adds nothing, and
// 300 after that adds 100. A failed read keeps the old baseline, so the next good one covers the
// gap.
void TRasLogger::UpdateStatistics() {
  for (int I = 0; I < Items.Count(); ++I) {
    TRasItem& Item = Items.GetItem(I);
    TRasStatistics S;
    if (!Item.GetStatistics(FRas, S)) continue;
    // A counter that went down was reset: nothing is added, and it is the new baseline.
    if (S.BytesReceived > Item.LastReceived) Item.AddBytesIn(S.BytesReceived - Item.LastReceived);
    Item.LastReceived = S.BytesReceived;
    if (S.BytesSent > Item.LastSent) Item.AddBytesOut(S.BytesSent - Item.LastSent);
    Item.LastSent = S.BytesSent;
    if (S.ConnectDurationMs > Item.LastDurationMs) Item.AddDuration(S.ConnectDurationMs - Item.LastDurationMs);
    Item.LastDurationMs = S.ConnectDurationMs;
  }
}

void TRasLogger::PingConnections() {
  const uint32_t Override = CopySetting(RasCheckPingAddress);
  const int32_t TimeoutSeconds = CopySetting(RasCheckPingTimeout);
  // A negative setting counts as 0 instead of becoming a huge unsigned time-out; 5 seconds give
  // 5000 ms.
  const uint32_t TimeoutMs = static_cast<uint32_t>(TimeoutSeconds > 0 ? TimeoutSeconds : 0) * 1000u;
  for (int I = 0; I < Items.Count() && !Terminated(); ++I) {
    TRasItem& Item = Items.GetItem(I);
    std::string Server;
    // No address read is no evidence of a hung link, so the failure count stays unchanged.
    if (!FRas.GetServerAddress(Item.Handle, Server)) continue;
    uint32_t Target = 0;
    if (Server.empty() || !TryStrToIPv4(Server, Target)) Target = StrToIPv4("127.0.0.1");
    if (Override != 0) Target = Override;
    // One answer clears the count, so only failures in a row can make a link hung.
    if (FHooks.Echo(Target, TimeoutMs)) Item.PingFailures = 0;
    else ++Item.PingFailures;
  }
}

void TRasLogger::RedialHungConnections() {
  // Count is read anew each round because the syncs in the body change Items.
  for (int I = 0; I < Items.Count() && !Terminated(); ++I) {
    const TRasItem& Item = Items.GetItem(I);
    if (Item.PingFailures <= HungAfterFailures) continue;
    if (!FRas.HangUp(Item.Handle)) continue;
    // Item refers into Items, so the name must be copied before SyncConnections deletes the entry;
    // DialEntry needs it afterwards.
    const std::string Entry = Item.EntryName;  // the item goes with the next sync
    FHooks.Sleep(RedialPauseMs);
    SyncConnections();
    if (DialEntry(Entry, FRas)) SyncConnections();
  }
}

// One lock covers the whole batch, and none is taken for an empty list. Clearing Items keeps a
// second call from writing the same sessions again.
void TRasLogger::FlushSessions() {
  if (Items.Count() == 0) return;
  TSQLiteLock L(FDB);
  for (int I = 0; I < Items.Count(); ++I) WriteSession(Items.GetItem(I));
  Items.Clear();
}

// --- phone book

bool GetPhonebookEntries(std::vector<std::string>& Names, const IRasApi& Ras) {
  Names.clear();
  if (!Ras.Bindings().Phonebook()) return false;
  // The result can be ignored: a failed enumeration leaves Names empty, so it returns false just
  // as an empty phone book does.
  EnumerateWithRoom(RasEntryRoom, Names, [&Ras](uint32_t Room, std::vector<std::string>& N, uint32_t& Needed) {
    return Ras.EnumEntries(Room, N, Needed);
  });
  return !Names.empty();
}

bool ShowEntryProperties(const std::string& EntryName, const IRasApi& Ras) {
  return Ras.Bindings().Phonebook() && Ras.EntryDialog(EntryName);
}

// False covers both a missing function, where no dialog is shown, and a dialog that made no
// connection.
bool DialEntry(const std::string& EntryName, const IRasApi& Ras) {
  return Ras.Bindings().Phonebook() && Ras.DialDialog(EntryName);
}
