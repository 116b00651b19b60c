#pragma once
// A dictionary that owns its values, with a re-entrant lock shared by every thread that touches it
// and a pass (PurgeAndSample, once a second on the GUI thread from the sampling timer) that drops
// entries idle for a minute and samples the rest. Every operation on the entries asserts that the calling thread holds the lock: an
// unlocked change from the capture thread would corrupt the table rather than fail.
#include <atomic>
#include <concepts>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "common/Barrier.h"
#include "common/Exceptions.h"
#include "engine/ConnectionStats.h"

// What the table's pass needs of a value.
template <class V>
concept CSampledEntry = requires(V& Value) {
  { Value.LastActivity() } -> std::convertible_to<uint32_t>;
  Value.Sample();
};

// Holds a table's lock for a scope.
template <class T>
class TTableLock {
public:
  explicit TTableLock(T& Table) : FTable(Table) { FTable.Lock(); }
  ~TTableLock() { RunGuarded([this] { FTable.Unlock(); }); }
  TTableLock(const TTableLock&) = delete;
  TTableLock& operator=(const TTableLock&) = delete;

private:
  T& FTable;
};

template <class K, CSampledEntry V>
class TLockableObjectDictionary {
public:
  static constexpr uint32_t MaxIdleTime = 60000;  // ms without traffic before an entry goes

  TLockableObjectDictionary() = default;
  // Never throws: a table still locked here is reported through the exception barrier.
  ~TLockableObjectDictionary() {
    if (!FDestroying) RunGuarded([this] { BeforeDestruction(); });
  }
  TLockableObjectDictionary(const TLockableObjectDictionary&) = delete;
  TLockableObjectDictionary& operator=(const TLockableObjectDictionary&) = delete;

  // Re-entrant on one thread; every Lock needs its Unlock, also when an exception passes.
  void Lock() {
    FCriticalSection.lock();
    if (FLockCount.load() == 0) FOwner.store(std::this_thread::get_id());
    ++FLockCount;
  }
  void Unlock() {
    CheckLocked();
    if (--FLockCount == 0) FOwner.store(std::thread::id());
    FCriticalSection.unlock();
  }
  int32_t LockCount() const { return FLockCount.load(); }

  int Count() const {
    CheckLocked();
    return static_cast<int>(FItems.size());
  }
  // The entry of Key, or nullptr. A missing key is no error: the caller makes the entry.
  V* Find(const K& Key) const {
    CheckLocked();
    const auto It = FItems.find(Key);
    return It == FItems.end() ? nullptr : It->second.get();
  }
  // Takes ownership; the key must be new.
  V& Add(const K& Key, std::unique_ptr<V> Value) {
    CheckChangeable();
    TFX_ASSERT(Value != nullptr);
    const auto [It, Added] = FItems.try_emplace(Key, std::move(Value));
    TFX_ASSERT(Added);
    return *It->second;
  }
  // The entry of Key, made when missing.
  V& FindOrAdd(const K& Key) {
    if (V* Found = Find(Key)) return *Found;
    return Add(Key, std::make_unique<V>());
  }
  // Frees the entry; false when there was none.
  bool Remove(const K& Key) {
    CheckChangeable();
    return FItems.erase(Key) != 0;
  }
  void Clear() {
    CheckChangeable();
    FItems.clear();
  }
  // Proc(const K&, V&) for every entry; it must not add or remove entries.
  template <class F>
  void ForEach(F&& Proc) {
    CheckLocked();
    ++FEnumerating;
    struct TDone {
      int& Count;
      ~TDone() { --Count; }
    } Done{FEnumerating};
    for (auto& [Key, Value] : FItems) Proc(Key, *Value);
  }

  // Removes every entry idle for MaxAge milliseconds or more.
  void Purge(uint32_t MaxAge) {
    CheckChangeable();
    const uint32_t Now = TickCount32();
    std::vector<K> Stale;
    for (const auto& [Key, Value] : FItems)
      if (static_cast<uint32_t>(Now - Value->LastActivity()) >= MaxAge) Stale.push_back(Key);
    for (const K& Key : Stale) FItems.erase(Key);
  }
  // The once-a-second pass.
  void PurgeAndSample() {
    TTableLock Guard(*this);
    if (FItems.empty()) return;
    Purge(MaxIdleTime);
    for (auto& [Key, Value] : FItems) Value->Sample();
  }

  // Fails the assertion, and changes nothing, while the table is locked.
  void BeforeDestruction() {
    TFX_ASSERT(FLockCount.load() == 0);
    FDestroying = true;
  }

private:
  void CheckLocked() const { TFX_ASSERT(FOwner.load() == std::this_thread::get_id()); }
  void CheckChangeable() const {
    CheckLocked();
    TFX_ASSERT(FEnumerating == 0);
  }

  std::unordered_map<K, std::unique_ptr<V>> FItems;
  std::recursive_mutex FCriticalSection;
  std::atomic<int32_t> FLockCount{0};
  std::atomic<std::thread::id> FOwner;  // the thread holding the lock, none when unlocked
  int FEnumerating = 0;
  bool FDestroying = false;
};
