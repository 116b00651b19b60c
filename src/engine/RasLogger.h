#pragma once
// The dial-up session logger: a thread that follows the active RAS connections, counts each
// session's bytes and seconds once a second, optionally pings the far end to find a hung link and
// redials it, and writes every ended session as a row of the usage database's `dialup` table.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/Thread.h"
#include "engine/DiskDB.h"
#include "engine/RasApi.h"

// One dial-up session; also the row of the statistics window's dial-up page.
class TRasItem {
public:
  TRasItem();  // ConnectTime is now

  std::string EntryName;
  uint64_t BytesIn = 0;
  uint64_t BytesOut = 0;
  uint64_t Handle = 0;
  int32_t Duration = 0;  // seconds connected
  TDateTime ConnectTime = 0;
  uint32_t LastSent = 0;      // raw counters at the last sample
  uint32_t LastReceived = 0;
  uint32_t LastDurationMs = 0;  // the connection's own time connected at the last sample
  uint64_t ConnectedMs = 0;     // Duration, to the millisecond
  int32_t PingFailures = 0;   // consecutive

  // Everything but PingFailures.
  void Assign(const TRasItem& Source);
  // Bytes, duration and connect time from the connection's counters, when they can be read.
  void InitFromStatistics(const IRasApi& Ras);
  bool GetStatistics(const IRasApi& Ras, TRasStatistics& Statistics) const;
  uint64_t GetTotalBytes() const { return BytesIn + BytesOut; }
  void AddBytesIn(uint32_t Delta) { BytesIn += Delta; }
  void AddBytesOut(uint32_t Delta) { BytesOut += Delta; }
  // Time connected, measured by the connection itself: a slow pass of the logger loses none.
  void AddDuration(uint32_t Milliseconds);
  // The row written when the session ends.
  TDialupSession AsSession() const;
};

class TRasItemList {
public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TRasItem& GetItem(int Index) { return FItems.at(static_cast<size_t>(Index)); }
  const TRasItem& GetItem(int Index) const { return FItems.at(static_cast<size_t>(Index)); }
  TRasItem& Add() { return FItems.emplace_back(); }
  void Delete(int Index) { FItems.erase(FItems.begin() + Index); }
  void Clear() { FItems.clear(); }
  // Exact, case-sensitive.
  bool ContainsEntry(const std::string& EntryName) const;
  // A session is one connection: two links of one entry, or a link that came back, are apart.
  bool ContainsHandle(uint64_t Handle) const;

private:
  std::vector<TRasItem> FItems;
};

class TRasLogger : public TThread {
public:
  using TNewConnectionEvent = std::function<void(TRasLogger& Sender)>;
  // What the logger does beyond RAS and the database, replaceable by tests.
  struct THooks {
    std::function<bool(uint32_t Addr, uint32_t TimeoutMs)> Echo;  // Addr in network order
    std::function<void(uint32_t Milliseconds)> Sleep;
    std::function<void(std::function<void()>)> Synchronize;        // runs on the GUI thread
  };

  // Not started. Asserts that the functions it needs are bound; raises EOSError when the system
  // refuses the connection notice. Items holds the connections up at this moment.
  explicit TRasLogger(TDiskDB& DB, const IRasApi& Ras = SystemRasApi(), THooks Hooks = {});
  ~TRasLogger() override;
  // Wakes and ends the thread, which writes the open sessions on its way out; again does nothing.
  void Stop();

  // Fills List with the active connections, each initialised from its counters; callable from any
  // thread. A failing enumeration leaves it empty and returns false.
  static bool GetConnections(TRasItemList& List, const IRasApi& Ras = SystemRasApi());

  // The sessions being logged; the logger thread's alone once it runs.
  TRasItemList Items;
  // Called on the GUI thread when a connection came up; may be empty. Set before Start.
  TNewConnectionEvent OnNewConnection;

  // One turn of the loop for what the wait gave; false leaves the loop.
  bool Step(TRasWaitResult Wait);
  void SyncConnections();
  void UpdateStatistics();
  void PingConnections();
  void RedialHungConnections();
  void FlushSessions();

protected:
  void Execute() override;

private:
  void WriteSession(const TRasItem& Item);
  TDiskDB& FDB;
  const IRasApi& FRas;
  THooks FHooks;
  std::unique_ptr<IRasNotification> FEvent;
  int32_t FPassCount = 0;  // one-second time-outs so far
  bool FSyncPending = false;  // the last enumeration failed: the next pass asks again
};

// Phone-book helpers for the settings window and the tray (GUI thread). Each returns false at once
// when the phone-book functions are not all bound.
// The default phone book's entry names in the system's order; true when there is at least one.
bool GetPhonebookEntries(std::vector<std::string>& Names, const IRasApi& Ras = SystemRasApi());
bool ShowEntryProperties(const std::string& EntryName, const IRasApi& Ras = SystemRasApi());
bool DialEntry(const std::string& EntryName, const IRasApi& Ras = SystemRasApi());
