#pragma once
// Host names to addresses, and the computer's own name.
#include <string>

#include "common/IPAddr.h"

// Starts Winsock and binds the ICMP functions. The program entry calls it early; the echo and the
// resolver also do it themselves on first use.
void StartNetwork();

// Fills List with the addresses of Host in Family, in the resolver's order (an address can repeat,
// once per socket type); false with an empty List when nothing is found.
bool ResolveHostName(const std::string& Host, TAddrType Family, TIPAddrList& List);
// The first IPv4 address (network order) of Host; false when it has none.
bool ResolveHostNameV4(const std::string& Host, uint32_t& Addr);
// The name of an IPv4 address (network order) by a reverse lookup; empty when none is found.
std::string ResolveAddressName(uint32_t Addr);
// The host name of an address of either family; its numeric text when it has none or the lookup
// fails. Blocks on the name service: call it off the GUI thread.
std::string ReverseLookup(const TIPAddr& Address);
// The services database's name of Port (network order) for Protocol ("tcp", "udp"); empty when
// the database does not know it.
std::string PortServiceName(uint16_t Port, const char* Protocol);
// Whether the address-info resolver handles IPv6; asked once per process.
bool IsIPv6Available();
// The NetBIOS name of the computer; empty when the system does not give it.
std::string GetLocalComputerName();
