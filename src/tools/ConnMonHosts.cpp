/*
 * Holds the monitored hosts behind a re-entrant lock and turns echo replies into their reachable
 * or unreachable state. EchoRound copies ids and addresses under the lock, waits without it, then
 * matches replies by id, because positions may have shifted meanwhile. Evaluate stamps the time
 * only when the state changes, and SecondsSinceChange measures from that stamp. Load and Save
 * carry the hosts and settings to and from the settings store.
 */
#include "tools/ConnMonHosts.h"

#include <atomic>
#include <cstdint>
#include <limits>

#include "common/IcmpEcho.h"
#include "engine/SettingsKeys.h"
#include "engine/SettingsLists.h"
#include "platform/Clock.h"

namespace {
const char Section[] = "ConnMon";

std::string HostKey(size_t I) { return "HostName-" + std::to_string(I); }

// A whole number of at least 1 that fits the stored 32-bit form; anything else is Default.
uint32_t ReadPositive(TCustomIniFile& Store, const char* Key, uint32_t Default) {
  const int64_t V = Store.ReadInteger(Section, Key, Default);
  // The range is checked before the cast, which would turn -1 into 4294967295.
  return V >= 1 && V <= std::numeric_limits<int32_t>::max() ? static_cast<uint32_t>(V) : Default;
}
}  // namespace

TConnMonHostItem::TConnMonHostItem(std::string HostName) : FHostName(std::move(HostName)) {
  static std::atomic<uint64_t> LastId{0};
  // Ids start at 1 and aren't reused after a deletion, so a late reply can't reach a host added
  // since. The counter is atomic because items may be made on different threads.
  FId = ++LastId;
  StampChange();
}

void TConnMonHostItem::StampChange() {
  LastChange = Now();
  FChangeTick = Clock().TickCount();
}

void TConnMonHostItem::Evaluate(const TEchoReply& Reply) {
  const uint8_t NewState = Reply.Status != 0 ? hstUnreachable : hstReachable;
  LastResult = Reply.Status != 0 ? Reply.Status : Reply.RoundTripTime;
  // A new item is hstUnknown, which equals neither outcome, so its first reply always stamps a
  // change.
  if (NewState != State) {
    State = NewState;
    StampChange();
  }
}

uint64_t TConnMonHostItem::SecondsSinceChange() const { return (Clock().TickCount() - FChangeTick) / 1000; }

void TConnMonHostList::Lock() {
  FLockObject.lock();
  // The depth changes only while the mutex is held: raised after locking, lowered before
  // unlocking.
  ++FLockDepth;
}

void TConnMonHostList::Unlock() {
  --FLockDepth;
  FLockObject.unlock();
}

size_t TConnMonHostList::AddHost(const std::string& HostName) {
  FItems.emplace_back(HostName);
  return FItems.size() - 1;
}

void TConnMonHostList::Delete(size_t Index) {
  TFX_ASSERT(Index < FItems.size());
  // Later hosts move down one position, so indexes and references taken before are no longer
  // valid.
  FItems.erase(FItems.begin() + static_cast<std::ptrdiff_t>(Index));
}

void TConnMonHostList::Clear() { FItems.clear(); }

TConnMonHostItem& TConnMonHostList::operator[](size_t Index) {
  TFX_ASSERT(Index < FItems.size());
  return FItems[Index];
}

void TConnMonHostList::EchoRound() {
  // The echoes wait up to their time-out: they go out without the lock, which the window and the
  // settings save take. The addresses are taken under it, and each reply goes back under it.
  std::vector<uint64_t> Ids;
  std::vector<uint32_t> Addrs;
  {
    TConnMonLock L(*this);
    for (const auto& Item : FItems)
      if (!Item.Addr.IsEmpty()) Ids.push_back(Item.Id()), Addrs.push_back(Item.Addr.V4Addr);
  }
  const std::vector<TEchoReply> Replies = ConnMonNetwork().EchoAll(Addrs, ConnMonEchoTimeOutMs);
  TFX_ASSERT(Replies.size() == Addrs.size());
  TConnMonLock L(*this);
  for (auto& Item : FItems) {
    if (Item.Addr.IsEmpty()) {
      Item.Evaluate(TEchoReply{IcmpStatusNotSent, 0});
      continue;
    }
    // A host deleted meanwhile drops its reply; one added or resolved meanwhile waits for the next round.
    for (size_t I = 0; I < Ids.size(); ++I)
      if (Ids[I] == Item.Id() && Addrs[I] == Item.Addr.V4Addr) {
        Item.Evaluate(Replies[I]);
        break;
      }
  }
}

void TConnMonHostList::Load(TCustomIniFile& Store) {
  // Held for the whole load, so that no other thread that takes the lock sees the list emptied or
  // half filled.
  TConnMonLock L(*this);
  FItems.clear();
  const int64_t Count = ReadCount(Store, Section);
  if (Count < 1) {
    for (const auto& Host : DefaultConnMonHosts()) AddHost(Host);
  } else {
    // A missing name gives an empty host, which still takes its position; the monitor never
    // resolves it, so it counts as unreachable.
    for (int64_t I = 0; I < Count; ++I) AddHost(Store.ReadString(Section, HostKey(static_cast<size_t>(I)), ""));
  }
  TimeOut = ReadPositive(Store, "TimeOut", 60);
  Retries = ReadPositive(Store, "Retries", 2);
  // Comes last, as switching it on can wake the monitor, which should find hosts and times already
  // loaded.
  Enabled = Store.ReadBool(Section, "Enabled", false);
}

void TConnMonHostList::Save(TCustomIniFile& Store) {
  TConnMonLock L(*this);
  // Load reads only this many names, so entries left over from a longer list are ignored.
  Store.WriteInteger(Section, "Count", static_cast<int64_t>(FItems.size()));
  for (size_t I = 0; I < FItems.size(); ++I) Store.WriteString(Section, HostKey(I), FItems[I].HostName());
  Store.WriteInteger(Section, "TimeOut", TimeOut.load());
  Store.WriteInteger(Section, "Retries", Retries.load());
  Store.WriteBool(Section, "Enabled", Enabled.load());
}

const std::vector<std::string>& DefaultConnMonHosts() {
  static const std::vector<std::string> Hosts{"www.google.com", "www.microsoft.com", "www.wikipedia.org"};
  return Hosts;
}

void RegisterConnMonSettings() {
  SetSectionHandler(Section, {[](TCustomIniFile& S) { ConnMonHosts.Load(S); },
                              [](TCustomIniFile& S) { ConnMonHosts.Save(S); }});
}
