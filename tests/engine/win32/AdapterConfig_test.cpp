/*
 * Reads the machine's adapter list once and checks it two ways: for consistency in itself, and,
 * under Wine, against the hardware addresses the Linux kernel publishes in /sys/class/net, reached
 * through drive Z:. The first part runs on any Windows; the second ends in a skip where that
 * directory cannot be opened.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>

#include "common/win32/Wide.h"

#include "engine/AdapterConfig.h"
#include "engine/Networks.h"

TEST(AdapterConfigWin32, ListsThisMachinesInterfaces) {
  const TAdapterConfigList L;
  size_t WithIPv4 = 0;
  for (size_t I = 0; I < L.Count(); ++I) {
    const TAdapterConfigItem& A = L[I];
    std::printf("adapter %u \"%s\" %s:", A.FIndex, A.FName.c_str(),
                FormatMACAddress({A.FHWAddr.FValue.begin(), A.FHWAddr.FValue.end()}).c_str());
    // Masks pair with addresses by position, as zones do for IPv6, hence the size checks below.
    for (size_t J = 0; J < A.FIPv4AddrList.size(); ++J)
      std::printf(" %s/%s", IPv4ToStr(A.FIPv4AddrList[J]).c_str(), IPv4ToStr(A.FIPv4MaskList[J]).c_str());
    for (size_t J = 0; J < A.FIPv6AddrList.size(); ++J)
      std::printf(" %s%%%u", In6AddrToStr(A.FIPv6AddrList[J]).c_str(), A.FIPv6ZoneList[J]);
    for (const TIPAddr& G : A.FGatewayList) std::printf(" via %s", G.ToString().c_str());
    std::printf("\n");
    EXPECT_NE(A.FHWAddr, HWAddrZero);
    EXPECT_EQ(A.FIPv4AddrList.size(), A.FIPv4MaskList.size());
    EXPECT_EQ(A.FIPv6AddrList.size(), A.FIPv6ZoneList.size());
    for (uint32_t Addr : A.FIPv4AddrList) EXPECT_NE(StrToIPAddr(IPv4ToStr(Addr)), TIPAddr(StrToIPv4("127.0.0.1")));
    WithIPv4 += !A.FIPv4AddrList.empty();
  }
  // This machine has a network interface with an address besides the loopback one.
  EXPECT_GE(WithIPv4, 1u);

  // Under Wine the adapters are the Linux interfaces, named as the kernel names them: every one
  // with a hardware address is listed, with that address.
  std::map<std::string, std::string> Linux;  // name -> address text
  WIN32_FIND_DATAW F;
  const HANDLE Find = FindFirstFileW(L"Z:\\sys\\class\\net\\*", &F);
  // The skip returns from the test here, after the checks above have already run.
  if (Find == INVALID_HANDLE_VALUE) GTEST_SKIP() << "not under Wine";
  do {
    const std::string Name = FromWide(F.cFileName);
    std::ifstream In("Z:\\sys\\class\\net\\" + Name + "\\address");
    std::string Address;
    // An entry with no readable address file fails the extraction and is left out; so is an
    // all-zero address, which the list must not hold either.
    if (Name != "." && Name != ".." && In >> Address && Address != "00:00:00:00:00:00") Linux[Name] = Address;
  } while (FindNextFileW(Find, &F));
  FindClose(Find);
  ASSERT_FALSE(Linux.empty());
  for (const auto& [Name, Address] : Linux) {
    bool Listed = false;
    for (size_t I = 0; I < L.Count(); ++I) {
      if (L[I].FName != Name) continue;
      Listed = true;
      std::string Text = FormatMACAddress({L[I].FHWAddr.FValue.begin(), L[I].FHWAddr.FValue.end()});
      // Brings the text to the kernel's spelling: 00-1A-2B becomes 00:1a:2b.
      for (char& C : Text) C = C == '-' ? ':' : static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
      EXPECT_EQ(Text, Address) << Name;
    }
    EXPECT_TRUE(Listed) << Name;
  }
}
