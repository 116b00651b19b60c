/*
 * Checks the built-in message for each ICMP status code and the fixed payload of an echo request.
 */
#include <gtest/gtest.h>

#include "common/IcmpEcho.h"

TEST(IcmpStatus, BuiltInEnglishTexts) {
  // Codes 11001 to 11018 have texts of their own, and so does 0. The neighbours 11000 and 11019
  // fall back to the numbered form, and 4294967295 shows that the code prints as unsigned.
  const struct {
    uint32_t Code;
    const char* Text;
  } Cases[] = {
      {0, "Success"},
      {11001, "Buffer too small"},
      {11002, "Destination network is unreachable"},
      {11003, "Destination host is unreachable"},
      {11004, "Destination protocol is unreachable"},
      {11005, "Destination IP port is unreachable"},
      {11006, "Insufficient system resources"},
      {11007, "Invalid option specified"},
      {11008, "Hardware error"},
      {11009, "Transmission size too large"},
      {11010, "Request timed out"},
      {11011, "Invalid request"},
      {11012, "Invalid route"},
      {11013, "Time To Live expired in transit"},
      {11014, "TTL expired after reaching host"},
      {11015, "Parameter problem"},
      {11016, "Host overloaded"},
      {11017, "Try something a little less huge"},
      {11018, "IP address not found/invalid format"},
      {11000, "ICMP error code 11000"},
      {11019, "ICMP error code 11019"},
      {12345, "ICMP error code 12345"},
      {4294967295u, "ICMP error code 4294967295"},
  };
  for (const auto& C : Cases) EXPECT_EQ(DefaultIcmpStatusText(C.Code), C.Text) << C.Code;
  // The payload is 32 bytes: 23 letters from a to w, then nine more from a to i. Passing the size
  // avoids relying on a terminator.
  EXPECT_EQ(std::string(EchoRequestData.data(), EchoRequestData.size()), "abcdefghijklmnopqrstuvwabcdefghi");
}
