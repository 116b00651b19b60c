/*
 * Turns the outcome of an ICMP echo into a yes or no and its status code into text.
 * TIPAddr::SendEcho picks the call for the address family, and the IPv4 forms all end in
 * SendEchoV4Status, where 0 means success. For texts the system is asked first and the built-in
 * table steps in when it has nothing to offer.
 */
#include "common/IcmpEcho.h"

#include <cstdio>

bool TIPAddr::SendEcho(uint32_t Timeout, uint32_t& RTT) const {
  TFX_ASSERT(Ver == atIPv4 || Ver == atIPv6);
  return Ver == atIPv4 ? SendEchoV4(V4Addr, Timeout, RTT) : SendEchoV6(V6Addr, Timeout, RTT);
}

bool SendEchoV4(uint32_t Addr, uint32_t Timeout, uint32_t& RTT) { return SendEchoV4Status(Addr, Timeout, RTT) == 0; }

bool SendEchoV4(uint32_t Addr, uint32_t Timeout) {
  uint32_t RTT = 0;
  // RTT is dropped here; it exists only because the full form needs a place to store it.
  return SendEchoV4(Addr, Timeout, RTT);
}

std::string DefaultIcmpStatusText(uint32_t Code) {
  static const char* const Texts[] = {
      "Buffer too small",                       // 11001
      "Destination network is unreachable",     //
      "Destination host is unreachable",        //
      "Destination protocol is unreachable",    //
      "Destination IP port is unreachable",     // 11005
      "Insufficient system resources",          //
      "Invalid option specified",               //
      "Hardware error",                         //
      "Transmission size too large",            //
      "Request timed out",                      // 11010
      "Invalid request",                        //
      "Invalid route",                          //
      "Time To Live expired in transit",        //
      "TTL expired after reaching host",        //
      "Parameter problem",                      // 11015
      "Host overloaded",                        //
      "Try something a little less huge",       //
      "IP address not found/invalid format",    // 11018
  };
  if (Code == 0) return "Success";
  // The table starts at 11001, so 11010 reads entry 9, "Request timed out". Both bounds must
  // follow the table's length when entries change.
  if (Code >= 11001 && Code <= 11018) return Texts[Code - 11001];
  char Text[40];
  std::snprintf(Text, sizeof Text, "ICMP error code %u", static_cast<unsigned>(Code));
  return Text;
}

std::string IcmpStatusToStr(uint32_t Code) {
  // A failure in the system lookup must not reach the caller, so an exception ends up at the same
  // fallback as an empty text.
  try {
    std::string Text;
    if (SystemIcmpStatusText(Code, Text) && !Text.empty()) return Text;
  } catch (...) {
    // the built-in text below
  }
  return DefaultIcmpStatusText(Code);
}
