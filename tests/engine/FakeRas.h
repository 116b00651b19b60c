#pragma once
// A scripted Remote Access Service: connections with counters the test moves, a phone book, and a
// record of every hang-up and dialog, answering the way the system does (a list longer than the room
// given fails with "buffer too small" and the room it needs). Nothing is ever really dialled.
#include <algorithm>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "common/Thread.h"
#include "engine/RasApi.h"

class TFakeRasNotification : public IRasNotification {
public:
  explicit TFakeRasNotification(TFakeRasNotification*& Slot) : FSlot(Slot) { FSlot = this; }
  ~TFakeRasNotification() override { FSlot = nullptr; }
  TRasWaitResult WaitFor(uint32_t Ms) override {
    return FEvent.WaitFor(Ms) == TEvent::wrSignaled ? rwSignaled : rwTimeout;
  }
  void Signal() override { FEvent.SetEvent(); }

private:
  TFakeRasNotification*& FSlot;  // the fake's pointer to the watch, cleared when the logger goes
  TEvent FEvent;
};

class TFakeRas : public IRasApi {
public:
  struct TConnection {
    uint64_t Handle = 0;
    std::string EntryName;
    TRasStatistics Stats;
    bool StatsFail = false;
    std::optional<std::string> Server = std::string("10.0.0.1");  // none: the projection fails
  };

  TFakeRas() {
    Bound = {true, true, true, true, true, true, true, true};
  }

  // --- the script
  TConnection& Connect(const std::string& Entry, uint32_t Received = 0, uint32_t Sent = 0, uint32_t DurationMs = 0) {
    std::lock_guard G(M);
    Connections.push_back({++FNextHandle, Entry, {Sent, Received, DurationMs}});
    Notify();
    return Connections.back();
  }
  void Drop(const std::string& Entry) {
    std::lock_guard G(M);
    std::erase_if(Connections, [&](const TConnection& C) { return C.EntryName == Entry; });
    Notify();
  }
  // Moves a connection's raw counters.
  void Count(const std::string& Entry, uint32_t Received, uint32_t Sent) {
    std::lock_guard G(M);
    for (auto& C : Connections)
      if (C.EntryName == Entry) {
        C.Stats.BytesReceived = Received;
        C.Stats.BytesSent = Sent;
      }
  }
  // Time passes: every connection has been up Milliseconds longer.
  void Elapse(uint32_t Milliseconds) {
    std::lock_guard G(M);
    for (auto& C : Connections) C.Stats.ConnectDurationMs += Milliseconds;
  }
  TConnection* Find(const std::string& Entry) {
    for (auto& C : Connections)
      if (C.EntryName == Entry) return &C;
    return nullptr;
  }
  std::vector<std::string> Log() const {
    std::lock_guard G(M);
    return FLog;
  }

  TRasBindings Bound;
  std::vector<TConnection> Connections;
  std::vector<std::string> Entries;
  uint32_t EnumFailure = 0;  // non-zero: every connection enumeration fails with it
  bool HangUpFails = false;
  bool RefuseWatch = false;
  // What the dial dialog does; true when it connected.
  std::function<bool(TFakeRas&, const std::string&)> OnDial;
  TFakeRasNotification* Notification = nullptr;  // the logger's, once it watches

  // --- IRasApi
  TRasBindings Bindings() const override { return Bound; }
  uint32_t EnumConnections(uint32_t Capacity, std::vector<TRasConnectionRow>& Rows, uint32_t& Needed) const override {
    std::lock_guard G(M);
    Rows.clear();
    if (EnumFailure) return EnumFailure;
    if (Connections.size() > Capacity) {
      Needed = static_cast<uint32_t>(Connections.size());
      return RasErrorBufferTooSmall;
    }
    for (const auto& C : Connections) Rows.push_back({C.Handle, C.EntryName});
    return 0;
  }
  bool GetStatistics(uint64_t Handle, TRasStatistics& S) const override {
    std::lock_guard G(M);
    for (const auto& C : Connections)
      if (C.Handle == Handle && !C.StatsFail) {
        S = C.Stats;
        return true;
      }
    return false;
  }
  bool GetServerAddress(uint64_t Handle, std::string& Address) const override {
    std::lock_guard G(M);
    for (const auto& C : Connections)
      if (C.Handle == Handle && C.Server) {
        Address = *C.Server;
        return true;
      }
    return false;
  }
  bool HangUp(uint64_t Handle) const override {
    std::lock_guard G(M);
    auto* Self = const_cast<TFakeRas*>(this);
    const auto It = std::find_if(Self->Connections.begin(), Self->Connections.end(),
                                 [&](const TConnection& C) { return C.Handle == Handle; });
    Self->FLog.push_back("hangup " + (It == Self->Connections.end() ? std::string("?") : It->EntryName));
    if (HangUpFails || It == Self->Connections.end()) return false;
    Self->Connections.erase(It);
    Self->Notify();
    return true;
  }
  std::unique_ptr<IRasNotification> WatchConnections() const override {
    if (RefuseWatch) throw EOSError(5, "Access is denied.");
    return std::make_unique<TFakeRasNotification>(const_cast<TFakeRas*>(this)->Notification);
  }
  uint32_t EnumEntries(uint32_t Capacity, std::vector<std::string>& Names, uint32_t& Needed) const override {
    Names.clear();
    if (Entries.size() > Capacity) {
      Needed = static_cast<uint32_t>(Entries.size());
      return RasErrorBufferTooSmall;
    }
    Names = Entries;
    return 0;
  }
  bool EntryDialog(const std::string& Entry) const override {
    const_cast<TFakeRas*>(this)->Record("entry dialog " + Entry);
    return true;
  }
  bool DialDialog(const std::string& Entry) const override {
    auto* Self = const_cast<TFakeRas*>(this);
    Self->Record("dial " + Entry);
    return OnDial && OnDial(*Self, Entry);
  }

private:
  void Record(const std::string& Line) {
    std::lock_guard G(M);
    FLog.push_back(Line);
  }
  void Notify() {
    if (Notification) Notification->Signal();
  }
  mutable std::recursive_mutex M;
  std::vector<std::string> FLog;
  uint64_t FNextHandle = 0x100;
};
