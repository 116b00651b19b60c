/*
 * Copies the known networks into rows a dialog can edit and writes the edited rows back by their
 * stored position.
 */
#include "shell/NetworkSelection.h"

#include "common/Exceptions.h"
#include "common/FormatDateTime.h"
#include "engine/Settings.h"

std::vector<TNetworkRow> NetworkRows(const TGatewayInfoList& Networks) {
  const auto F = Locale().Formats();
  std::vector<TNetworkRow> Rows;
  for (size_t I = 0; I < Networks.Count(); ++I) {
    const TGatewayInfo& G = Networks.Items(I);
    Rows.push_back({I, G.Enabled, G.Name, G.MAC, FormatDayPicture(F->ShortDateFormat, static_cast<int>(G.LastUse), *F)});
  }
  return Rows;
}

bool IsCurrentNetwork(const TNetworkRow& Row, const std::string& CurrentMAC) {
  // Without the empty test, a network stored with no MAC would count as current whenever the
  // current address is unknown.
  return !CurrentMAC.empty() && SameTextAscii(Row.MAC, CurrentMAC);
}

void CheckNetworkPolicy(uint8_t Policy) { TFX_ASSERT(Policy == NetworkPolicyAll || Policy == NetworkPolicySelected); }

void ApplyNetworkRows(uint8_t Policy, const std::vector<TNetworkRow>& Rows, TGatewayInfoList& Networks) {
  CheckNetworkPolicy(Policy);
  NetworkPolicy = Policy;
  for (const TNetworkRow& R : Rows) {
    // A position past the end is skipped: with 3 networks, a row for position 3 changes nothing.
    if (R.Network >= Networks.Count()) continue;
    TGatewayInfo& G = Networks.Items(R.Network);
    G.Enabled = R.Enabled;
    G.Name = R.Name;
  }
}
