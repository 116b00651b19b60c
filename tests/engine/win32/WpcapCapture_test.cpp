#include <gtest/gtest.h>

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/ConnectionTables.h"
#include "engine/PacketCapture.h"
#include "engine/Settings.h"

namespace {
std::string Env(const char* Name) {
  const char* V = std::getenv(Name);
  return V ? V : "";
}

// Sends Count datagrams of Size bytes to Peer:Port from Local and reads the echoes; returns the
// local port used.
uint16_t EchoDatagrams(const std::string& Local, const std::string& Peer, uint16_t Port, int Count, int Size) {
  WSADATA Data;
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &Data), 0);
  SOCKET S = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  EXPECT_NE(S, INVALID_SOCKET);
  sockaddr_in From{};
  From.sin_family = AF_INET;
  inet_pton(AF_INET, Local.c_str(), &From.sin_addr);
  EXPECT_EQ(bind(S, reinterpret_cast<sockaddr*>(&From), sizeof From), 0);
  int Length = sizeof From;
  getsockname(S, reinterpret_cast<sockaddr*>(&From), &Length);
  DWORD Timeout = 2000;
  setsockopt(S, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&Timeout), sizeof Timeout);
  sockaddr_in To{};
  To.sin_family = AF_INET;
  To.sin_port = htons(Port);
  inet_pton(AF_INET, Peer.c_str(), &To.sin_addr);
  std::string Payload(static_cast<size_t>(Size), 'x');
  char Echo[2048];
  for (int I = 0; I < Count; ++I) {
    sendto(S, Payload.data(), Size, 0, reinterpret_cast<sockaddr*>(&To), sizeof To);
    EXPECT_EQ(recv(S, Echo, sizeof Echo, 0), Size);
  }
  closesocket(S);
  WSACleanup();
  return ntohs(From.sin_port);
}

// Polls until the two counters reach At least bytes each.
bool WaitFor(const std::atomic<uint64_t>& In, const std::atomic<uint64_t>& Out, uint64_t AtLeast) {
  for (int I = 0; I < 300; ++I) {
    if (In.load() >= AtLeast && Out.load() >= AtLeast) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}
}  // namespace

// Wine forwards wpcap.dll to the system's packet-capture library.
TEST(WpcapLibrary, BindsAndListsDevicesAndReportsAnUnknownDevice) {
  TWinPCap Capture(CreateSystemPCapLibrary());
  ASSERT_TRUE(Capture.IsAvailable());
  Capture.RefreshInterfaces();
  for (const TWinPCapIf& If : Capture.Interfaces) EXPECT_FALSE(If.Name.empty());
  Capture.Interfaces.push_back({"none", "rpcap://no-such-device-here", {}});
  Capture.InterfaceIndex = static_cast<int32_t>(Capture.Interfaces.size() - 1);
  try {
    Capture.Start();
    ADD_FAILURE() << "a device that does not exist opened";
  } catch (const ECaptureError& E) {
    EXPECT_STRNE(E.what(), "");
  }
  EXPECT_FALSE(Capture.IsRunning());
  TWinPCap::WaitForNPFService(60);  // Wine has no capture driver service: back at once
}

// Real frames on a link of a network namespace; scripts/e2e-capture.sh sets the two addresses and
// runs an echo server on the peer. Elsewhere (no root, no namespace) the test is skipped.
TEST(WpcapLibrary, CountsRealFramesOnTheNamespaceLink) {
  const std::string Local = Env("TRAFNIX_CAPTURE_LOCAL"), Peer = Env("TRAFNIX_CAPTURE_PEER");
  if (Local.empty() || Peer.empty()) GTEST_SKIP() << "run by scripts/e2e-capture.sh";
  TWinPCap Capture(CreateSystemPCapLibrary());
  ASSERT_TRUE(Capture.IsAvailable());
  Capture.RefreshInterfaces();
  std::string Device;
  for (const TWinPCapIf& If : Capture.Interfaces) {
    std::printf("device %s \"%s\" %s\n", If.Name.c_str(), If.Description.c_str(), If.Address.ToString().c_str());
    if (If.Address == StrToIPAddr(Local)) Device = If.Name;
  }
  ASSERT_FALSE(Device.empty()) << "no capture device has the address " << Local;
  CreateConnectionTables();
  KeepTrackOfConnections = true;

  // With the private ranges the peer is in the LAN.
  Capture.SetIgnoreRanges(DefaultIgnoreRanges());
  ASSERT_TRUE(Capture.StartOnDevice(Device));
  const int Count = 20, Size = 1000;
  const uint32_t Frame = Size + 8 + 20 + 14;  // UDP, IPv4 and Ethernet headers
  const uint16_t Port = EchoDatagrams(Local, Peer, 7, Count, Size);
  EXPECT_TRUE(WaitFor(Capture.LanBytesIn, Capture.LanBytesOut, Count * Frame));
  EXPECT_EQ(Capture.LanBytesIn.load(), Count * Frame);
  EXPECT_EQ(Capture.LanBytesOut.load(), Count * Frame);
  EXPECT_EQ(Capture.InternetBytesIn.load(), 0u);
  {
    TTableLock U(*UdpConnections);
    const TConnectionStats* E = UdpConnections->Find(TUdpConnectionKey(StrToIPAddr(Local), ByteSwap16(Port)));
    ASSERT_NE(E, nullptr);
    EXPECT_EQ(E->BytesIn(), Count * Frame);
    EXPECT_EQ(E->BytesOut(), Count * Frame);
  }

  // Without ranges the same peer is on the Internet.
  Capture.Stop();
  Capture.SetIgnoreRanges({});
  ASSERT_TRUE(Capture.StartOnDevice(Device));
  EchoDatagrams(Local, Peer, 7, Count, Size);
  EXPECT_TRUE(WaitFor(Capture.InternetBytesIn, Capture.InternetBytesOut, Count * Frame));
  EXPECT_EQ(Capture.InternetBytesIn.load(), Count * Frame);
  EXPECT_EQ(Capture.InternetBytesOut.load(), Count * Frame);
  EXPECT_EQ(Capture.LanBytesIn.load(), Count * Frame);  // unchanged
  Capture.Stop();
  EXPECT_FALSE(Capture.IsRunning());
  // A quiet link must not keep Stop waiting for a frame.
  ASSERT_TRUE(Capture.StartOnDevice(Device));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Capture.Stop();
  FreeConnectionTables();
}
