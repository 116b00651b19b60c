/*
 * Finds Internet gateways by multicasting a search from each local address and collecting the
 * unicast answers. The thread runs Pass about once a second; Search opens the sockets,
 * ReadResponses drains them, and ReadResponse checks an answer, loads the device's service list
 * and files it under its USN. The sockets belong to the discovery thread alone, while the gateway
 * table is shared and touched only under its lock.
 */
#include "engine/UPnPDiscovery.h"

#include "common/IPAddr.h"
#include "common/TextRules.h"
#include "common/Url.h"
#include "engine/AdapterConfig.h"
#include "engine/MainWindowPost.h"
#include "engine/PrivateMessages.h"
#include "platform/MessageBox.h"

namespace {

std::vector<uint32_t> AdapterAddresses() {
  std::vector<uint32_t> R;
  const TAdapterConfigList Adapters;
  for (size_t I = 0; I < Adapters.Count(); ++I)
    for (const uint32_t A : Adapters[I].FIPv4AddrList)
      if (A != 0) R.push_back(A);
  return R;
}

// Header names are case-insensitive; folding only ASCII letters keeps the match independent of the
// locale.
bool StartsWithText(std::string_view Line, std::string_view Prefix) {
  if (Line.size() < Prefix.size()) return false;
  for (size_t I = 0; I < Prefix.size(); ++I) {
    char C = Line[I];
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 32);
    char P = Prefix[I];
    if (P >= 'a' && P <= 'z') P = static_cast<char>(P - 32);
    if (C != P) return false;
  }
  return true;
}

TProcessThread<TUPnPDiscovery> Instance;

}  // namespace

// HOST names the multicast group even when SearchTarget points elsewhere. MX lets a device delay
// its answer by up to a second, and the empty line at the end closes the header.
std::string SSDPSearchRequest() {
  return "M-SEARCH * HTTP/1.1\r\n"
         "HOST: 239.255.255.250:1900\r\n"
         "MAN: \"ssdp:discover\"\r\n"
         "MX: 1\r\n"
         "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n"
         "\r\n";
}

TUPnPDiscovery::TUPnPDiscovery(TUPnPDiscoveryOptions Options) : FOptions(std::move(Options)) {
  // Empty callbacks are filled in here, so the other methods call them without checking.
  if (!FOptions.LocalAddresses) FOptions.LocalAddresses = AdapterAddresses;
  if (!FOptions.NewGateway) FOptions.NewGateway = [] { PostToMainWindowByClass(TM_ROUTERSCHANGED); };
  if (!FOptions.ShowError) FOptions.ShowError = ShowErrorBox;
}

// The thread uses this class's members, so it must have ended before they are destroyed.
TUPnPDiscovery::~TUPnPDiscovery() { Stop(); }

void TUPnPDiscovery::Execute() {
  try {
    while (!Terminated()) {
      // A timeout is the normal tick; any other result of the wait ends the thread without another
      // pass.
      if (Event.WaitFor(1000) != TEvent::wrTimeout || Terminated()) return;
      Pass();
    }
  } catch (const std::exception& E) {
    // Discovery stays off for the rest of the process.
    FOptions.ShowError(std::string("Error in UPnP discovery: ") + E.what());
  }
}

void TUPnPDiscovery::Pass() {
  // The count starts at 0, so the first pass searches at once, then passes 60, 120 and so on.
  if (FPassCount % 60 == 0) Search();
  ReadResponses();
  ++FPassCount;
}

void TUPnPDiscovery::Search() {
  // Closes the previous round's sockets; answers not read by then are lost.
  FSockets.clear();
  const std::string Request = SSDPSearchRequest();
  for (const uint32_t Address : FOptions.LocalAddresses()) {
    try {
      TSocket S(TSocket::skUdp);
      // Port 0 lets the system pick a free port, and the device's answer comes back to it.
      S.Bind({Address, 0});
      try {
        // Binding chooses the interface on Windows; elsewhere the group route would.
        S.SetMulticastInterface(Address);
      } catch (const ESocketError&) {
      }
      S.SendTo(Request, FOptions.SearchTarget);
      // The socket is kept open because the answers arrive on it during later passes.
      FSockets.push_back(std::move(S));
    } catch (const ESocketError&) {
      // An address that cannot send (an adapter going down) is left out of this round.
    }
  }
  std::lock_guard Guard(Gateways.Lock());
  // The keys are collected first because erasing inside the loop would invalidate its iterator.
  std::vector<std::string> Expired;
  for (const auto& [USN, List] : Gateways.Lists)
    if (List->IsExpired()) Expired.push_back(USN);
  for (const std::string& USN : Expired) Gateways.Lists.erase(USN);
}

void TUPnPDiscovery::ReadResponses() {
  for (TSocket& S : FSockets) {
    std::string Datagram;
    TSocketAddress From;
    while (S.WaitReadable(0) && S.ReceiveFrom(Datagram, From, 1000)) ReadResponse(Datagram, From.Addr);
  }
}

void TUPnPDiscovery::ReadResponse(const std::string& Datagram, uint32_t From) {
  std::string USN, Location;
  std::string_view Rest = Datagram;
  // Reads header lines up to the first empty one; a last line without CR LF still counts, and a
  // repeated header overrides the earlier one.
  while (!Rest.empty()) {
    const size_t End = Rest.find("\r\n");
    const std::string_view Line = Rest.substr(0, End);
    Rest = End == std::string_view::npos ? std::string_view() : Rest.substr(End + 2);
    if (Line.empty()) break;
    if (StartsWithText(Line, "USN:")) USN = TrimBlanksAndControls(Line.substr(4));
    else if (StartsWithText(Line, "Location:")) Location = TrimBlanksAndControls(Line.substr(9));
  }
  if (USN.empty() || Location.empty()) return;
  // Anyone can send an answer: only a device's own address may be fetched, never another host
  // that a forged answer names.
  THttpUrl Url;
  uint32_t Host = 0;
  // The host must be a literal IPv4 address equal to the sender's, so a Location with a host name
  // is dropped as well.
  if (!ParseHttpUrl(Location, Url) || !TryStrToIPv4(Url.Host, Host) || Host != From) return;
  // Fetched before the table is locked: the GUI thread waits for that lock.
  auto List = std::make_unique<TUPnPServiceList>(Location);
  std::lock_guard Guard(Gateways.Lock());
  // A repeated answer replaces the old list with the newly fetched one, and only a USN not in the
  // table is announced. A gateway that expired and answers again therefore counts as new.
  auto [It, Added] = Gateways.Lists.insert_or_assign(USN, std::move(List));
  if (Added) FOptions.NewGateway();
}

TUPnPDiscovery& GetUPnPDiscovery() { return Instance.Get(); }

void FreeUPnPDiscovery() { Instance.Free(); }
