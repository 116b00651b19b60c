/*
 * Finds the byte counter services in a gateway's description and polls them by SOAP. A list's
 * constructor fetches the description or takes it as text, then ReadDescription parses it and
 * WalkDevice fills Items from the device tree. Later an item's GetBytes posts a request built from
 * one action name, and ReadCounterReply picks the matching element out of the answer. Description
 * failures stay quiet and leave Items empty, whereas a counter call can throw.
 */
#include "engine/UPnPServices.h"

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "common/HttpClient.h"
#include "common/IniFile.h"
#include "common/Url.h"
#include "common/XmlReader.h"

namespace {

// The host of an http URL in lower case; empty when Url is none.
std::string UrlHost(const std::string& Url) {
  THttpUrl Parts;
  if (!ParseHttpUrl(Url, Parts)) return {};
  for (char& C : Parts.Host)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + 32);
  return Parts.Host;
}

// Adds the WAN counter services of Device and of its sub-devices at any depth, those whose control
// URL is on Host.
void WalkDevice(const TXmlElement& Device, const std::string& RootName, const std::string& BaseUrl,
                const std::string& Host, std::map<std::string, std::unique_ptr<TUPnPServiceItem>>& Items) {
  if (const TXmlElement* Services = Device.Child("serviceList")) {
    for (const auto& Service : Services->Children) {
      if (Service->ChildText("serviceType") != WANCommonInterfaceConfigType) continue;
      auto Item = std::make_unique<TUPnPServiceItem>();
      Item->FFriendlyName = RootName.empty() ? Device.ChildText("friendlyName") : RootName;
      Item->FID = Service->ChildText("serviceId");
      Item->FControlUrl = ResolveUrlReference(BaseUrl, Service->ChildText("controlURL"));
      // Two URLs that do not parse would both give an empty host and compare equal, so an empty
      // Host is refused first. The port is not compared.
      if (Host.empty() || UrlHost(Item->FControlUrl) != Host) continue;
      // A second service of one device keeps the first.
      Items.try_emplace(Device.ChildText("UDN"), std::move(Item));
    }
  }
  if (const TXmlElement* Devices = Device.Child("deviceList"))
    for (const auto& Sub : Devices->Children) WalkDevice(*Sub, RootName, BaseUrl, Host, Items);
}

// A client for a LAN device: short waits, and an end to the whole exchange however the device
// drips its bytes.
THttpClient DeviceClient() {
  THttpClient Client;
  Client.TimeoutMs = UPnPDeviceTimeoutMs;
  // The deadline is fixed when the client is made, so each exchange needs a new client. A device
  // that sends a byte every 3 seconds stays within each 4000 ms wait, but a status callback after
  // 4 seconds returns false.
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(UPnPDeviceTimeoutMs);
  Client.OnStatus = [End](THttpClient::THttpStatusReason, size_t) { return std::chrono::steady_clock::now() < End; };
  return Client;
}

bool SameTextAsciiView(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    char X = A[I], Y = B[I];
    if (X >= 'A' && X <= 'Z') X = static_cast<char>(X + 32);
    if (Y >= 'A' && Y <= 'Z') Y = static_cast<char>(Y + 32);
    if (X != Y) return false;
  }
  return true;
}

class TCounterReader : public IXmlEvents {
public:
  explicit TCounterReader(std::string Name) : FName(std::move(Name)) {}
  bool StartElement(const std::string& Name, const TXmlAttributes&) override {
    if (!FInside && SameTextAsciiView(Name, FName)) FInside = FFound = true;
    return true;
  }
  // FInside is never cleared, so the next end tag after the match has to stop the reading by
  // returning false; otherwise text of later elements would be added to the counter.
  bool EndElement(const std::string&) override { return !FInside; }
  bool Characters(const std::string& Text) override {
    if (FInside) FText += Text;
    return true;
  }
  bool Found() const { return FFound; }
  const std::string& Text() const { return FText; }

private:
  std::string FName, FText;
  bool FInside = false, FFound = false;
};

}  // namespace

std::string CounterSoapAction(const std::string& Action) {
  return std::string("\"") + WANCommonInterfaceConfigType + "#Get" + Action + "\"";
}

// The element name must agree with the one CounterSoapAction puts after the #. Action goes in
// unescaped, so it must be valid inside an XML name.
std::string CounterRequestBody(const std::string& Action) {
  return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
                     "<s:Envelope s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\" "
                     "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">\r\n"
                     "<s:Body>\r\n"
                     "<u:Get") +
         Action + " xmlns:u=\"" + WANCommonInterfaceConfigType + "\" />\r\n</s:Body>\r\n</s:Envelope>\r\n";
}

uint64_t ReadCounterReply(const std::string& Reply, const std::string& Action) {
  TCounterReader Reader("New" + Action);
  ReadXmlEvents(Reply, Reader);
  if (!Reader.Found()) return 0;
  int64_t Value;
  if (!TryStrToInt64(Reader.Text(), Value)) throw EConvertError("'" + Reader.Text() + "' is not a valid integer value");
  return static_cast<uint64_t>(Value);
}

uint64_t TUPnPServiceItem::GetBytes(const std::string& Action) const {
  THttpClient Client = DeviceClient();
  const THttpResponse R =
      Client.Post(FControlUrl, "text/xml", CounterRequestBody(Action), {{"SOAPAction", CounterSoapAction(Action)}});
  if (R.Status != 200) return 0;
  return ReadCounterReply(R.Body, Action);
}

TUPnPServiceList::TUPnPServiceList(const std::string& Location) : FLocation(Location), FDateTime(Now()) {
  std::string Description;
  try {
    THttpClient Client = DeviceClient();
    const THttpResponse R = Client.Get(Location);
    // FLocation and FDateTime are already set here, so an empty list expires like a full one.
    if (R.Status != 200) return;
    Description = R.Body;
  } catch (const Exception&) {
    return;
  }
  ReadDescription(Description);
}

TUPnPServiceList::TUPnPServiceList(const std::string& Location, const std::string& Description)
    : FLocation(Location), FDateTime(Now()) {
  ReadDescription(Description);
}

void TUPnPServiceList::ReadDescription(const std::string& Description) {
  std::unique_ptr<TXmlElement> Root;
  try {
    Root = ParseXmlDocument(Description);
  } catch (const EXmlError&) {
    // Any device of the network can answer a search: a broken description must not end discovery.
    return;
  }
  if (!Root) return;
  const std::string UrlBase = Root->ChildText("URLBase");
  // Relative control URLs resolve against URLBase, but the host they must match is that of
  // FLocation: with a URLBase on another host, relative ones are dropped.
  const std::string BaseUrl = UrlBase.empty() ? FLocation : UrlBase;
  if (const TXmlElement* Device = Root->Child("device"))
    WalkDevice(*Device, Device->ChildText("friendlyName"), BaseUrl, UrlHost(FLocation), Items);
}

bool TUPnPServiceList::IsExpired() const {
  // TDateTime counts days, hence the factor. Rounding to whole milliseconds absorbs the error of
  // the day fraction: 299999 ms gives 299 and is still fresh, 300000 ms gives 300 and is expired.
  // Through fabs, a clock set back far enough expires the list too.
  const double Ms = std::fabs(Now() - FDateTime) * 86400000.0;
  return static_cast<int64_t>(std::llround(Ms)) / 1000 >= 300;
}
