#include "shell/win32/NetworkSelectionForm.h"

#include <algorithm>
#include <memory>

#include "common/Language.h"
#include "common/Utf.h"
#include "engine/Networks.h"
#include "engine/Settings.h"
#include "platform/Collation.h"
#include "ui/win32/ModalJob.h"

void TNetworkSelectionForm::FormCreate() {
  const HWND H = Handle();
  SetClientSize(460, 330);
  SetCaption(Translate("Networks"));
  PreferenceRadioGroup.Create(H, Translate("Monitor usage in"), 10, 6, 440, 66);
  rbAllNetworks.Create(H, Translate("All networks that I connect to"), 24, 26, 400, 17, true);
  rbSelectedNetworks.Create(H, Translate("Only networks selected below"), 24, 47, 400, 17);
  ListView.Create(H, 10, 82, 440, 206);
  ListView.SetCheckBoxes(true);
  ListView.SetEditableCaptions(true);
  ListView.AddColumn(Translate("Name"), 170);
  ListView.AddColumn(Translate("Gateway MAC Address"), 150);
  ListView.AddColumn(Translate("Last Connect"), 100);
  ListView.OnItemTextColor = [this](int Index) { return IsCurrentRow(Index) ? RGB(0, 128, 0) : CLR_INVALID; };
  ModalControlFrame.Create(H, 450 - ModalControlFrame.FrameWidth(), 297);
  ModalControlFrame.OKButton.SetDefault();
  ModalControlFrame.TranslateUI();
  CenterOn(FOwner);
}

void TNetworkSelectionForm::SetPolicy(uint8_t Policy) {
  CheckNetworkPolicy(Policy);
  rbAllNetworks.SetChecked(Policy == NetworkPolicyAll);
  rbSelectedNetworks.SetChecked(Policy == NetworkPolicySelected);
}

uint8_t TNetworkSelectionForm::Policy() const {
  // With neither button checked the result is 0xFF, which matches neither policy, so
  // CheckNetworkPolicy gets to see the broken state instead of a guessed choice.
  const uint8_t P = rbSelectedNetworks.Checked() ? NetworkPolicySelected : rbAllNetworks.Checked() ? NetworkPolicyAll : 0xFF;
  CheckNetworkPolicy(P);
  return P;
}

void TNetworkSelectionForm::SetRows(const std::vector<TNetworkRow>& Rows) {
  FRows = Rows;
  std::vector<size_t> Order(Rows.size());
  for (size_t I = 0; I < Order.size(); ++I) Order[I] = I;
  // Only the indexes are sorted, and equal names keep their given order. For the names Work and
  // Home, Order becomes 1, 0, so the first list row shows Home and carries the number 1.
  std::stable_sort(Order.begin(), Order.end(), [&](size_t A, size_t B) {
    return CompareTextByLocale(clUserLocale, true, Utf8ToUtf16(Rows[A].Name), Utf8ToUtf16(Rows[B].Name)) < 0;
  });
  ListView.Clear();
  for (size_t R : Order) {
    const int Index = ListView.AddItem({Rows[R].Name, {Rows[R].MAC, Rows[R].LastUse}});
    ListView.SetItemData(Index, static_cast<LPARAM>(R));
    ListView.SetChecked(Index, Rows[R].Enabled);
  }
}

std::vector<TNetworkRow> TNetworkSelectionForm::Rows() const {
  // Starting from a copy of FRows keeps the original order and the fields the user cannot edit;
  // only the tick and the name are taken from the list.
  std::vector<TNetworkRow> Rows = FRows;
  for (int I = 0; I < ListView.ItemCount(); ++I) {
    const auto R = static_cast<size_t>(ListView.ItemData(I));
    if (R >= Rows.size()) continue;
    Rows[R].Enabled = ListView.Checked(I);
    Rows[R].Name = ListView.ItemText(I, 0);
  }
  return Rows;
}

bool TNetworkSelectionForm::IsCurrentRow(int Index) const {
  const auto R = static_cast<size_t>(ListView.ItemData(Index));
  // The bounds test comes first, so a row whose number has no entry in FRows counts as not
  // current.
  return R < FRows.size() && IsCurrentNetwork(FRows[R], FCurrentMAC);
}

bool RunNetworkSelection(HWND Owner, const std::function<void()>& Reidentify) {
  // ARP waits out a silent gateway: asked on a worker before the dialog shows, as before, while
  // the program goes on; a second click meanwhile opens nothing more.
  static bool Asking = false;
  if (Asking) return false;
  auto MAC = std::make_shared<std::string>();
  Asking = true;
  const bool Asked = RunModalJob(
      [MAC] {
        uint32_t Gateway = 0;
        GetDefaultGateway(Gateway, *MAC);
      },
      nullptr, nullptr);
  Asking = false;
  if (!Asked) return false;  // the program is ending
  return RunNetworkSelection(Owner, Reidentify, *MAC);
}

bool RunNetworkSelection(HWND Owner, const std::function<void()>& Reidentify, const std::string& CurrentMAC) {
  TNetworkSelectionForm F(Owner, CurrentMAC);
  F.Create();
  F.SetPolicy(NetworkPolicy);
  F.SetRows(NetworkRows(KnownNetworks));
  if (F.ShowModal() != mrOk) return false;
  // The edited rows must be in KnownNetworks before Reidentify runs, or the current network would
  // be judged by the old ones.
  ApplyNetworkRows(F.Policy(), F.Rows(), KnownNetworks);
  if (Reidentify) Reidentify();
  return true;
}
