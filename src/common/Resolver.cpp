/*
 * Picks the first IPv4 address of a host; Addr keeps its old value when the lookup fails.
 */
#include "common/Resolver.h"

bool ResolveHostNameV4(const std::string& Host, uint32_t& Addr) {
  TIPAddrList List;
  if (!ResolveHostName(Host, atIPv4, List)) return false;
  Addr = List.front().V4Addr;
  return true;
}
