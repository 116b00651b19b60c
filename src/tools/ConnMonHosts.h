#pragma once
// The connection monitor's host list: the hosts it pings, each with its last result and since when
// it has been reachable or unreachable, and the monitor's settings (section "ConnMon").
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "common/IPAddr.h"
#include "common/IniFile.h"
#include "common/WakeSwitch.h"
#include "tools/ConnMonNetwork.h"

enum TConnMonHostState : uint8_t {
  hstUnknown = 0,      // not evaluated yet
  hstReachable = 1,
  hstUnreachable = 2,
};

class TConnMonHostItem {
public:
  // Stamps LastChange with now; nothing is resolved or pinged until the next pass.
  explicit TConnMonHostItem(std::string HostName);

  // The name or address as entered.
  const std::string& HostName() const { return FHostName; }
  // Tells this item from every other one of the process, wherever the list moves it.
  uint64_t Id() const { return FId; }
  // The last address a resolution gave; all zero until one succeeds.
  TIPAddr Addr;
  // After an answer the round-trip time in milliseconds, after a failure the ICMP status.
  uint32_t LastResult = 0;
  uint8_t State = hstUnknown;
  // Local time of the creation, then of the last change of State.
  TDateTime LastChange = 0;

  // Takes one echo's outcome; LastChange moves only when State changes.
  void Evaluate(const TEchoReply& Reply);
  // Whole seconds since the last change, on the monotonic clock, so that a clock set back or a
  // daylight-saving change neither hides nor fakes an outage.
  uint64_t SecondsSinceChange() const;

private:
  void StampChange();
  std::string FHostName;
  uint64_t FId;
  uint64_t FChangeTick = 0;
};

class TConnMonHostList {
public:
  // Read by the monitor each second without the lock.
  std::atomic<uint32_t> TimeOut{60};  // seconds a state must last before the connection changes
  std::atomic<uint32_t> Retries{2};   // echo rounds per TimeOut
  // The monitor thread sleeps while it is off.
  TWakeSwitch Enabled;

  // Every reader and writer of the items holds the lock (re-entrant).
  void Lock();
  void Unlock();
  int32_t LockDepth() const { return FLockDepth.load(); }

  // One echo to every host together, then each host's evaluation; takes the lock itself, and never
  // holds it while the echoes wait. A host that never resolved is not echoed (some stacks answer the
  // all-zero address from the loopback one): it counts as an echo that could not be sent.
  void EchoRound();

  // The rest: the caller holds the lock.
  // Appends a host and returns its position.
  size_t AddHost(const std::string& HostName);
  void Delete(size_t Index);
  void Clear();
  size_t Count() const { return FItems.size(); }
  TConnMonHostItem& operator[](size_t Index);
  // The section "ConnMon"; both take the lock themselves. Loading replaces the list; a stored count
  // below 1 gives the default hosts. A TimeOut or Retries below 1 reads as its default.
  void Load(TCustomIniFile& Store);
  void Save(TCustomIniFile& Store);

private:
  std::recursive_mutex FLockObject;
  std::atomic<int32_t> FLockDepth{0};
  std::vector<TConnMonHostItem> FItems;
};

// Holds a list's lock for a scope.
class TConnMonLock {
public:
  explicit TConnMonLock(TConnMonHostList& List) : FList(List) { FList.Lock(); }
  ~TConnMonLock() { FList.Unlock(); }
  TConnMonLock(const TConnMonLock&) = delete;
  TConnMonLock& operator=(const TConnMonLock&) = delete;

private:
  TConnMonHostList& FList;
};

// The hosts a list without stored hosts starts with.
const std::vector<std::string>& DefaultConnMonHosts();

// Milliseconds each echo of a round waits for its answer.
inline constexpr uint32_t ConnMonEchoTimeOutMs = 1000;

// The one host list of the process.
extern TConnMonHostList ConnMonHosts;

// Makes the settings store load and save the section "ConnMon" through ConnMonHosts.
void RegisterConnMonSettings();
