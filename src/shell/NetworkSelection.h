#pragma once
// The network selection dialog's rows over the known networks, and what OK writes back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Networks.h"

inline constexpr uint8_t NetworkPolicyAll = 0;
inline constexpr uint8_t NetworkPolicySelected = 1;

// One list row: the network it shows (its position in the known list) and what the user may edit.
struct TNetworkRow {
  size_t Network = 0;
  bool Enabled = false;
  std::string Name;
  std::string MAC;
  std::string LastUse;  // the short date
};

// One row per known network, in list order.
std::vector<TNetworkRow> NetworkRows(const TGatewayInfoList& Networks);
// The row of the network the computer is on: its gateway's hardware address, letter case ignored.
bool IsCurrentNetwork(const TNetworkRow& Row, const std::string& CurrentMAC);
// The policy is 0 or 1; anything else is a broken invariant.
void CheckNetworkPolicy(uint8_t Policy);
// OK: NetworkPolicy := Policy, and every row's tick and name into its network.
void ApplyNetworkRows(uint8_t Policy, const std::vector<TNetworkRow>& Rows, TGatewayInfoList& Networks);
