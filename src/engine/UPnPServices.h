#pragma once
// The WAN counter services of one Internet gateway device, read from its UPnP description, and the
// SOAP calls that read a service's byte counters.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "common/DateTime.h"

inline constexpr const char* WANCommonInterfaceConfigType = "urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1";
// A gateway on the LAN answers within a few seconds or not at all: the limit of each wait for it,
// and of a whole description fetch or SOAP call.
inline constexpr int UPnPDeviceTimeoutMs = 4000;

class TUPnPServiceItem {
public:
  std::string FID;            // the serviceId
  std::string FControlUrl;    // absolute
  std::string FFriendlyName;  // the root device's, or the offering device's when the root has none

  // The counters by SOAP on the caller's thread: 0 for a status other than 200 or no answer;
  // transport failures raise EHttpError, a counter that is no number EConvertError.
  uint64_t GetRecvBytes() const { return GetBytes("TotalBytesReceived"); }
  uint64_t GetSentBytes() const { return GetBytes("TotalBytesSent"); }
  uint64_t GetBytes(const std::string& Action) const;
};

// The services of one gateway, by the UDN of the device that offers each.
class TUPnPServiceList {
public:
  // Fetches and reads the description at Location; a description that cannot be fetched or read
  // leaves the list empty (the gateway is known all the same). A service whose control URL leaves
  // the host of Location is not kept: a description must not send the poller to another host.
  explicit TUPnPServiceList(const std::string& Location);
  // A list read from a description already at hand (no fetch).
  TUPnPServiceList(const std::string& Location, const std::string& Description);

  // 300 whole seconds or more since the list was made.
  bool IsExpired() const;

  std::string FLocation;
  TDateTime FDateTime;  // local time of creation
  std::map<std::string, std::unique_ptr<TUPnPServiceItem>> Items;

private:
  void ReadDescription(const std::string& Description);
};

// The SOAP body and the SOAPAction header value of one counter call.
std::string CounterRequestBody(const std::string& Action);
std::string CounterSoapAction(const std::string& Action);
// The counter in a SOAP reply: the text of the first element named "New" + Action (any letter case);
// 0 when there is none.
uint64_t ReadCounterReply(const std::string& Reply, const std::string& Action);
