/*
 * Sends ICMP echoes through the functions bound in IcmpApi and turns their replies into results.
 * For IPv4 a TIcmpSession keeps one handle for repeated echoes, and SendEchoV4Status opens a
 * session for a single one. SendEchoV6 opens its own handle per call. The echo paths throw nothing
 * to the caller: a missing function, a failed handle or an exception gives the "not sent" result
 * or false.
 */
#include "common/IcmpEcho.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "common/win32/IcmpApi.h"
#include "common/win32/Wide.h"

namespace {
constexpr DWORD ReplyBufferSize = 4096;

// Closes an ICMP handle on every way out.
class TIcmpHandle {
public:
  TIcmpHandle(HANDLE H, decltype(&::IcmpCloseHandle) Close) : FHandle(H), FClose(Close) {}
  ~TIcmpHandle() {
    if (Valid()) FClose(FHandle);
  }
  TIcmpHandle(const TIcmpHandle&) = delete;
  TIcmpHandle& operator=(const TIcmpHandle&) = delete;
  // Both values are tested, since a failed create gives INVALID_HANDLE_VALUE and null stands for
  // no handle.
  bool Valid() const { return FHandle != INVALID_HANDLE_VALUE && FHandle != nullptr; }
  HANDLE Get() const { return FHandle; }

private:
  HANDLE FHandle;
  decltype(&::IcmpCloseHandle) FClose;
};

// The reply the IPv6 echo writes (the headers here lack it): the source as a packed 26-byte
// address, then the status and the round-trip time.
struct TIcmp6EchoReply {
  uint8_t Source[26];
  uint8_t Padding[2];
  uint32_t Status;
  uint32_t RoundTripTime;
};
// The reply is read directly out of the system's buffer, so the offsets must match: 26 address
// bytes and 2 of padding put Status at 28 and the time at 32.
static_assert(offsetof(TIcmp6EchoReply, Status) == 28 && offsetof(TIcmp6EchoReply, RoundTripTime) == 32);

IP_OPTION_INFORMATION EchoOptions(uint8_t Ttl = DefaultEchoTTL) {
  IP_OPTION_INFORMATION Options{};
  Options.Ttl = Ttl;
  return Options;
}

bool IcmpV4Bound(const TIcmpApi& Api) { return Api.IcmpCreateFile && Api.IcmpSendEcho && Api.IcmpCloseHandle; }
}  // namespace

// A session without a handle is a valid object, and its Echo returns the default result.
TIcmpSession::TIcmpSession() {
  try {
    const TIcmpApi& Api = IcmpApi();
    if (!IcmpV4Bound(Api)) return;
    HANDLE H = Api.IcmpCreateFile();
    if (H != INVALID_HANDLE_VALUE && H != nullptr) FHandle = H;
  } catch (...) {
    FHandle = nullptr;
  }
}

TIcmpSession::~TIcmpSession() {
  // FHandle is set only after IcmpV4Bound has found the close function, so no further test is
  // needed.
  if (FHandle) IcmpApi().IcmpCloseHandle(FHandle);
}

TIcmpEchoResult TIcmpSession::Echo(uint32_t Addr, uint8_t Ttl, uint32_t Timeout) {
  TIcmpEchoResult Result;
  if (!FHandle) return Result;
  try {
    std::vector<uint64_t> Reply(ReplyBufferSize / sizeof(uint64_t));  // zeroed and aligned
    IP_OPTION_INFORMATION Options = EchoOptions(Ttl);
    const DWORD Count = IcmpApi().IcmpSendEcho(FHandle, Addr, const_cast<char*>(EchoRequestData.data()),
                                               EchoRequestData.size(), &Options, Reply.data(),
                                               ReplyBufferSize, Timeout);
    if (Count == 0) {
      // Without a reply the status is the thread's last error; any other error means no echo left.
      const DWORD Error = GetLastError();
      // Codes in the IP status range are kept, such as 11010 for a timed-out request. An ordinary
      // system error such as 5, access denied, becomes IcmpStatusNotSent.
      Result.Status = Error > IP_STATUS_BASE && Error <= IP_GENERAL_FAILURE ? Error : IcmpStatusNotSent;
      return Result;
    }
    const auto* First = reinterpret_cast<const ICMP_ECHO_REPLY*>(Reply.data());
    // Replied means that some host answered, not that the target did: when the TTL runs out,
    // Status says so and Address is the router that reported it. Callers must look at Status as
    // well.
    Result.Replied = true;
    Result.Status = First->Status;
    Result.RTT = First->RoundTripTime;
    Result.Address = First->Address;
  } catch (...) {
    Result = TIcmpEchoResult{};
  }
  return Result;
}

uint32_t SendEchoV4Status(uint32_t Addr, uint32_t Timeout, uint32_t& RTT) {
  TIcmpSession Session;
  const TIcmpEchoResult Result = Session.Echo(Addr, DefaultEchoTTL, Timeout);
  // Without a reply RTT keeps the caller's value.
  if (Result.Replied) RTT = Result.RTT;
  return Result.Status;
}

bool SendEchoV6(const TIn6_addr& Addr, uint32_t Timeout, uint32_t& RTT) {
  try {
    const TIcmpApi& Api = IcmpApi();
    if (!Api.Icmp6CreateFile || !Api.Icmp6SendEcho2 || !Api.Icmp6ParseReplies || !Api.IcmpCloseHandle)
      return false;
    std::vector<uint64_t> Reply(ReplyBufferSize / sizeof(uint64_t));
    TIcmpHandle Handle(Api.Icmp6CreateFile(), Api.IcmpCloseHandle);
    if (!Handle.Valid()) return false;
    sockaddr_in6 Source{};  // the unspecified address: any local one
    Source.sin6_family = AF_INET6;
    sockaddr_in6 Destination{};
    Destination.sin6_family = AF_INET6;
    std::memcpy(&Destination.sin6_addr, Addr.Bytes.data(), 16);
    IP_OPTION_INFORMATION Options = EchoOptions();
    // With no event or completion routine the call blocks until a reply or the timeout. Its result
    // is not used; the parse step below decides.
    Api.Icmp6SendEcho2(Handle.Get(), nullptr, nullptr, nullptr, &Source, &Destination,
                       const_cast<char*>(EchoRequestData.data()), EchoRequestData.size(), &Options,
                       Reply.data(), ReplyBufferSize, Timeout);
    // The raw buffer has to be parsed before its fields can be read. A count other than one means
    // there is no reply to use.
    if (Api.Icmp6ParseReplies(Reply.data(), ReplyBufferSize) != 1) return false;
    const auto* First = reinterpret_cast<const TIcmp6EchoReply*>(Reply.data());
    // RTT is set even when the status is an error, so it counts only if the function returns true.
    RTT = First->RoundTripTime;
    return First->Status == IP_SUCCESS;
  } catch (...) {
    return false;
  }
}

bool SystemIcmpStatusText(uint32_t Code, std::string& Text) {
  const TIcmpApi& Api = IcmpApi();
  if (!Api.GetIpErrorString) return false;
  std::vector<wchar_t> Buffer(4096, L'\0');
  DWORD Size = static_cast<DWORD>(Buffer.size() - 1);  // characters, without the terminator
  if (Api.GetIpErrorString(Code, Buffer.data(), &Size) != NO_ERROR) return false;
  // The last character was kept out of Size, so this guarantees an end for the conversion that
  // follows.
  Buffer.back() = L'\0';
  Text = FromWide(Buffer.data());
  return !Text.empty();
}
