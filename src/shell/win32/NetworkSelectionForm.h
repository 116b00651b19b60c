#pragma once
// "Networks": whether usage is counted in every network or only in the ticked ones, and the known
// networks with their tick and an editable name. The network the computer is on shows in green.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "shell/NetworkSelection.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Frames.h"
#include "ui/win32/ListView.h"

class TNetworkSelectionForm : public TDialogForm {
public:
  // CurrentMAC: the hardware address text of the default gateway, empty when none answers.
  TNetworkSelectionForm(HWND Owner, std::string CurrentMAC) : TDialogForm(Owner), FCurrentMAC(std::move(CurrentMAC)) {}

  TGroupBox PreferenceRadioGroup;
  TRadioButton rbAllNetworks, rbSelectedNetworks;
  TListView ListView;
  TModalControlFrame ModalControlFrame;

  // The radio item of a policy (0 or 1; anything else is a broken invariant), and back.
  void SetPolicy(uint8_t Policy);
  uint8_t Policy() const;
  // One list row per network, shown sorted by name; read back with the ticks and names as edited.
  void SetRows(const std::vector<TNetworkRow>& Rows);
  std::vector<TNetworkRow> Rows() const;
  // The list row that is the network the computer is on.
  bool IsCurrentRow(int Index) const;

protected:
  void FormCreate() override;

private:
  std::string FCurrentMAC;
  std::vector<TNetworkRow> FRows;  // by the number each list row keeps
};

// The settings window's "Networks...": the dialog over NetworkPolicy and the known networks; after OK
// the current network is judged again (Reidentify) and true says the settings changed.
bool RunNetworkSelection(HWND Owner, const std::function<void()>& Reidentify);
// The same with the current gateway's hardware address given (the tests' way past ARP).
bool RunNetworkSelection(HWND Owner, const std::function<void()>& Reidentify, const std::string& CurrentMAC);
