#pragma once
// A capture library that a test scripts: its devices, whether they open, and the frames that the
// capture loop reads. The engine owns the library, so the test keeps the shared state.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/CaptureLibrary.h"

struct TFakePCapState {
  struct TFrame {
    std::vector<uint8_t> Bytes;
    uint32_t WireLength;
  };
  std::mutex Mutex;
  std::condition_variable Changed;
  bool Loadable = true, ListFails = false, FilterCompiles = true;
  bool LoopEnds = false;  // the next read with no frames fails, as when the device goes away
  std::vector<TPCapDevice> Devices;
  std::string OpenError;  // not empty: Open fails with this text
  std::vector<TFrame> Frames;
  // What the engine did.
  int ListCalls = 0, Breaks = 0, Closes = 0, OpenHandles = 0;
  std::atomic<int> Failures{0};  // reads that ended the loop
  std::vector<std::string> Opened;
  std::vector<std::string> Filters;
  int SnapLength = 0, ReadTimeout = -1;

  void Queue(std::vector<uint8_t> Bytes, uint32_t WireLength) {
    std::lock_guard<std::mutex> G(Mutex);
    Frames.push_back({std::move(Bytes), WireLength});
    Changed.notify_all();
  }
};

class TFakePCapLibrary : public IPCapLibrary {
public:
  explicit TFakePCapLibrary(std::shared_ptr<TFakePCapState> State) : S(std::move(State)) {}
  bool Load() override { return S->Loadable; }
  void Unload() override {}
  bool FindAllDevices(std::vector<TPCapDevice>& Devices) override {
    ++S->ListCalls;
    if (S->ListFails) return false;
    Devices = S->Devices;
    return true;
  }
  TPCapHandle* Open(const std::string& Name, int SnapLength, int, int ReadTimeout, std::string& Error) override {
    std::lock_guard<std::mutex> G(S->Mutex);
    if (!S->OpenError.empty()) {
      Error = S->OpenError;
      return nullptr;
    }
    S->Opened.push_back(Name);
    S->SnapLength = SnapLength;
    S->ReadTimeout = ReadTimeout;
    ++S->OpenHandles;
    FBroken = false;
    return reinterpret_cast<TPCapHandle*>(this);
  }
  bool SetFilter(TPCapHandle*, const std::string& Filter) override {
    S->Filters.push_back(Filter);
    return S->FilterCompiles;
  }
  int Dispatch(TPCapHandle*, IPacketSink& Sink) override {
    std::vector<TFakePCapState::TFrame> Read;
    {
      std::unique_lock<std::mutex> G(S->Mutex);
      S->Changed.wait_for(G, std::chrono::milliseconds(20), [&] { return FBroken || !S->Frames.empty(); });
      if (FBroken) return -2;
      if (S->Frames.empty()) {
        if (!S->LoopEnds) return 0;
        ++S->Failures;
        return -1;
      }
      Read.swap(S->Frames);
    }
    // The driver hands over no more than the snap length the capture was opened with.
    for (const auto& F : Read)
      Sink.HandlePacket(static_cast<uint32_t>(std::min<size_t>(F.Bytes.size(), static_cast<size_t>(S->SnapLength))),
                        F.WireLength, F.Bytes.data());
    return static_cast<int>(Read.size());
  }
  void BreakLoop(TPCapHandle*) override {
    std::lock_guard<std::mutex> G(S->Mutex);
    ++S->Breaks;
    FBroken = true;
    S->Changed.notify_all();
  }
  void Close(TPCapHandle*) override {
    std::lock_guard<std::mutex> G(S->Mutex);
    ++S->Closes;
    --S->OpenHandles;
  }

private:
  std::shared_ptr<TFakePCapState> S;
  bool FBroken = false;
};
