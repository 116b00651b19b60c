/*
 * Runs the speed test engine on its own thread. Execute calls Body, which reads the configuration
 * once, picks a server and then sleeps on FMakeTest; each wake-up runs latency, upload and
 * download in that order and ends with OnFinish. During a transfer the HTTP client calls back into
 * SocketStatus, which fills the per-second buckets that give the maximum rates. Run and Abort talk
 * to the thread through two counters, an event and a cancel object. Events go through
 * FCalls.Synchronize, which shapes how the engine may be waited for and freed.
 */
#include "tools/SpeedTest.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "common/CallQueue.h"
#include "common/IcmpEcho.h"
#include "common/IniFile.h"
#include "common/Resolver.h"
#include "common/TextRules.h"
#include "common/Url.h"
#include "common/XmlReader.h"

namespace {

constexpr int EchoesPerAddress = 3;
// Counts list entries, not answers: an entry skipped for a missing address or name still uses up
// one of the three.
constexpr size_t ServersPinged = 3;
// The largest download file is far above the client's usual limit.
constexpr size_t MaxTransferSize = 256u << 20;

// Gives an empty text both for a missing attribute and for an empty one; HasAttribute tells the
// two apart.
std::string Attribute(const TXmlElement& E, const std::string& Name) {
  for (const auto& [K, V] : E.Attributes)
    if (K == Name) return V;
  return {};
}

bool HasAttribute(const TXmlElement& E, const std::string& Name) {
  return std::any_of(E.Attributes.begin(), E.Attributes.end(), [&](const auto& A) { return A.first == Name; });
}

}  // namespace

std::string SpeedTestConfigUrl(const std::string& ServiceHost) {
  const std::string Host(TrimBlanksAndControls(ServiceHost));
  return Host.empty() ? std::string() : "http://" + Host + "/api/android/config.php";
}

TSpeedTestNet SystemSpeedTestNet() {
  return {[](const std::string& Host, TIPAddrList& List) { return ResolveHostName(Host, atIPv4, List); },
          [](uint32_t Addr, uint32_t TimeoutMs, uint32_t& RTT) { return SendEchoV4(Addr, TimeoutMs, RTT); }};
}

int64_t TRateBuckets::MaxUpload() const {
  int64_t R = 0;
  for (const auto& [K, V] : FItems) R = std::max(R, V.Upload);
  return R;
}

// Example: connected at 0.5, 1000 bytes written by 0.6, answer at 2.5. The point at 0.6 lies above
// the line from (0.5, 0) to (2.5, 1000) and is dropped, so seconds 0, 1 and 2 get 250, 500 and 250
// bytes. Counting the write itself would have put all 1000 into second 0.
void TRateBuckets::AddReceivedUpload(const TUploadTrace& T) {
  if (T.Writes.empty()) return;
  // The received curve: from nothing at the start to everything at the answer, never above what
  // was written, and otherwise as straight as it can be (the lower convex hull of the points).
  std::vector<std::pair<double, double>> Hull{{T.Start, 0.0}};
  const auto Add = [&](double X, double Y) {
    // Keeps the points in time order even if one is stamped earlier than its predecessor; the
    // slope test and the search below rely on it.
    X = std::max(X, Hull.back().first);
    while (Hull.size() >= 2) {
      const auto& [X1, Y1] = Hull[Hull.size() - 2];
      const auto& [X2, Y2] = Hull.back();
      // The middle point is dropped when it lies on or above the line from the first to the new one.
      if ((X2 - X1) * (Y - Y1) - (Y2 - Y1) * (X - X1) > 0) break;
      Hull.pop_back();
    }
    Hull.emplace_back(X, Y);
  };
  for (const auto& [X, W] : T.Writes) Add(X, static_cast<double>(W));
  const double Total = static_cast<double>(T.Writes.back().second);
  Add(std::max(T.Answer, T.Writes.back().first), Total);
  const double End = Hull.back().first;
  const auto Received = [&](double X) {
    for (size_t I = 1; I < Hull.size(); ++I) {
      const auto& [X1, Y1] = Hull[I - 1];
      const auto& [X2, Y2] = Hull[I];
      // Two points at the same time form a vertical step; taking its upper end avoids a division
      // by zero.
      if (X <= X2) return X2 <= X1 ? Y2 : Y1 + (Y2 - Y1) * (X - X1) / (X2 - X1);
    }
    return Total;
  };
  int64_t Before = 0;  // rounded once, so that the seconds add up to the request
  for (double Second = std::floor(T.Start); Second < End; Second += 1) {
    // The last second is cut at End, where the curve equals Total, so no byte is left over.
    const int64_t Upto = std::llround(Received(std::min(Second + 1, End)));
    AddUpload(static_cast<uint32_t>(Second), Upto - Before);
    Before = Upto;
  }
}

int64_t TRateBuckets::MaxDownload() const {
  int64_t R = 0;
  for (const auto& [K, V] : FItems) R = std::max(R, V.Download);
  return R;
}

// EstimatedSpeed is cleared first, so each failing return leaves 0. Otherwise it is bytes over the
// whole request time, connecting included: 1048576 bytes in 500000 microseconds give 2097152.
bool TSpeedTest::THttpSendEx::HTTPMethod(const std::string& Method, const std::string& URL) {
  EstimatedSpeed = 0;
  const bool Post = SameTextAscii(Method, "POST");
  if (!Post && !SameTextAscii(Method, "GET")) return false;
  int64_t Size = Post ? static_cast<int64_t>(Body.size()) : 0;
  const auto Start = std::chrono::steady_clock::now();
  try {
    const THttpResponse R = Post ? Client.Post(URL, "application/octet-stream", Body) : Client.Get(URL);
    if (R.Status != 200) return false;
    if (!Post) Size = static_cast<int64_t>(R.Body.size());
  } catch (const EHttpError&) {
    return false;
  }
  // Microseconds, and at least one, so that a request quicker than a millisecond still gets a rate.
  const auto Us = std::max<int64_t>(
      1, std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - Start).count());
  EstimatedSpeed = std::llround(static_cast<double>(Size) * 1e6 / static_cast<double>(Us));
  return true;
}

TSpeedTest::TSpeedTest(std::string ConfigUrl, TSpeedTestNet Net) : TSpeedTest(std::move(ConfigUrl), std::move(Net), GuiCallQueue()) {}

TSpeedTest::TSpeedTest(std::string ConfigUrl, TSpeedTestNet Net, TCallQueue& Calls)
    : FConfigUrl(std::move(ConfigUrl)), FNet(std::move(Net)), FCalls(Calls) {}

TSpeedTest::~TSpeedTest() {
  // Terminate comes before the event, so that a thread woken from its wait in Body finds the flag
  // set and leaves.
  Terminate();
  FCancel.Cancel();
  FMakeTest.SetEvent();
  if (Started()) {
    // On the GUI thread a plain wait would deadlock with an engine blocked in Synchronize, so this
    // wait serves the queue meanwhile.
    if (FCalls.OnGuiThread())
      FCalls.WaitForThread(*this);
    else
      WaitFor();
  }
}

void TSpeedTest::Retire(std::unique_ptr<TSpeedTest> Engine) {
  if (!Engine) return;
  Engine->FSilent = true;
  Engine->Terminate();
  Engine->FCancel.Cancel();
  Engine->FMakeTest.SetEvent();
  {
    // FRetired and FEnded are exchanged under one lock. If the thread is still going, it sees
    // FRetired at its end and queues the delete; if it has ended, the engine is freed on return.
    // The inner block releases the lock before the mutex is destroyed with the engine.
    std::lock_guard G(Engine->FRetireLock);
    Engine->FRetired = true;
    if (Engine->Started() && !Engine->FEnded) {
      Engine.release();  // the thread's end frees it
      return;
    }
  }
  // The thread is done (or never ran): freed here.
}

void TSpeedTest::Run() {
  // Counted before the event is set, so the woken thread reads a number that includes this Run.
  ++FRunCount;
  FMakeTest.SetEvent();
}

void TSpeedTest::Abort() {
  // Stored before Cancel, because Body resets the cancel object and then looks at this number.
  // With three Runs so far, 3 is stored and test 3 stops; a later Run makes test 4, which is not
  // affected.
  FAbortRun = FRunCount.load();
  FCancel.Cancel();
}

std::string TSpeedTest::IPAddr() const {
  std::lock_guard G(FLock);
  return FIPAddr;
}
std::string TSpeedTest::ISPName() const {
  std::lock_guard G(FLock);
  return FISPName;
}
std::string TSpeedTest::City() const {
  std::lock_guard G(FLock);
  return FCity;
}
std::string TSpeedTest::Link() const {
  std::lock_guard G(FLock);
  return FLink;
}

void TSpeedTest::Notify(const TNotifyEvent& Event) {
  // FSilent is read inside the call, on the GUI thread where Retire sets it, so an event already
  // waiting when the engine is retired is dropped too.
  FCalls.Synchronize([&] {
    if (Event && !FSilent) Event(*this);
  });
}

double TSpeedTest::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - FStopwatch).count();
}

void TSpeedTest::Execute() {
  const auto Ended = [this] {
    std::lock_guard G(FRetireLock);
    FEnded = true;
    // The thread cannot free the object it is running in, so the delete is queued; the destructor
    // then waits for this thread to finish. Nothing here may touch the engine after Ended.
    if (FRetired) FCalls.Queue([this] { delete this; });
  };
  try {
    Body();
  } catch (...) {
    Ended();
    throw;
  }
  Ended();
}

void TSpeedTest::Body() {
  if (!GetConfig()) {
    if (!Terminated()) Notify(OnConfigFailed);
    return;
  }
  Notify(OnGetServers);
  for (;;) {
    FMakeTest.WaitFor(-1);
    if (Terminated()) break;
    FTestNumber = FRunCount.load();
    // Reset must come before the Stopping check. The other way round, an Abort between the two
    // would have its cancel wiped out and the request would run on.
    FCancel.Reset();
    if (Stopping()) FCancel.Cancel();  // an Abort that came in between
    try {
      // Buckets of an earlier test would otherwise count towards this test's maximum.
      FMaxRateCache.Clear();
      RunPhase(phLatency, OnPingComplete);
      RunPhase(phUpload, OnUploadComplete);
      RunPhase(phDownload, OnDownloadComplete);
    } catch (...) {
      // An unexpected failure still ends the test for the window, and then ends the engine.
      Notify(OnFinish);
      throw;
    }
    Notify(OnFinish);
  }
}

// Works on local texts and publishes them together under the lock at the end. Stopping() is of no
// use here: before the first test both of its counters are 0, which reads as stopped.
bool TSpeedTest::GetConfig() {
  std::string IP, ISP, City, Link;
  try {
    if (FConfigUrl.empty()) return false;
    THttpClient Client;
    Client.TimeoutMs = HttpTimeoutMs;
    Client.Cancel = &FCancel;
    const THttpResponse R = Client.Get(FConfigUrl);
    if (R.Status != 200) return false;
    const auto Root = ParseXmlDocument(R.Body);
    if (Root->Name != "settings") return false;
    if (const TXmlElement* C = Root->Child("client")) {
      IP = Attribute(*C, "ip");
      ISP = Attribute(*C, "isp");
    }
    const TXmlElement* Servers = Root->Child("servers");
    if (Servers && !Servers->Children.empty()) {
      // The nearest of the first few servers: the one with the quickest echo, the earlier on a tie.
      uint32_t Best = std::numeric_limits<uint32_t>::max();
      bool Answered = false;
      const size_t N = std::min(Servers->Children.size(), ServersPinged);
      for (size_t I = 0; I < N; ++I) {
        const TXmlElement& S = *Servers->Children[I];
        const std::string Url = Attribute(S, "url"), Name = Attribute(S, "name");
        if (Url.empty() || Name.empty()) continue;
        THttpUrl U;
        if (!ParseHttpUrl(Url, U)) return false;
        TIPAddrList Addresses;
        if (!FNet.ResolveV4(U.Host, Addresses)) continue;
        for (const TIPAddr& A : Addresses) {
          uint32_t RTT = 0;
          if (!FNet.Echo(A.V4Addr, EchoTimeoutMs, RTT)) continue;
          Answered = true;
          if (RTT < Best) {
            Best = RTT;
            Link = Url;
            City = Name;
          }
        }
      }
      // Where no echo is answered, the first listed server is taken unmeasured. If it has no
      // address either, Link stays empty and the configuration counts as failed.
      if (!Answered) {
        const TXmlElement& First = *Servers->Children.front();
        if (HasAttribute(First, "url")) Link = Attribute(First, "url");
        if (HasAttribute(First, "name")) City = Attribute(First, "name");
      }
    }
  } catch (const Exception&) {
    return false;
  }
  std::lock_guard G(FLock);
  FIPAddr = IP;
  FISPName = ISP;
  FCity = City;
  FLink = Link;
  return !FLink.empty();
}

// A phase without a handler is not run at all. Once a phase has begun, its event is raised even if
// an Abort cut it short, with -1 for both values if it did not succeed.
void TSpeedTest::RunPhase(TPhase Phase, const TCompleteEvent& Event) {
  if (Stopping() || !Event) return;
  const TPhaseResult R = Phase == phLatency ? LatencyPhase() : TransferPhase(Phase == phUpload);
  const int64_t Average = R.Success ? R.Average : -1, Maximum = R.Success ? R.Maximum : -1;
  FCalls.Synchronize([&] {
    if (!FSilent) Event(*this, Average, Maximum);
  });
}

TSpeedTest::TPhaseResult TSpeedTest::LatencyPhase() {
  TPhaseResult R;
  THttpUrl U;
  TIPAddrList Addresses;
  if (!ParseHttpUrl(Link(), U) || !FNet.ResolveV4(U.Host, Addresses)) return R;
  uint32_t Sum = 0, Count = 0;
  for (const TIPAddr& A : Addresses)
    for (int I = 0; I < EchoesPerAddress; ++I) {
      // After a stop the loops run out without further echoes, and the answers collected so far
      // still give a mean.
      if (Stopping()) continue;
      uint32_t RTT = 0;
      if (FNet.Echo(A.V4Addr, EchoTimeoutMs, RTT)) {
        Sum += RTT;
        ++Count;
      }
    }
  if (Count == 0) return R;
  R.Success = true;
  // Whole-number mean of the answered echoes: 20, 21 and 24 ms give 65 / 3 = 21. Lost echoes are
  // left out, not counted as zero.
  R.Average = R.Maximum = Sum / Count;
  return R;
}

// Steps grow in size, and each one overwrites the result of the step before, so the phase reports
// its last step, while the buckets collect over all steps of the test.
TSpeedTest::TPhaseResult TSpeedTest::TransferPhase(bool Upload) {
  TPhaseResult R;
  const std::string Base = Link();
  const size_t Steps = Upload ? UploadSizes.size() : DownloadFiles.size();
  std::mt19937_64 Random(std::random_device{}());
  std::uniform_real_distribution<double> Values(0.0, 1.0);
  for (size_t I = 0; I < Steps; ++I) {
    const auto Start = std::chrono::steady_clock::now();
    THttpSendEx Http;
    Http.Client.MaxResponseSize = MaxTransferSize;
    Http.Client.TimeoutMs = HttpTimeoutMs;
    Http.Client.Cancel = &FCancel;
    Http.Client.OnStatus = [this](THttpClient::THttpStatusReason Reason, size_t Bytes) {
      return SocketStatus(Reason, Bytes);
    };
    TUploadTrace Trace;
    // Points SocketStatus at this step's trace. It must be cleared before Trace goes out of scope
    // at the end of the step.
    FUploadTrace = Upload ? &Trace : nullptr;
    bool Ok;
    if (Upload) {
      // Random numbers, so that no compression on the way makes the link look faster.
      const size_t Count = static_cast<size_t>(UploadSizes[I] / 8 + 1);
      Http.Body.resize(Count * sizeof(double));
      for (size_t K = 0; K < Count; ++K) {
        const double D = Values(Random);
        std::memcpy(Http.Body.data() + K * sizeof(double), &D, sizeof D);
      }
      Ok = Http.HTTPMethod("POST", Base);
    } else {
      Ok = Http.HTTPMethod("GET", ResolveUrlReference(Base, DownloadFiles[I]));
    }
    FUploadTrace = nullptr;
    // Only a completed upload tells when its bytes reached the server.
    if (Upload && Ok) {
      // No read was reported, so the end of the request stands in for the time of the answer.
      if (Trace.Answer <= 0) Trace.Answer = Seconds();
      FMaxRateCache.AddReceivedUpload(Trace);
    }
    R.Success = Ok;
    if (Ok) {
      R.Average = Http.EstimatedSpeed;
      // A transfer shorter than a second never fills a bucket: 1000000 bytes in 0.4 s average
      // 2500000 per second, yet no bucket holds more than 1000000. Taking the larger keeps the
      // maximum from falling below the average.
      R.Maximum = std::max(Http.EstimatedSpeed, Upload ? FMaxRateCache.MaxUpload() : FMaxRateCache.MaxDownload());
    }
    const auto Ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start).count();
    if (Ms >= StepLimitMs || Stopping()) break;
  }
  return R;
}

// Called by the HTTP client during a transfer; the result tells it whether the test is still
// wanted. Uploads are only recorded here and reach the buckets after the request succeeded,
// whereas downloaded bytes are counted at once.
bool TSpeedTest::SocketStatus(THttpClient::THttpStatusReason Reason, size_t Bytes) {
  const double Now = Seconds();
  if (FUploadTrace) {
    TUploadTrace& T = *FUploadTrace;
    // The upload's curve starts at the connection, so time spent before it is not spread over.
    if (Reason == THttpClient::hsConnected) T.Start = Now;
    if (Reason == THttpClient::hsBytesWritten)
      T.Writes.emplace_back(Now, (T.Writes.empty() ? 0 : T.Writes.back().second) + static_cast<int64_t>(Bytes));
    // Only the first read marks the answer; later ones must not push it back.
    if (Reason == THttpClient::hsBytesRead && T.Answer <= 0) T.Answer = Now;
  }
  // Whole seconds since the engine started: each second of the test has a bucket of its own.
  if (Reason == THttpClient::hsBytesRead) FMaxRateCache.AddDownload(static_cast<uint32_t>(Now), static_cast<int64_t>(Bytes));
  return !Stopping();
}
