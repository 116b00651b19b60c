#pragma once
// ICMP echo requests and the texts of ICMP status codes. The single calls open and close their own
// handle, so they run on several threads at once; a session keeps one handle for a series of echoes
// from one thread. None of them raises.
#include <array>
#include <cstdint>
#include <string>

#include "common/IPAddr.h"

// The payload every echo of the program carries (ping and trace route send the same).
inline constexpr std::array<char, 32> EchoRequestData{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k',
                                                      'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't', 'u', 'v',
                                                      'w', 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'};

// Addr in network order, Timeout and RTT in milliseconds. True only for a reply with status 0;
// RTT is set whenever a reply arrived and left alone otherwise.
bool SendEchoV4(uint32_t Addr, uint32_t Timeout, uint32_t& RTT);
bool SendEchoV4(uint32_t Addr, uint32_t Timeout);

// The status an echo that could not be sent at all is given (the system's "invalid address" code).
inline constexpr uint32_t IcmpStatusNotSent = 11018;
// The same echo with its outcome as a status code: 0 for an answer, the reply's or the system's
// failure status otherwise (11010 when nothing answered in time), IcmpStatusNotSent when no echo
// went out. RTT as above.
uint32_t SendEchoV4Status(uint32_t Addr, uint32_t Timeout, uint32_t& RTT);
bool SendEchoV6(const TIn6_addr& Addr, uint32_t Timeout, uint32_t& RTT);

// The time-to-live every echo goes out with unless a caller asks for another.
inline constexpr uint8_t DefaultEchoTTL = 64;

// What one IPv4 echo brought back.
struct TIcmpEchoResult {
  bool Replied = false;  // the system handed back a reply (its Status may still be a failure)
  uint32_t Status = IcmpStatusNotSent;  // the reply's status, or why none came (as SendEchoV4Status)
  uint32_t RTT = 0;                     // milliseconds, when Replied
  uint32_t Address = 0;                 // the replier, network order, when Replied: a router on the
                                        // way when the time-to-live ran out
};

// One ICMP handle kept for a series of IPv4 echoes (ping and trace route send many in a row). Used
// by one thread at a time; never raises.
class TIcmpSession {
public:
  TIcmpSession();  // opens the handle; Valid() tells whether that worked
  ~TIcmpSession();
  TIcmpSession(const TIcmpSession&) = delete;
  TIcmpSession& operator=(const TIcmpSession&) = delete;
  bool Valid() const { return FHandle != nullptr; }
  // Addr in network order, Timeout in milliseconds; sent with the time-to-live Ttl.
  TIcmpEchoResult Echo(uint32_t Addr, uint8_t Ttl, uint32_t Timeout);

private:
  void* FHandle = nullptr;
};

// The system's text for a status code, or the built-in English one; never raises.
std::string IcmpStatusToStr(uint32_t Code);
// The built-in English text, shown in every language.
std::string DefaultIcmpStatusText(uint32_t Code);
// The system's text; false when it has none (an empty text counts as none).
bool SystemIcmpStatusText(uint32_t Code, std::string& Text);
