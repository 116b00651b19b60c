/*
 * Checks how gateway descriptions become service items, how an item reads its byte counters over
 * SOAP, and how discovery fills its table from the answers to a search. HTTP servers and an SSDP
 * responder on loopback play the devices, apart from the last test, which needs a network
 * namespace. Most discovery tests call Pass to send the search and ReadResponses to collect
 * answers and fetch descriptions; the answers come from the responder's own thread, so the tests
 * poll up to a time limit. Expiry follows a fake clock, while network waits run in real time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "../common/SilentPeer.h"
#include "../common/TestHttpServer.h"
#include "../common/WaitUntil.h"
#include "common/DateTime.h"
#include "common/XmlReader.h"
#include "engine/UPnPDiscovery.h"
#include "platform/FakeClock.h"

namespace {

// A gateway's description: the counter service sits three devices below the root, which has no
// URLBase; a second root-level WAN device without a friendly name of the root is tested apart.
std::string Description(const std::string& UrlBase = {}) {
  // The text makes the parser choose: the first service has another type, and the wanted type
  // occurs twice in the deepest device, where the first is to win. That device has a friendly name
  // of its own, "Deep", but the tests expect the name of the root device. An empty UrlBase leaves
  // the element out altogether.
  return R"(<?xml version="1.0"?>
<root xmlns="urn:schemas-upnp-org:device-1-0">)" +
         (UrlBase.empty() ? std::string() : "<URLBase>" + UrlBase + "</URLBase>") + R"(
 <device>
  <deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>
  <friendlyName>Home Gateway</friendlyName><UDN>uuid:root</UDN>
  <serviceList><service><serviceType>urn:schemas-upnp-org:service:Layer3Forwarding:1</serviceType>
   <serviceId>urn:upnp-org:serviceId:L3Forwarding1</serviceId><controlURL>/ctl/L3F</controlURL></service></serviceList>
  <deviceList><device><friendlyName>WAN</friendlyName><UDN>uuid:wan</UDN>
   <deviceList><device><UDN>uuid:wanconn</UDN>
    <deviceList><device><friendlyName>Deep</friendlyName><UDN>uuid:deep</UDN>
     <serviceList>
      <service><serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>
       <serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId><controlURL>/ctl/CmnIfCfg</controlURL></service>
      <service><serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>
       <serviceId>second</serviceId><controlURL>/other</controlURL></service>
     </serviceList></device></deviceList>
   </device></deviceList>
  </device></deviceList>
 </device>
</root>)";
}

// The response element is named for the received counter even when a test puts the sent counter
// inside, so a value is found by the inner element alone.
std::string SoapReply(const std::string& Element, const std::string& Value) {
  return "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
         "<u:GetTotalBytesReceivedResponse xmlns:u=\"urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1\">"
         "<" + Element + ">" + Value + "</" + Element + "></u:GetTotalBytesReceivedResponse></s:Body></s:Envelope>";
}

// Answers every search sent to it, from 127.0.0.1, with each of Responses (each sent Repeat times).
class TTestSSDPResponder {
public:
  // Port 0 lets the system pick a free port, which Address then reports. The thread starts in the
  // body, when the socket is bound and the members declared after FThread, such as the lock,
  // exist.
  TTestSSDPResponder() : FSocket(TSocket::skUdp) {
    FSocket.Bind({LoopbackAddress(), 0});
    FThread = std::thread([this] { Serve(); });
  }
  // Serve notices FStop after one receive timeout at the latest. Joining here keeps it from using
  // the socket and the lists while they are destroyed.
  ~TTestSSDPResponder() {
    FStop = true;
    FThread.join();
  }
  TSocketAddress Address() const { return FSocket.LocalAddress(); }
  void SetResponses(std::vector<std::string> R, int Repeat = 1) {
    std::lock_guard G(FLock);
    FResponses = std::move(R);
    FRepeat = Repeat;
  }
  std::vector<std::string> Searches() const {
    std::lock_guard G(FLock);
    return FSearches;
  }

private:
  void Serve() {
    while (!FStop) {
      std::string D;
      TSocketAddress From;
      // The timeout brings the loop back to its FStop check when no search arrives.
      if (!FSocket.ReceiveFrom(D, From, 50)) continue;
      // The lock is held from recording the search until the last answer is sent. Whoever sees a
      // search through Searches can therefore rely on its answers being on their way.
      std::lock_guard G(FLock);
      FSearches.push_back(D);
      for (const std::string& R : FResponses)
        for (int I = 0; I < FRepeat; ++I) FSocket.SendTo(R, From);
    }
  }
  TSocket FSocket;
  std::thread FThread;
  std::atomic<bool> FStop{false};
  mutable std::mutex FLock;
  std::vector<std::string> FResponses, FSearches;
  int FRepeat = 1;
};

// Puts the header reader to the test: a lower-case "usn", blanks and a tab around its value, and a
// second USN after the blank line that ends the headers and must not replace the first.
std::string Answer(const std::string& USN, const std::string& Location) {
  return "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n"
         "usn:  " + USN + " \t\r\nLOCATION: " + Location + "\r\n\r\nUSN: ignored-after-the-blank-line\r\n";
}

class UPnPDiscoveryTest : public ::testing::Test {
protected:
  UPnPDiscoveryTest() : Scoped(Clock) {
    Http.Set("/desc.xml", 200, Description());
    TUPnPDiscoveryOptions O;
    // Sends the searches to the responder's loopback port in place of the SSDP group.
    O.SearchTarget = Responder.Address();
    // One local address means one socket, so each searching pass reaches the responder as a single
    // search.
    O.LocalAddresses = [] { return std::vector<uint32_t>{LoopbackAddress()}; };
    O.NewGateway = [this] { ++NewGateways; };
    // Built last, since its options need the responder's port. It is declared after the server and
    // the responder, so it is also destroyed before them.
    Discovery = std::make_unique<TUPnPDiscovery>(O);
  }

  // Runs a pass, then reads until the responder has seen SearchCount searches in all (it answers
  // each before it shows it) and the table has Count gateways: the answers come back asynchronously.
  void PassUntil(size_t Count, size_t SearchCount = 1) {
    Discovery->Pass();
    WaitUntil(
        [&] {
          Discovery->ReadResponses();
          // Both conditions are needed: after an earlier pass the table may already hold Count
          // gateways, and then the number of searches shows that this pass was answered.
          return Table().size() >= Count && Responder.Searches().size() >= SearchCount;
        },
        10000);
    // Leaves time for answers that Count cannot reveal, such as a repeat from a known gateway or
    // one that is to be ignored, before they are read below.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Discovery->ReadResponses();
  }
  // Up to the next search: 59 passes that only read.
  void PassesWithoutSearch() {
    // The first pass searches and passes 2 to 60 do not, so the Pass that follows in PassUntil is
    // the 61st and searches again.
    for (int I = 0; I < 59; ++I) Discovery->Pass();
  }
  // Hands out the map without taking its lock. The test that reads it beside a second thread takes
  // the lock there or joins that thread first.
  std::map<std::string, std::unique_ptr<TUPnPServiceList>>& Table() { return Discovery->Gateways.Lists; }

  TFakeClock Clock{TLocalTime{2026, 12, 21, 10, 0, 0, 0}};
  TScopedClock Scoped;
  TTestHttpServer Http;
  TTestSSDPResponder Responder;
  std::unique_ptr<TUPnPDiscovery> Discovery;
  int NewGateways = 0;
};

}  // namespace

TEST(UPnPServices, ReadsTheCounterServiceOfANestedDevice) {
  const TUPnPServiceList L("http://10.0.0.1:5000/rootDesc.xml", Description());
  ASSERT_EQ(L.Items.size(), 1u);
  const auto& [UDN, Item] = *L.Items.begin();
  // The key is the UDN of the device that holds the service, while the friendly name comes from
  // the root device.
  EXPECT_EQ(UDN, "uuid:deep");
  EXPECT_EQ(Item->FFriendlyName, "Home Gateway");
  EXPECT_EQ(Item->FID, "urn:upnp-org:serviceId:WANCommonIFC1");
  EXPECT_EQ(Item->FControlUrl, "http://10.0.0.1:5000/ctl/CmnIfCfg");

  const TUPnPServiceList Based("http://10.0.0.1:5000/rootDesc.xml", Description("http://10.0.0.1:80/base/"));
  // The control URL begins with a slash, so it replaces the path "/base/" and keeps just the host
  // and port of the URLBase.
  EXPECT_EQ(Based.Items.begin()->second->FControlUrl, "http://10.0.0.1:80/ctl/CmnIfCfg");
}

TEST(UPnPServices, DescriptionsWithoutUsefulContent) {
  // The name stands after the service list and the service has no id, so neither the order nor a
  // missing id may cost the item.
  const std::string Flat =
      "<root><device><UDN>uuid:a</UDN><serviceList><service>"
      "<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>"
      "<controlURL>ctl</controlURL></service><service>"
      "<serviceType> urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType></service>"
      "</serviceList><friendlyName>Own</friendlyName></device></root>";
  const TUPnPServiceList L("http://h/d/desc.xml", Flat);
  ASSERT_EQ(L.Items.size(), 1u);
  EXPECT_EQ(L.Items.at("uuid:a")->FFriendlyName, "Own");
  // Without a leading slash, "ctl" replaces the last part of the description's path: /d/desc.xml
  // becomes /d/ctl.
  EXPECT_EQ(L.Items.at("uuid:a")->FControlUrl, "http://h/d/ctl");
  // Missing devices, an unclosed element and text that is no XML all give an empty list; the
  // constructor does not throw for them.
  for (const char* Doc : {"", "<root/>", "<root><device/></root>", "<root><device>", "not xml at all"})
    EXPECT_TRUE(TUPnPServiceList("http://h/", Doc).Items.empty()) << Doc;
}

TEST(UPnPServices, ControlUrlsStayOnTheHostOfTheDescription) {
  const std::string Location = "http://10.0.0.1:5000/rootDesc.xml";
  struct {
    std::string UrlBase, ControlUrl;
    bool Kept;
  } Cases[] = {
      {"", "/ctl", true},
      {"http://10.0.0.1:80/base/", "ctl", true},  // another port of the same host
      {"", "http://10.0.0.1:49152/ctl", true},
      {"http://10.0.0.9/", "/ctl", false},
      {"", "http://10.0.0.9/ctl", false},
      {"", "//192.168.1.1/ctl", false},
  };
  for (const auto& C : Cases) {
    const std::string Doc = "<root>" + (C.UrlBase.empty() ? std::string() : "<URLBase>" + C.UrlBase + "</URLBase>") +
                            "<device><UDN>uuid:a</UDN><serviceList><service><serviceType>" +
                            WANCommonInterfaceConfigType + "</serviceType><controlURL>" + C.ControlUrl +
                            "</controlURL></service></serviceList></device></root>";
    EXPECT_EQ(TUPnPServiceList(Location, Doc).Items.size(), C.Kept ? 1u : 0u) << C.UrlBase << C.ControlUrl;
  }
}

TEST(UPnPServices, AHangingDeviceIsGivenUpWithinSeconds) {
  TSilentPeer Device;
  TUPnPServiceItem Item;
  Item.FControlUrl = Device.Url("/ctl");
  // Measured on the steady clock, since the limits under test are real socket waits.
  const auto Start = std::chrono::steady_clock::now();
  EXPECT_THROW(Item.GetRecvBytes(), EHttpError);
  // The same silence throws from a counter call but leaves a list empty, because a list that
  // cannot be fetched is a normal result.
  EXPECT_TRUE(TUPnPServiceList(Device.Url("/desc.xml")).Items.empty());
  // Two exchanges, each within its limit (a wait may start just before the whole one ends).
  EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(4 * UPnPDeviceTimeoutMs));
}

TEST(UPnPServices, ListsExpireAfterFiveMinutes) {
  // Starting at 23:58 takes the five minutes across midnight, so a comparison of times of day
  // without the date would fail.
  TFakeClock Clock(TLocalTime{2026, 12, 21, 23, 58, 0, 0});
  TScopedClock Scoped(Clock);
  const TUPnPServiceList L("http://h/", "<root/>");
  // One millisecond short of five minutes is still valid; at exactly five minutes, 00:03:00.000,
  // the list has expired.
  Clock.Set({2026, 12, 22, 0, 2, 59, 999});
  EXPECT_FALSE(L.IsExpired());
  Clock.Set({2026, 12, 22, 0, 3, 0, 0});
  EXPECT_TRUE(L.IsExpired());
}

TEST(UPnPServices, FetchesTheDescriptionOrStaysEmpty) {
  TTestHttpServer Http;
  Http.Set("/desc.xml", 200, Description());
  // The body is a good description, so an empty list for this address shows that the status alone
  // rejects it.
  Http.Set("/gone.xml", 500, Description());
  EXPECT_EQ(TUPnPServiceList(Http.Url("/desc.xml")).Items.at("uuid:deep")->FControlUrl, Http.Url("/ctl/CmnIfCfg"));
  EXPECT_TRUE(TUPnPServiceList(Http.Url("/gone.xml")).Items.empty());
  // A connection that fails and a text that is no URL end the same way, as an empty list without
  // an exception.
  EXPECT_TRUE(TUPnPServiceList("http://127.0.0.1:1/desc.xml").Items.empty());
  EXPECT_TRUE(TUPnPServiceList("not a url").Items.empty());
  EXPECT_EQ(Http.Requests()[0].Method, "GET");
  EXPECT_EQ(Http.Requests()[0].Header("Connection"), "close");
}

TEST(UPnPServices, CounterCallSendsTheSoapRequest) {
  TTestHttpServer Http;
  Http.Set("/ctl", 200, SoapReply("NewTotalBytesSent", "123"));
  TUPnPServiceItem Item;
  Item.FControlUrl = Http.Url("/ctl");
  EXPECT_EQ(Item.GetSentBytes(), 123u);
  const auto R = Http.Requests().at(0);
  EXPECT_EQ(R.Method, "POST");
  EXPECT_EQ(R.Header("Content-Type"), "text/xml");
  EXPECT_EQ(R.Header("SOAPAction"), "\"urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1#GetTotalBytesSent\"");
  // Compared as a whole, so the line ends and the order of the attributes are fixed along with the
  // content.
  EXPECT_EQ(R.Body,
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
            "<s:Envelope s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
            "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
            "<s:Body>\r\n"
            "<u:GetTotalBytesSent xmlns:u=\"urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1\" />\r\n"
            "</s:Body>\r\n"
            "</s:Envelope>\r\n");
  EXPECT_EQ(Item.GetRecvBytes(), 0u);  // a reply without the received counter
  // The second call differs from the first in its action name, which shows that each counter asks
  // for its own action.
  EXPECT_EQ(Http.Requests().at(1).Header("SOAPAction"),
            "\"urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1#GetTotalBytesReceived\"");
}

TEST(UPnPServices, CounterReplies) {
  // Element names are matched without regard to case, but a "u:" prefix makes a different name and
  // gives 0, as do the wrong counter and status 500. The value 12345678901234 does not fit in 32
  // bits and must come through whole.
  struct TCase {
    int Status;
    std::string Body;
    uint64_t Want;
  } Cases[] = {
      {200, SoapReply("NewTotalBytesReceived", "4294967295"), 4294967295u},
      {200, SoapReply("newtotalbytesRECEIVED", "17"), 17u},
      {200, SoapReply("u:NewTotalBytesReceived", "17"), 0u},
      {200, SoapReply("NewTotalBytesSent", "17"), 0u},
      {200, SoapReply("NewTotalBytesReceived", "12345678901234"), 12345678901234u},
      {500, SoapReply("NewTotalBytesReceived", "17"), 0u},
  };
  TTestHttpServer Http;
  TUPnPServiceItem Item;
  Item.FControlUrl = Http.Url("/ctl");
  for (const auto& C : Cases) {
    Http.Set("/ctl", C.Status, C.Body);
    EXPECT_EQ(Item.GetRecvBytes(), C.Want) << C.Body;
  }
  // A reply that is no XML reaches the caller, as a transport failure does.
  Http.Set("/ctl", 200, "");
  EXPECT_THROW(Item.GetRecvBytes(), EXmlError);
  Http.Set("/ctl", 200, SoapReply("NewTotalBytesReceived", "many"));
  // A counter that is present but is no number throws, unlike a missing one, which reads as 0.
  // Callers must therefore expect conversion, XML and HTTP errors from this call.
  EXPECT_THROW(Item.GetRecvBytes(), EConvertError);
  Item.FControlUrl = "http://127.0.0.1:1/ctl";
  EXPECT_THROW(Item.GetRecvBytes(), EHttpError);
}

TEST_F(UPnPDiscoveryTest, SearchesAndKeepsEachGatewayOnce) {
  // The responder sends this answer twice for one search, so the second meets a gateway that is
  // already in the table.
  Responder.SetResponses({Answer("uuid:gw::urn:schemas-upnp-org:device:InternetGatewayDevice:1", Http.Url("/desc.xml"))},
                         2);
  PassUntil(1);
  ASSERT_EQ(Responder.Searches().size(), 1u);
  EXPECT_EQ(Responder.Searches()[0], SSDPSearchRequest());
  EXPECT_EQ(SSDPSearchRequest(),
            "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 1\r\n"
            "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n\r\n");
  EXPECT_EQ(Discovery->SocketCount(), 1u);
  ASSERT_EQ(Table().size(), 1u);
  // The whole USN is the key, with the blanks and the tab around it trimmed off.
  EXPECT_EQ(Table().begin()->first, "uuid:gw::urn:schemas-upnp-org:device:InternetGatewayDevice:1");
  EXPECT_EQ(Table().begin()->second->Items.at("uuid:deep")->FControlUrl, Http.Url("/ctl/CmnIfCfg"));
  // The callback reports a new key and not each answer, so the repeat does not raise it.
  EXPECT_EQ(NewGateways, 1);
  // Both answers fetched the description.
  EXPECT_EQ(Http.Requests().size(), 2u);
}

TEST_F(UPnPDiscoveryTest, AnswersWithoutUsnOrLocationAreIgnored) {
  // Three answers lack a USN, a location or the content of both. The usable one is sent after
  // them, and its description is not on the server.
  Responder.SetResponses({"HTTP/1.1 200 OK\r\nUSN: uuid:x\r\n\r\n", "HTTP/1.1 200 OK\r\nLOCATION: " + Http.Url("/desc.xml") + "\r\n\r\n",
                          "HTTP/1.1 200 OK\r\nUSN:\r\nLocation: \r\n\r\n",
                          Answer("uuid:late", Http.Url("/missing.xml"))});
  PassUntil(1);
  ASSERT_EQ(Table().size(), 1u);
  // A gateway whose description cannot be read is known all the same.
  EXPECT_TRUE(Table().at("uuid:late")->Items.empty());
  EXPECT_EQ(NewGateways, 1);
}

TEST_F(UPnPDiscoveryTest, AnAnswerNamingAnotherHostIsNotFetched) {
  // The answers come from 127.0.0.1; one of them sends the description fetch to 127.0.0.2.
  TSocket Elsewhere(TSocket::skTcp);
  Elsewhere.Bind({0x0200007F, 0});
  Elsewhere.Listen();
  const std::string Spoofed = "http://127.0.0.2:" + std::to_string(Elsewhere.LocalAddress().Port) + "/desc.xml";
  Responder.SetResponses({Answer("uuid:spoofed", Spoofed), Answer("uuid:named", "http://localhost:" +
                                                                                    std::to_string(Http.Port()) + "/desc.xml"),
                          Answer("uuid:real", Http.Url("/desc.xml"))});
  PassUntil(1);
  // The answer that says "localhost" is dropped as well, although its server is the same one: a
  // location must give the sender's address, not a name for it.
  ASSERT_EQ(Table().size(), 1u);
  EXPECT_EQ(Table().begin()->first, "uuid:real");
  // A listening socket turns readable when a connection waits to be accepted, so there is no need
  // to accept one to find out.
  EXPECT_FALSE(Elsewhere.WaitReadable(0));  // nobody connected there
  // This one request belongs to uuid:real; a fetch for uuid:named would have reached the same
  // server and made it two.
  EXPECT_EQ(Http.Requests().size(), 1u);
}

TEST_F(UPnPDiscoveryTest, ADescriptionIsFetchedWithTheTableFree) {
  TSilentPeer Device;
  Responder.SetResponses({Answer("uuid:hangs", Device.Url("/desc.xml"))});
  Discovery->Pass();
  // Takes the part of the discovery thread, because ReadResponses blocks for as long as it waits
  // for the silent device.
  std::thread Reader([&] {
    WaitUntil([&] {
      Discovery->ReadResponses();
      std::lock_guard G(Discovery->Gateways.Lock());
      return !Table().empty();
    }, 10000);
  });
  // While discovery waits for the device, the table's other users (the GUI thread) get it at once.
  const bool Connected = WaitUntil([&] { return Device.Connected(); }, 10000);
  const bool Free = Discovery->Gateways.Lock().try_lock();
  if (Free) Discovery->Gateways.Lock().unlock();
  Reader.join();
  EXPECT_TRUE(Connected);
  EXPECT_TRUE(Free);
  // Known all the same, with nothing to poll.
  ASSERT_EQ(Table().size(), 1u);
  EXPECT_TRUE(Table().at("uuid:hangs")->Items.empty());
}

TEST_F(UPnPDiscoveryTest, SilentGatewaysExpireAtASearchFiveMinutesOn) {
  // Both gateways point to the same description, so they differ by their USN alone.
  Responder.SetResponses({Answer("uuid:a", Http.Url("/desc.xml")), Answer("uuid:b", Http.Url("/desc.xml"))});
  PassUntil(2);
  ASSERT_EQ(Table().size(), 2u);
  // Four minutes on, only a answers: its list is made anew, b's ages on.
  Responder.SetResponses({Answer("uuid:a", Http.Url("/desc.xml"))});
  Clock.Set({2026, 12, 21, 10, 4, 0, 0});
  PassesWithoutSearch();
  // Two gateways are already in the table, so the second search is what this call waits for.
  PassUntil(2, 2);
  EXPECT_EQ(Responder.Searches().size(), 2u);
  EXPECT_EQ(Table().size(), 2u);
  // Renewing the list of a known gateway does not count as finding a new one, so the number stays
  // at two.
  EXPECT_EQ(NewGateways, 2);
  // Five minutes after b's last answer: gone at that search; a (one minute old) stays.
  Responder.SetResponses({});
  // b last answered at 10:00 and is now exactly five minutes old, which counts as expired; a was
  // renewed at 10:04.
  Clock.Set({2026, 12, 21, 10, 5, 0, 0});
  PassesWithoutSearch();
  // Two entries would satisfy a count of 1 as well, so again the search, now the third, ends the
  // wait. Expired lists are removed as part of a searching pass.
  PassUntil(1, 3);
  ASSERT_EQ(Table().size(), 1u);
  EXPECT_EQ(Table().begin()->first, "uuid:a");
}

TEST_F(UPnPDiscoveryTest, TheThreadSearchesOnItsOwnAndStops) {
  Responder.SetResponses({Answer("uuid:t", Http.Url("/desc.xml"))});
  // From here to Stop the passes run on discovery's own thread, so the test looks only at the
  // responder, whose accessor takes a lock.
  Discovery->Start();
  // Waits at most 100 times 50 ms, five seconds of real time, as the fake clock does not move by
  // itself.
  for (int I = 0; I < 100 && Responder.Searches().empty(); ++I) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Responder.Searches().size(), 1u);
  Discovery->Stop();
  // Stop returns with the thread finished, and the empty message shows that no error ended it.
  EXPECT_TRUE(Discovery->Finished());
  EXPECT_EQ(Discovery->FatalMessage(), "");
}

// Run by ssdp/run_in_netns.sh inside a namespace with no route out, where a pretend gateway listens
// on the SSDP group; skipped anywhere else, so nothing is ever sent to the group from this machine's
// own network.
TEST(UPnPMulticast, FindsTheGatewayThroughTheGroup) {
  if (!std::getenv("TRAFNIX_SSDP_NETNS")) GTEST_SKIP() << "only inside the test's network namespace";
  std::atomic<int> NewGateways{0};
  // SearchTarget keeps its default here, so the search goes to the multicast group, a path the
  // other tests replace with the responder's address.
  TUPnPDiscoveryOptions O;
  O.LocalAddresses = [] { return std::vector<uint32_t>{LoopbackAddress()}; };
  O.NewGateway = [&] { ++NewGateways; };
  TUPnPDiscovery D(O);
  D.Pass();
  // Gives the gateway up to 1000 times 10 ms to answer. No discovery thread was started, so this
  // thread alone changes the table and can look at it without the lock.
  for (int I = 0; I < 1000 && D.Gateways.Lists.empty(); ++I) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    D.ReadResponses();
  }
  std::lock_guard Guard(D.Gateways.Lock());
  // An ASSERT, so that the lookups below do not run on an empty table.
  ASSERT_EQ(D.Gateways.Lists.size(), 1u);
  const auto& List = *D.Gateways.Lists.at("uuid:ns-root::urn:schemas-upnp-org:device:InternetGatewayDevice:1");
  const TUPnPServiceItem& Item = *List.Items.at("uuid:ns-wan");
  EXPECT_EQ(Item.FFriendlyName, "Namespace Gateway");
  // A value above 2^32 shows that the counter keeps its full width on the way from the device.
  EXPECT_EQ(Item.GetRecvBytes(), 1234567890123u);
  EXPECT_EQ(Item.GetSentBytes(), 987654321u);
  EXPECT_EQ(NewGateways, 1);
}
