#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/IcmpEcho.h"
#include "common/Resolver.h"
#include "common/win32/IcmpApi.h"
#include "common/win32/Wide.h"

namespace {
const uint32_t Loopback = StrToIPv4("127.0.0.1");
}

TEST(EchoWin32, LoopbackAnswers) {
  uint32_t RTT = 12345;
  ASSERT_TRUE(SendEchoV4(Loopback, 2000, RTT));
  EXPECT_LT(RTT, 2000u);
  EXPECT_TRUE(SendEchoV4(Loopback, 2000));
  EXPECT_EQ(SendEchoV4Status(Loopback, 2000, RTT), 0u);
  RTT = 12345;
  EXPECT_TRUE(TIPAddr(Loopback).SendEcho(2000, RTT));
  EXPECT_LT(RTT, 2000u);
}

// A kept session sends with the asked time-to-live and tells who answered; the loopback address is
// its own first hop.
TEST(EchoWin32, SessionEchoesCarryTheirTimeToLive) {
  TIcmpSession Session;
  ASSERT_TRUE(Session.Valid());
  for (uint8_t Ttl : {uint8_t(1), DefaultEchoTTL, uint8_t(255)}) {
    const TIcmpEchoResult R = Session.Echo(Loopback, Ttl, 2000);
    EXPECT_TRUE(R.Replied);
    EXPECT_EQ(R.Status, 0u);
    EXPECT_EQ(R.Address, Loopback);
    EXPECT_LT(R.RTT, 2000u);
  }
  EXPECT_FALSE(ResolveAddressName(Loopback).empty());
  // The hosts file names the loopback address: both lookups give that name.
  EXPECT_EQ(ReverseLookup(StrToIPAddr("127.0.0.1")), ResolveAddressName(Loopback));
}

TEST(EchoWin32, UnansweredEchoTimesOut) {
  // The test script drops echo requests to one loopback address, so nothing answers and nothing
  // leaves this machine; without that rule (not root) there is no silent address to ask.
  const char* Silent = std::getenv("TRAFNIX_SILENT_ECHO_ADDR");
  if (!Silent || !*Silent) GTEST_SKIP() << "no silent address (the test script sets one up as root)";
  uint32_t RTT = 12345;
  const ULONGLONG Start = GetTickCount64();
  EXPECT_FALSE(SendEchoV4(StrToIPv4(Silent), 500, RTT));
  EXPECT_GE(GetTickCount64() - Start, 300u);  // it waited for the reply instead of failing at once
  EXPECT_EQ(RTT, 12345u);
  EXPECT_EQ(SendEchoV4Status(StrToIPv4(Silent), 500, RTT), 11010u);  // "Request timed out"
  TIcmpSession Session;
  const TIcmpEchoResult R = Session.Echo(StrToIPv4(Silent), 3, 300);
  EXPECT_FALSE(R.Replied);
  EXPECT_EQ(R.Status, 11010u);
}

TEST(EchoWin32, IPv6EchoAnswersOrFailsCleanly) {
  // Wine's IPv6 echo is unreliable; either way the call must end cleanly and leave RTT alone on
  // failure. The output says which way it went.
  uint32_t RTT = 12345;
  const bool Answered = StrToIPAddr("::1").SendEcho(1000, RTT);
  const TIcmpApi& Api = IcmpApi();
  std::printf("IPv6 echo to ::1: %s, RTT %u; Icmp6CreateFile %s, Icmp6SendEcho2 %s, Icmp6ParseReplies %s\n",
              Answered ? "answered" : "failed", RTT, Api.Icmp6CreateFile ? "bound" : "missing",
              Api.Icmp6SendEcho2 ? "bound" : "missing", Api.Icmp6ParseReplies ? "bound" : "missing");
  if (Api.Icmp6CreateFile && Api.Icmp6SendEcho2) {
    // What the system's IPv6 echo itself does, whatever the parser.
    const HANDLE H = Api.Icmp6CreateFile();
    sockaddr_in6 Source{}, Destination{};
    Source.sin6_family = Destination.sin6_family = AF_INET6;
    Destination.sin6_addr.s6_addr[15] = 1;
    char Reply[4096] = {};
    char Data[32] = {};
    SetLastError(0);
    const DWORD Count = H == INVALID_HANDLE_VALUE ? 0
                        : Api.Icmp6SendEcho2(H, nullptr, nullptr, nullptr, &Source, &Destination, Data,
                                             sizeof Data, nullptr, Reply, sizeof Reply, 1000);
    std::printf("Icmp6CreateFile %s; Icmp6SendEcho2 gave %lu, last error %lu\n",
                H == INVALID_HANDLE_VALUE ? "failed" : "opened", static_cast<unsigned long>(Count),
                static_cast<unsigned long>(GetLastError()));
    if (H != INVALID_HANDLE_VALUE) Api.IcmpCloseHandle(H);
  }
  if (Answered)
    EXPECT_LT(RTT, 1000u);
  else
    EXPECT_EQ(RTT, 12345u);
}

TEST(IcmpStatusWin32, SystemTextOrTheBuiltInOne) {
  for (uint32_t Code : {0u, 11003u, 11010u, 12345u}) {
    std::string System;
    const bool HasSystem = SystemIcmpStatusText(Code, System);
    std::printf("status %u: system text %s\"%s\"\n", Code, HasSystem ? "" : "(none) ", System.c_str());
    EXPECT_EQ(IcmpStatusToStr(Code), HasSystem ? System : DefaultIcmpStatusText(Code));
  }
  // What the system answers for an unknown code, raw: the call's result and the text's length.
  if (IcmpApi().GetIpErrorString) {
    wchar_t Buffer[256] = {L'?', 0};
    DWORD Size = 255;
    const DWORD Result = IcmpApi().GetIpErrorString(11010, Buffer, &Size);
    std::printf("GetIpErrorString(11010) = %lu, length %u, size %lu\n", static_cast<unsigned long>(Result),
                static_cast<unsigned>(wcslen(Buffer)), static_cast<unsigned long>(Size));
  } else {
    std::printf("GetIpErrorString is missing\n");
  }
}

TEST(ResolverWin32, LocalhostAndLiterals) {
  std::printf("IsIPv6Available: %d\n", IsIPv6Available());
  TIPAddrList List{TIPAddr(1u)};
  ASSERT_TRUE(ResolveHostName("localhost", atIPv4, List));
  EXPECT_NE(std::find(List.begin(), List.end(), TIPAddr(Loopback)), List.end());
  for (const TIPAddr& A : List) EXPECT_EQ(A.Ver, atIPv4);

  ASSERT_TRUE(ResolveHostName("127.0.0.1", atIPv4, List));
  EXPECT_EQ(List.front(), TIPAddr(Loopback));
  EXPECT_FALSE(ResolveHostName("127.0.0.1", atIPv6, List));
  EXPECT_TRUE(List.empty());
  if (IsIPv6Available()) {
    ASSERT_TRUE(ResolveHostName("::1", atIPv6, List));
    EXPECT_EQ(List.front(), StrToIPAddr("::1"));
  }
  EXPECT_THROW(ResolveHostName("localhost", static_cast<TAddrType>(2), List), EAssertionFailed);
}

TEST(ComputerNameWin32, IsTheNetBiosName) {
  const std::string Name = GetLocalComputerName();
  std::printf("computer name: %s\n", Name.c_str());
  ASSERT_FALSE(Name.empty());
  EXPECT_LE(Name.size(), 15u);
  wchar_t Env[64] = {};
  if (GetEnvironmentVariableW(L"COMPUTERNAME", Env, 64) > 0) {
    EXPECT_EQ(Name, FromWide(Env));
  }
}

TEST(IPv4TextWin32, AgreesWithTheSystemsInetAddr) {
  int Differences = 0;
  for (const char* Text : {"1.2.3.4", "1.2.3", "1.2", "1", "0x7f.1", "010.0.0.1", "0", "1.2.3.4 x", "4294967295",
                           "1.2.3.256", "1.2.65535", "1.2.65536", "1.2.3.4.5", "1..2", "1.2.3.4.", "09.1.1.1",
                           "0x", "", "a.b.c.d", " 1.2.3.4"}) {
    const uint32_t Ours = StrToIPv4(Text), System = inet_addr(Text);
    if (Ours != System) {
      ++Differences;
      std::printf("inet_addr(\"%s\"): ours %08x, system %08x\n", Text, Ours, static_cast<unsigned>(System));
    }
  }
  EXPECT_EQ(Differences, 0);
}
