#pragma once
// The speed test: round-trip time to a test server of a speed-test service, then upload and download
// rates over HTTP. One engine thread per speed meter window: it reads the service's configuration
// document when started, then runs one test for each Run.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/HttpClient.h"
#include "common/IPAddr.h"
#include "common/Thread.h"

class TCallQueue;

// The configuration document's address for a service host ("name" or "name:port"); empty for none.
std::string SpeedTestConfigUrl(const std::string& ServiceHost);

// Name resolution and echo as the engine uses them; tests put their own in.
struct TSpeedTestNet {
  std::function<bool(const std::string& Host, TIPAddrList& List)> ResolveV4;
  // Addr in network order; true with RTT in milliseconds for an answer.
  std::function<bool(uint32_t Addr, uint32_t TimeoutMs, uint32_t& RTT)> Echo;
};
TSpeedTestNet SystemSpeedTestNet();

// One upload request as the client saw it, in seconds of the engine's stopwatch: when it
// connected, when each write returned with the running total written, and when the answer came.
struct TUploadTrace {
  double Start = 0;
  std::vector<std::pair<double, int64_t>> Writes;
  double Answer = 0;
};

// Bytes moved per second of the engine's stopwatch, for the maximum rates of a test.
class TRateBuckets {
public:
  struct TMaxRateItem {
    int64_t Upload = 0;
    int64_t Download = 0;
  };
  void Clear() { FItems.clear(); }
  void AddUpload(uint32_t Second, int64_t Bytes) { FItems[Second].Upload += Bytes; }
  void AddDownload(uint32_t Second, int64_t Bytes) { FItems[Second].Download += Bytes; }
  // A completed upload, spread over the seconds in which the server can have received it. A write
  // returns once the system holds the bytes, long before a slow link carried them: all that is
  // known is that the server never had more than was written, and had everything at the answer.
  // The seconds get the straightest curve between the two, so no second is credited with more
  // than the link must have carried.
  void AddReceivedUpload(const TUploadTrace& Trace);
  // The largest count of any one second; 0 when nothing was counted.
  int64_t MaxUpload() const;
  int64_t MaxDownload() const;

private:
  std::map<uint32_t, TMaxRateItem> FItems;
};

class TSpeedTest : public TThread {
public:
  using TNotifyEvent = std::function<void(TSpeedTest& Sender)>;
  // Latency: both values are the mean round-trip time in ms; transfers: bytes per second; -1 and -1
  // when the phase failed.
  using TCompleteEvent = std::function<void(TSpeedTest& Sender, int64_t AverageValue, int64_t MaximumValue)>;

  // One HTTP request of a transfer step, timed.
  class THttpSendEx {
  public:
    THttpClient Client;
    std::string Body;  // the request body of a POST
    int64_t EstimatedSpeed = 0;  // bytes per second of the last request; 0 after a failure
    // "GET" or "POST" (any letter case); true when the request came back with status 200.
    bool HTTPMethod(const std::string& Method, const std::string& URL);
  };

  // Events run on the GUI thread of Calls (the program's queue by default), the engine waiting.
  explicit TSpeedTest(std::string ConfigUrl, TSpeedTestNet Net = SystemSpeedTestNet());
  TSpeedTest(std::string ConfigUrl, TSpeedTestNet Net, TCallQueue& Calls);
  // Stops a running test and waits for the thread (serving its events when called on the GUI thread).
  ~TSpeedTest() override;
  // GUI thread: ends the engine without waiting for it. Its events are not raised any more, the
  // running request is cut off, and the engine frees itself on the GUI thread once its thread ended.
  static void Retire(std::unique_ptr<TSpeedTest> Engine);

  // Starts one test; a Run during a test starts another one after it.
  void Run();
  // The running test stops at its next check and ends with OnFinish.
  void Abort();

  // Valid from OnGetServers on.
  std::string IPAddr() const;
  std::string ISPName() const;
  std::string City() const;
  std::string Link() const;

  // Assigned before Start. OnConfigFailed: the configuration could not be read (the engine ends).
  TNotifyEvent OnGetServers, OnConfigFailed;
  TCompleteEvent OnPingComplete, OnUploadComplete, OnDownloadComplete;
  TNotifyEvent OnFinish;

  // What a test moves and how long it may grow; tests shrink them.
  std::vector<int64_t> UploadSizes{1 << 20, 2 << 20, 8 << 20, 16 << 20, 32 << 20};
  std::vector<std::string> DownloadFiles{"random750x750.jpg", "random1000x1000.jpg", "random2000x2000.jpg",
                                         "random3000x3000.jpg", "random4000x4000.jpg"};
  int64_t StepLimitMs = 10000;  // a step that takes this long is the phase's last
  uint32_t EchoTimeoutMs = 3000;
  // A test server that sends or takes nothing for this long has failed.
  int HttpTimeoutMs = 15000;

protected:
  void Execute() override;

private:
  enum TPhase { phLatency, phUpload, phDownload };
  struct TPhaseResult {
    bool Success = false;
    int64_t Average = -1, Maximum = -1;
  };
  bool GetConfig();
  bool Stopping() const { return FAbortRun.load() >= FTestNumber || Terminated(); }
  void RunPhase(TPhase Phase, const TCompleteEvent& Event);
  TPhaseResult LatencyPhase();
  TPhaseResult TransferPhase(bool Upload);
  bool SocketStatus(THttpClient::THttpStatusReason Reason, size_t Bytes);
  double Seconds() const;
  void Notify(const TNotifyEvent& Event);
  void Body();

  const std::string FConfigUrl;
  const TSpeedTestNet FNet;
  TCallQueue& FCalls;
  mutable std::mutex FLock;  // the four texts below
  std::string FIPAddr, FISPName, FCity, FLink;
  TEvent FMakeTest;
  // Tests are numbered by the Run that asked for them; an Abort stops every test asked for so far,
  // also one whose thread has not woken yet.
  std::atomic<uint64_t> FRunCount{0};
  std::atomic<uint64_t> FAbortRun{0};
  uint64_t FTestNumber = 0;  // engine thread only
  const std::chrono::steady_clock::time_point FStopwatch = std::chrono::steady_clock::now();
  TRateBuckets FMaxRateCache;  // engine thread only
  TUploadTrace* FUploadTrace = nullptr;  // of the upload request under way; engine thread only
  THttpCancel FCancel;  // cuts off the request under way on Abort and Retire
  // Retire and the thread's end meet here, so that exactly one of them frees the engine.
  std::mutex FRetireLock;
  bool FRetired = false, FEnded = false;
  bool FSilent = false;  // GUI thread: events are dropped once retired
};
