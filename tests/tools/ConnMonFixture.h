#pragma once
// The monitor's world for one test: a scripted network, a hand-set clock, an in-memory usage
// database and an empty host list with the default settings, all put back at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/IPAddr.h"
#include "engine/DiskDB.h"
#include "platform/FakeClock.h"
#include "tools/ConnMonHosts.h"
#include "tools/ConnMonNetwork.h"

// Names resolve from a table; every address answers as told, and silently times out otherwise.
class TScriptedNetwork : public IConnMonNetwork {
public:
  bool ResolveV4(const std::string& Host, uint32_t& Addr) override {
    if (DuringResolve) DuringResolve(Host);
    std::lock_guard<std::mutex> G(FMutex);
    Asked.push_back(Host);
    auto It = Names.find(Host);
    if (It == Names.end()) return false;
    Addr = It->second;
    return true;
  }
  std::vector<TEchoReply> EchoAll(const std::vector<uint32_t>& Addrs, uint32_t TimeOutMs) override {
    if (DuringEcho) DuringEcho();
    std::lock_guard<std::mutex> G(FMutex);
    Batches.push_back(Addrs);
    LastTimeOut = TimeOutMs;
    std::vector<TEchoReply> R;
    for (uint32_t A : Addrs) {
      auto It = Replies.find(A);
      R.push_back(It == Replies.end() ? TEchoReply{11010, 0} : It->second);
    }
    return R;
  }
  // A host named Name at Addr that answers after Rtt ms.
  void Host(const std::string& Name, const std::string& Addr, uint32_t Rtt = 5) {
    std::lock_guard<std::mutex> G(FMutex);
    Names[Name] = StrToIPv4(Addr);
    Replies[StrToIPv4(Addr)] = {0, Rtt};
  }
  void Answer(const std::string& Addr, TEchoReply Reply) {
    std::lock_guard<std::mutex> G(FMutex);
    Replies[StrToIPv4(Addr)] = Reply;
  }
  void Silence(const std::string& Addr) { Answer(Addr, {11010, 0}); }
  size_t BatchCount() {
    std::lock_guard<std::mutex> G(FMutex);
    return Batches.size();
  }
  size_t AskedCount() {
    std::lock_guard<std::mutex> G(FMutex);
    return Asked.size();
  }

  // Runs at the start of each lookup, as a slow name server would leave time.
  std::function<void(const std::string& Host)> DuringResolve;
  // Runs at the start of each echo round, as the echoes' time-out would leave time.
  std::function<void()> DuringEcho;
  std::map<std::string, uint32_t> Names;
  std::map<uint32_t, TEchoReply> Replies;
  std::vector<std::string> Asked;
  std::vector<std::vector<uint32_t>> Batches;
  uint32_t LastTimeOut = 0;

private:
  std::mutex FMutex;
};

// The monitor's globals as a fresh process has them.
inline void ResetConnMonHosts() {
  TConnMonLock L(ConnMonHosts);
  ConnMonHosts.Clear();
  ConnMonHosts.TimeOut = 60;
  ConnMonHosts.Retries = 2;
  ConnMonHosts.Enabled = false;
}

class TConnMonWorld : public ::testing::Test {
protected:
  TConnMonWorld() {
    SetClock(&Clock);
    SetConnMonNetwork(&Net);
    DiskDB = std::make_unique<TDiskDB>(":memory:");
    DiskDB->Open();
    ResetConnMonHosts();
  }
  ~TConnMonWorld() override {
    ResetConnMonHosts();
    DiskDB.reset();
    SetConnMonNetwork(nullptr);
    SetClock(nullptr);
  }

  // Lets Seconds go by on both the wall clock and the monotonic one.
  void Pass(int Seconds) {
    FElapsed += Seconds;
    Clock.Advance(static_cast<uint64_t>(Seconds) * 1000);
    Clock.Set(TLocalTime{2024, 6, 15, 12 + FElapsed / 3600, FElapsed / 60 % 60, FElapsed % 60, 0});
  }
  // The wall-clock text of now, as the database stores dates.
  std::string NowText() const {
    char T[32];
    std::snprintf(T, sizeof T, "2024-06-15 %02d:%02d:%02d", 12 + FElapsed / 3600, FElapsed / 60 % 60, FElapsed % 60);
    return T;
  }
  size_t AddHost(const std::string& Name) {
    TConnMonLock L(ConnMonHosts);
    return ConnMonHosts.AddHost(Name);
  }
  TConnMonHostItem Item(size_t I) {
    TConnMonLock L(ConnMonHosts);
    return ConnMonHosts[I];
  }
  // The rows of the table "event", oldest first, as "date type".
  std::vector<std::string> Events() {
    TSQLiteLock L(*DiskDB);
    std::vector<std::string> R;
    DiskDB->OpenQuery("SELECT EVENT_DATE, EVENT_TYPE FROM event ORDER BY rowid");
    while (DiskDB->Next()) R.push_back(DiskDB->GetFieldAsString(0) + " " + DiskDB->GetFieldAsString(1));
    DiskDB->FreeQuery();
    return R;
  }

  TFakeClock Clock{TLocalTime{2024, 6, 15, 12, 0, 0, 0}};
  TScriptedNetwork Net;

private:
  int FElapsed = 0;
};
