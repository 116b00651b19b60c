#pragma once
// "Router": how the router is monitored, by SNMP (its address and the name of its WAN interface) or
// by UPnP (a discovered gateway and its WAN interface).
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/RouterInfo.h"
#include "engine/UPnPDiscovery.h"
#include "shell/RouterSelection.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Frames.h"
#include "ui/win32/IPEdit.h"

// Where the dialog's lists come from; the defaults are the router poller, the process's discovery
// and the adapters' default gateway.
struct TRouterSelectSources {
  TRouterInterfaceList::TLister ListInterfaces;
  std::function<TUPnPGatewayTable&()> Gateways;
  // The default gateway's address (network order); false when no gateway answers.
  std::function<bool(uint32_t& Address)> DefaultGateway;
  // How long an empty gateway table is given for the first search to be answered.
  uint32_t DiscoveryWaitMs = 3000;
};
TRouterSelectSources DefaultRouterSelectSources();

class TRouterSelectForm : public TDialogForm {
public:
  TRouterSelectForm(HWND Owner, TRouterSelectSources Sources);

  // The dialog over Info; true, with Info updated, when the user confirmed.
  static bool Execute(HWND Owner, TRouterInfo& Info, TRouterSelectSources Sources = DefaultRouterSelectSources());

  TLabel lblInfo;
  TGroupBox gbRouterInfo;
  TRadioButton rbSNMP, rbUPnP;
  TLabel lblRouterIP, lblRouterIf, lbName, lbUPnPWANIf;
  TIPv4Edit RouterIP;
  TComboBox cmbRouterIf, cmbUPnPName, cmbUPnPWANIf;
  TModalControlFrame ModalControlFrame;

  // The values into the controls (the address already resolved), and back. The lists that ask the
  // router and the network are filled once the dialog shows.
  void Load(const TRouterInfo& Info);
  void Store(TRouterInfo& Info) const;
  // The device keys of cmbUPnPName's items, in order.
  const std::vector<std::string>& GatewayKeys() const { return FGatewayKeys; }
  const TRouterInterfaceList& Interfaces() const { return FInterfaces; }

  void MonitoringMethodClick();
  void cmbRouterIfDropDown();
  void FillGateways();
  void FillWANInterfaces();
  // The checks of OK: false, after the error box, keeps the dialog open.
  bool ModalControlFrameOKButtonClick();
  // A question to the router or the network is out; the dialog answers meanwhile.
  bool Busy() const { return FBusy; }

protected:
  void FormCreate() override;
  void FormShow() override;
  void WndProc(TMessage& Message) override;

private:
  void FillLoadedLists();
  // Runs Work on a worker under the hourglass while the dialog goes on; false when the dialog was
  // closed meanwhile (the work then ends alone and its result is dropped).
  bool RunBusy(std::function<void()> Work);
  // Lists the interfaces of the router at Address; false when the dialog was closed meanwhile.
  bool ListInterfaces(uint32_t Address);
  void ShowInterfaces(const std::string& Select);
  TRouterSelectSources FSources;
  TRouterInterfaceList FInterfaces;
  std::vector<std::string> FGatewayKeys;
  bool FBusy = false;
  // What Load gave, for the lists filled once the dialog shows.
  std::string FLoadedIntf, FLoadedUDN;
};
