/*
 * Checks how captured frames become traffic counts, with a fake capture library in place of the
 * driver. Frames reach the engine either directly through HandlePacket on the test's thread or
 * from a queue that the capture thread empties after Start. The engine compares both addresses
 * with those of the listed devices, adds the wire length to one of four counters by the remote
 * side, and books the frame in the TCP or UDP table by the local side. The device list and the
 * ignored ranges must therefore be set before frames arrive. Tests with a running capture wait for
 * the byte total and stop the engine before they look into the tables, which are globals shared
 * with it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <thread>

#include "CaptureFrameBuilder.h"
#include "FakePCapLibrary.h"
#include "engine/CaptureEntries.h"
#include "engine/ConnectionTables.h"
#include "engine/PacketCapture.h"
#include "engine/Settings.h"

namespace {
TIPAddr V4(const char* Text) { return TIPAddr(StrToIPv4(Text)); }
TIPAddr V6(const char* Text) { return TIPAddr(StrToIn6Addr(Text)); }
// Connection keys hold ports in network order, while frame specs take them in host order: 50000 is
// 0xC350 and becomes 0x50C3.
uint16_t Net(uint16_t HostOrder) { return ByteSwap16(HostOrder); }

TPCapAddress Addr(const TIPAddr& A) {
  TPCapAddress R;
  // 2 and 23 are the Windows numbers of the IPv4 and IPv6 address families. An IPv4 address fills
  // only the first four bytes.
  R.Family = A.Ver == atIPv4 ? 2 : 23;
  if (A.Ver == atIPv4) std::memcpy(R.Bytes.data(), &A.V4Addr, 4);
  else R.Bytes = A.V6Addr.Bytes;
  return R;
}

// Two adapters of this computer and the default LAN ranges; the connection tables without timers.
class Capture : public ::testing::Test {
protected:
  // The devices go into the fake before the engine lists them, since the listing is what makes
  // their addresses local. The first device names its IPv6 address first on purpose: the IPv4 one
  // must still be shown.
  Capture() {
    State->Devices = {{"rpcap://eth0", "Network adapter 'Ethernet' on local host",
                       {Addr(V6("2001:db8::2")), Addr(V4("192.168.1.2"))}},
                      {"rpcap://wlan0", "", {Addr(V4("10.1.1.2"))}}};
    Engine.RefreshInterfaces();
    Engine.SetIgnoreRanges(DefaultIgnoreRanges());
    TcpConnections = std::make_unique<TTcpConnectionTable>();
    UdpConnections = std::make_unique<TUdpConnectionTable>();
  }
  ~Capture() override {
    // The capture thread may still be writing to the tables, so it has to end before they are
    // destroyed.
    Engine.Stop();
    TcpConnections.reset();
    UdpConnections.reset();
    // A test may have switched this global off; the next one expects it on.
    KeepTrackOfConnections = true;
  }

  // WireLength is what gets counted, Length is how much of the frame the engine can see. The
  // default of 54 covers an Ethernet header of 14 bytes and an IPv6 header of 40, and for IPv4
  // without options the ports as well.
  void Feed(const TFrameSpec& F, uint32_t WireLength, size_t Length = 54) {
    const auto Bytes = Captured(BuildFrame(F), Length);
    Engine.HandlePacket(static_cast<uint32_t>(Bytes.size()), WireLength, Bytes.data());
  }
  std::array<uint64_t, 4> Counters() {
    return {Engine.LanBytesIn.load(), Engine.LanBytesOut.load(), Engine.InternetBytesIn.load(),
            Engine.InternetBytesOut.load()};
  }
  // Waits for the capture thread to have counted Total bytes in all.
  void WaitForBytes(uint64_t Total) {
    // Gives up after about five seconds. FAIL returns from this helper only, so the calling test
    // goes on to its own checks.
    for (int I = 0; I < 500; ++I) {
      const auto C = Counters();
      if (uint64_t(C[0]) + C[1] + C[2] + C[3] >= Total) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "the capture thread did not count the frames";
  }

  // Must stay above Engine, whose initializer hands this state to the fake library.
  std::shared_ptr<TFakePCapState> State = std::make_shared<TFakePCapState>();
  TWinPCap Engine{std::make_unique<TFakePCapLibrary>(State)};
};

// The values are indexes into the array of Counters(); -1 matches none of them, so with cnNone all
// four counters have to stay as they were.
enum TCounter { cnNone = -1, cnLanIn, cnLanOut, cnInternetIn, cnInternetOut };
}  // namespace

TEST_F(Capture, SplitsFramesIntoLanAndInternetByTheRemoteAddress) {
  struct TCase {
    const char* Source;
    const char* Destination;
    TCounter Counter;
  } Cases[] = {
      {"192.168.1.2", "10.1.1.2", cnNone},         // between two adapters of this computer
      {"203.0.113.5", "198.51.100.7", cnNone},     // between two foreign addresses
      {"192.168.1.2", "192.168.1.10", cnLanOut},
      {"203.0.113.5", "192.168.1.2", cnInternetIn},
      {"192.168.1.2", "203.0.113.255", cnLanOut},  // a broadcast
      {"192.168.1.2", "127.0.0.2", cnInternetOut},  // only 127.0.0.1 is loopback
      {"192.168.1.2", "127.0.0.1", cnLanOut},
      {"0.0.0.0", "10.1.1.2", cnLanIn},
      {"224.0.0.251", "10.1.1.2", cnLanIn},
      {"2001:db8::2", "fe80::1", cnLanOut},
      {"ff02::1", "2001:db8::2", cnLanIn},
      {"2001:db8::2", "ff05::1", cnInternetOut},
      {"2001:db8::2", "fe90::1", cnInternetOut},  // only fe80::/16 and fc00::/16 as whole prefixes
      {"fd00::1", "2001:db8::2", cnInternetIn},
      {"2001:db8::2", "::1", cnLanOut},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Source) + " -> " + C.Destination);
    // The counters run on through the cases, so the differences are compared, not the totals.
    const auto Before = Counters();
    // Only 54 bytes are captured, which for IPv6 ends just before the ports: the split needs
    // nothing but the addresses.
    Feed({StrToIPAddr(C.Source), StrToIPAddr(C.Destination), 17, 5000, 53}, 100);
    const auto After = Counters();
    for (int I = 0; I < 4; ++I) EXPECT_EQ(After[I] - Before[I], I == C.Counter ? 100u : 0u) << "counter " << I;
  }
}

TEST_F(Capture, RangesAreTheEnginesOwnCopyAndCanCoverIPv6) {
  TIPAddrPairListEx Ranges{{StrToIn6Addr("fd00::"), StrToIn6Addr("fdff::")}};
  // Setting ranges replaces the earlier ones, and clearing the caller's list afterwards must not
  // reach the engine.
  Engine.SetIgnoreRanges(Ranges);
  Ranges.clear();
  EXPECT_TRUE(Engine.IsIgnoredAddress(V6("fd00::1")));
  EXPECT_FALSE(Engine.IsIgnoredAddress(V4("192.168.1.10")));  // the defaults are gone
  EXPECT_TRUE(Engine.IsIgnoredAddress(V6("fc00::5")));        // prefixes need no range
}

TEST_F(Capture, ShortAndNonIPFramesAreNotCountedAndCountersWrap) {
  const TFrameSpec Out{V4("192.168.1.2"), V4("203.0.113.5"), 6, 50000, 443};
  // Fourteen bytes are the Ethernet header alone, and fifteen add a single byte of the IP header:
  // neither has addresses to read.
  Feed(Out, 1000, 14);
  Feed(Out, 1000, 15);
  // 0x0806 is the Ethernet type of ARP, so the addresses behind it are not taken for an IP header.
  Feed({V4("192.168.1.2"), V4("203.0.113.5"), 6, 1, 2, false, 5, 0x0806}, 1000);
  // With the tag an IPv6 header ends at 14 + 4 + 40 = 58 bytes, one more than is captured here.
  Feed({V6("2001:db8::2"), V6("2001:db8::99"), 6, 1, 2, true}, 1000, 57);  // tagged IPv6 header cut off
  EXPECT_EQ(Counters(), (std::array<uint64_t, 4>{0, 0, 0, 0}));
  // The counters are 64-bit: a busy link does not wrap them every few seconds.
  Engine.InternetBytesOut = 0xFFFFFFF0u;
  // 0xFFFFFFF0 + 0x20 is 0x100000010; a 32-bit counter would show 0x10.
  Feed(Out, 0x20);
  EXPECT_EQ(Engine.InternetBytesOut.load(), 0x100000010u);
}

TEST_F(Capture, FramesReachTheConnectionTablesByTheirLocalSide) {
  State->Queue(Captured(BuildFrame({V4("192.168.1.2"), V4("203.0.113.5"), 6, 50000, 443}), 54), 1500);
  State->Queue(Captured(BuildFrame({V4("203.0.113.5"), V4("192.168.1.2"), 6, 443, 50000}), 54), 60);
  State->Queue(Captured(BuildFrame({V4("192.168.1.10"), V4("192.168.1.2"), 17, 53, 40000}), 54), 90);  // LAN too
  State->Queue(Captured(BuildFrame({V4("10.1.1.2"), V4("203.0.113.9"), 1}), 54), 84);               // ICMP
  // IPv6 frames whole: the snap length keeps their ports, also behind a VLAN tag.
  State->Queue(BuildFrame({V6("2001:db8::99"), V6("2001:db8::2"), 6, 443, 50001}), 74);
  State->Queue(BuildFrame({V6("2001:db8::2"), V6("2001:db8::99"), 17, 5353, 53, true}), 100);
  Engine.InterfaceIndex = 0;
  Engine.Start();
  WaitForBytes(1500 + 60 + 90 + 84 + 74 + 100);
  // The counters alone do not tell whether the last frame has reached the tables too; once the
  // thread has ended, nothing is still on its way.
  Engine.Stop();
  // Both locks are held to the end of the test, because the entries found are read through
  // pointers into the tables.
  TTableLock T(*TcpConnections);
  TTableLock U(*UdpConnections);
  // The local side comes first in the key whichever way a frame went, so the frame of 1500 bytes
  // out and the one of 60 in share an entry.
  const TConnectionStats* Web =
      TcpConnections->Find(TTcpConnectionKey(V4("192.168.1.2"), Net(50000), V4("203.0.113.5"), Net(443)));
  ASSERT_NE(Web, nullptr);
  EXPECT_EQ(Web->BytesOut(), 1500u);
  EXPECT_EQ(Web->BytesIn(), 60u);
  const TConnectionStats* V6Tcp =
      TcpConnections->Find(TTcpConnectionKey(V6("2001:db8::2"), Net(50001), V6("2001:db8::99"), Net(443)));
  ASSERT_NE(V6Tcp, nullptr);
  EXPECT_EQ(V6Tcp->BytesIn(), 74u);
  // A UDP key has the local address and port only; the remote side is no part of it.
  const TConnectionStats* V6Udp = UdpConnections->Find(TUdpConnectionKey(V6("2001:db8::2"), Net(5353)));
  ASSERT_NE(V6Udp, nullptr);
  EXPECT_EQ(V6Udp->BytesOut(), 100u);
  const TConnectionStats* Dns = UdpConnections->Find(TUdpConnectionKey(V4("192.168.1.2"), Net(40000)));
  ASSERT_NE(Dns, nullptr);
  EXPECT_EQ(Dns->BytesIn(), 90u);
  // ICMP has no ports and is booked in the UDP table under port 0.
  const TConnectionStats* Ping = UdpConnections->Find(TUdpConnectionKey(V4("10.1.1.2"), 0));
  ASSERT_NE(Ping, nullptr);
  EXPECT_EQ(Ping->BytesOut(), 84u);
  EXPECT_EQ(TcpConnections->Count(), 2);
  EXPECT_EQ(UdpConnections->Count(), 3);
}

TEST_F(Capture, WithoutConnectionTrackingOnlyTheCountersChange) {
  // Set before the start, so that the capture thread sees it from its first frame on.
  KeepTrackOfConnections = false;
  State->Queue(Captured(BuildFrame({V4("192.168.1.2"), V4("203.0.113.5"), 6, 50000, 443}), 54), 1500);
  Engine.Start();
  WaitForBytes(1500);
  Engine.Stop();
  TTableLock T(*TcpConnections);
  EXPECT_EQ(TcpConnections->Count(), 0);
  EXPECT_EQ(Engine.InternetBytesOut.load(), 1500u);
}

TEST_F(Capture, DeviceListCleansDescriptionsAndPicksTheShownAddress) {
  ASSERT_EQ(Engine.Interfaces.size(), 2u);
  EXPECT_EQ(Engine.Interfaces[0].Name, "rpcap://eth0");
  EXPECT_EQ(Engine.Interfaces[0].Description, "Ethernet");
  // The IPv4 address wins although the device names its IPv6 address first.
  EXPECT_EQ(Engine.Interfaces[0].Address, V4("192.168.1.2"));
  TPCapAddress Other = Addr(V4("172.20.0.1"));
  Other.Family = 17;  // a hardware address: skipped
  State->Devices = {{"a", "", {Addr(V6("2001:db8::a")), Other, Addr(V6("2001:db8::b"))}},
                    {"b", "", {Addr(V6("2001:db8::c")), Addr(V4("10.0.0.1")), Addr(V4("10.0.0.2"))}},
                    {"c", "", {}}};
  Engine.RefreshInterfaces();
  ASSERT_EQ(Engine.Interfaces.size(), 3u);
  EXPECT_EQ(Engine.Interfaces[0].Address, V6("2001:db8::b"));  // the last IPv6 address
  EXPECT_EQ(Engine.Interfaces[1].Address, V4("10.0.0.1"));     // the first IPv4 address
  // A device without addresses is still listed, with an empty IPv4 address.
  EXPECT_TRUE(Engine.Interfaces[2].Address.IsEmpty());
  EXPECT_EQ(Engine.Interfaces[2].Address.Ver, atIPv4);
  // Every address of every device is local, and the old ones are gone.
  for (const char* A : {"2001:db8::a", "2001:db8::c", "10.0.0.2"})
    EXPECT_TRUE(Engine.IsLocalAddress(StrToIPAddr(A))) << A;
  EXPECT_FALSE(Engine.IsLocalAddress(V4("172.20.0.1")));
  EXPECT_FALSE(Engine.IsLocalAddress(V4("192.168.1.2")));

  // A listing that fails empties the devices and keeps the local addresses.
  State->ListFails = true;
  Engine.RefreshInterfaces();
  EXPECT_TRUE(Engine.Interfaces.empty());
  EXPECT_TRUE(Engine.IsLocalAddress(V4("10.0.0.2")));
}

// The prefix, the suffix and the scheduler's note are matched in any case and cut out where they
// stand. Spaces around a note are kept, which is why the third result ends in two of them.
TEST(CaptureDescription, DriverDecorationsAreRemoved) {
  const std::pair<const char*, const char*> Cases[] = {
      {"Network adapter 'Intel(R) Ethernet' on local host", "Intel(R) Ethernet"},
      {"NETWORK ADAPTER 'Wi-Fi' ON LOCAL HOST", "Wi-Fi"},
      {"Realtek PCIe GbE (Microsoft's Packet Scheduler) ", "Realtek PCIe GbE  "},
      {"Network adapter 'A (MICROSOFT'S PACKET SCHEDULER)' on local host", "A "},
      {"Network adapter ", ""},
      {"Plain name", "Plain name"},
      {"", ""},
  };
  for (const auto& [In, Out] : Cases) EXPECT_EQ(CleanDeviceDescription(In), Out) << In;
}

TEST(CaptureLibrary, AMissingLibraryOffersNothingAndIsTriedAgain) {
  auto State = std::make_shared<TFakePCapState>();
  State->Loadable = false;
  State->Devices = {{"rpcap://eth0", "", {}}};
  TWinPCap Engine(std::make_unique<TFakePCapLibrary>(State));
  EXPECT_FALSE(Engine.IsAvailable());
  Engine.RefreshInterfaces();
  EXPECT_TRUE(Engine.Interfaces.empty());
  // Without the library the engine does not even ask for the devices.
  EXPECT_EQ(State->ListCalls, 0);
  TAdapterEntries Entries;
  TCaptureEntrySource(Engine).AddEntries(Entries);
  EXPECT_TRUE(Entries.empty());
  State->Loadable = true;
  // A failed load is not remembered, so a library installed later is found without a restart.
  EXPECT_TRUE(Engine.IsAvailable());
}

TEST_F(Capture, StartOpensTheDeviceAndStopEndsTheCapture) {
  Engine.InterfaceIndex = 1;
  Engine.Start();
  EXPECT_TRUE(Engine.IsRunning());
  EXPECT_EQ(State->Opened, std::vector<std::string>{"rpcap://wlan0"});
  // With the Ethernet header that makes 14 + 4 + 40 + 4 = 62.
  EXPECT_EQ(State->SnapLength, 62);  // a VLAN tag, an IPv6 header and the two ports
  EXPECT_EQ(State->ReadTimeout, 500);
  // The backslashes are part of the filter syntax, where ip and ip6 are keywords and have to be
  // escaped when used as protocol names.
  EXPECT_EQ(State->Filters, std::vector<std::string>{"ether proto \\ip or \\ip6"});
  Engine.Start();  // a second start replaces the first capture
  EXPECT_EQ(State->Closes, 1);
  Engine.Stop();
  EXPECT_FALSE(Engine.IsRunning());
  EXPECT_EQ(State->Closes, 2);
  EXPECT_EQ(State->OpenHandles, 0);
  EXPECT_GE(State->Breaks, 2);
  Engine.Stop();  // nothing runs: nothing happens
  EXPECT_EQ(State->Closes, 2);
}

TEST_F(Capture, StartFailuresLeaveTheEngineStopped) {
  // A capture is already running when the next start fails, so the test also shows that the old
  // one is closed and does not live on.
  Engine.Start();
  State->OpenError = "eth0: permission denied";
  try {
    Engine.Start();
    FAIL() << "no error";
  } catch (const ECaptureError& E) {
    EXPECT_STREQ(E.what(), "eth0: permission denied");
  }
  EXPECT_FALSE(Engine.IsRunning());
  EXPECT_EQ(State->OpenHandles, 0);
  State->OpenError.clear();
  // One past the end: the two devices have the indexes 0 and 1.
  Engine.InterfaceIndex = 2;
  EXPECT_THROW(Engine.Start(), std::out_of_range);
  EXPECT_FALSE(Engine.IsRunning());
}

TEST_F(Capture, ACaptureWhoseLoopEndedStillCountsAsRunningAndAFilterIsOptional) {
  // A filter that does not compile is no reason to fail the start.
  State->FilterCompiles = false;
  State->LoopEnds = true;
  Engine.Start();
  for (int I = 0; I < 500 && State->Failures == 0; ++I) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GT(State->Failures.load(), 0);
  // Running means started and not yet stopped, not that the thread is still reading. Stop must
  // therefore still close the handle.
  EXPECT_TRUE(Engine.IsRunning());  // the background timer's watchdog restarts it
  Engine.Stop();
  EXPECT_EQ(State->OpenHandles, 0);
}

TEST_F(Capture, CaptureEntriesNameTheirDevicesAndStartWhenMonitored) {
  // Added after the engine's first listing, so the three entries below show that AddEntries reads
  // the devices anew.
  State->Devices.push_back({"rpcap://eth0", "Second copy", {Addr(V4("192.168.1.3"))}});
  TAdapterEntries Entries;
  TCaptureEntrySource(Engine).AddEntries(Entries);
  ASSERT_EQ(Entries.size(), 3u);
  EXPECT_EQ(Entries[0]->Name, "Ignore local traffic within the LAN: Ethernet");
  EXPECT_EQ(Entries[0]->Guid, "rpcap://eth0");
  EXPECT_EQ(Entries[0]->IPAddr, V4("192.168.1.2"));
  EXPECT_EQ(Entries[0]->Kind, akCaptureDevice);
  EXPECT_TRUE(Entries[0]->IsUp);

  Engine.InternetBytesIn = 7000;
  Engine.InternetBytesOut = 300;
  Engine.LanBytesIn = 1;
  // The figures are the Internet counters only, without the one LAN byte. With false as the last
  // argument nothing is started, and the reading is marked as not valid although it carries
  // numbers.
  TCounterReading R = ReadCaptureCounters(Engine, *Entries[1], false);
  EXPECT_EQ(R.In, 7000u);
  EXPECT_EQ(R.Out, 300u);
  EXPECT_FALSE(Engine.IsRunning());
  EXPECT_FALSE(R.Valid);  // a stopped engine measures no device
  // Just monitored: the device list is read again and every device of that name is started in
  // turn, so the last one stays.
  R = ReadCaptureCounters(Engine, *Entries[0], true);
  EXPECT_EQ(State->Opened, (std::vector<std::string>{"rpcap://eth0", "rpcap://eth0"}));
  EXPECT_EQ(Engine.InterfaceIndex, 2);
  EXPECT_TRUE(Engine.IsRunning());
  // Starting a capture does not reset the counters: they go on from 7000.
  EXPECT_EQ(R.In, 7000u);
  EXPECT_TRUE(R.Valid);
}
