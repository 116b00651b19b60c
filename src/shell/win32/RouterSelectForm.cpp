#include "shell/win32/RouterSelectForm.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

#include "common/Language.h"
#include "engine/Networks.h"
#include "engine/RouterComm.h"
#include "ui/win32/MessageBox.h"
#include "ui/win32/ModalJob.h"

namespace {

// Posted at the showing: the lists that ask the router and the network are filled over the dialog.
constexpr UINT CM_FILLLISTS = WM_APP + 1;

HCURSOR Hourglass() { return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)); }

// Gives -1 for a missing item, which the callers hand to SetItemIndex so that nothing is chosen.
int IndexOf(const std::vector<std::string>& Items, const std::string& Wanted) {
  const auto It = std::find(Items.begin(), Items.end(), Wanted);
  return It == Items.end() ? -1 : static_cast<int>(It - Items.begin());
}

}  // namespace

TRouterSelectSources DefaultRouterSelectSources() {
  TRouterSelectSources S;
  // Taken here, on the GUI thread: a worker left behind by a Cancel touches no process-wide object.
  S.ListInterfaces = RouterPoller().InterfaceLister();
  S.Gateways = []() -> TUPnPGatewayTable& { return GetUPnPDiscovery().Gateways; };
  S.DefaultGateway = [](uint32_t& Address) {
    std::string MAC;
    uint32_t Tried = 0;
    if (!GetDefaultGateway(Tried, MAC)) return false;
    Address = Tried;
    return true;
  };
  return S;
}

// FInterfaces must be built from FSources, because the parameter has been moved from by then. This
// relies on FSources being declared before FInterfaces in the class.
TRouterSelectForm::TRouterSelectForm(HWND Owner, TRouterSelectSources Sources)
    : TDialogForm(Owner), FSources(std::move(Sources)), FInterfaces(FSources.ListInterfaces) {}

bool TRouterSelectForm::Execute(HWND Owner, TRouterInfo& Info, TRouterSelectSources Sources) {
  // A second click while the gateway is asked opens nothing more.
  static bool Opening = false;
  if (Opening) return false;
  TRouterInfo Shown = Info;
  if (Shown.Address == 0 && Sources.DefaultGateway) {
    // ARP waits out a silent gateway: asked on a worker before the dialog shows, as before, while
    // the program goes on.
    auto Found = std::make_shared<std::pair<bool, uint32_t>>(false, 0);
    struct TOpening {
      TOpening() { Opening = true; }
      ~TOpening() { Opening = false; }
    } Asking;
    if (!RunModalJob([Ask = Sources.DefaultGateway, Found] { Found->first = Ask(Found->second); }, nullptr, nullptr))
      return false;  // the program is ending
    if (Found->first) Shown.Address = Found->second;
  }
  TRouterSelectForm F(Owner, std::move(Sources));
  F.Create();
  F.Load(Shown);
  if (F.ShowModal() != mrOk) return false;
  F.Store(Info);
  return true;
}

void TRouterSelectForm::FormCreate() {
  const HWND H = Handle();
  SetClientSize(370, 290);
  SetCaption(Translate("Router"));
  lblInfo.Create(H,
                 Translate("In order to monitor your router, Trafnix needs to know its IP address and its interface "
                           "connected to the Internet. You may need to experiment to choose the correct interface."),
                 10, 10, 350, 48);
  gbRouterInfo.Create(H, Translate("Router details"), 10, 64, 350, 180);
  rbSNMP.Create(H, Translate("SNMP"), 22, 84, 120, 17, true);
  lblRouterIP.Create(H, Translate("IP Address"), 40, 106, 130, 16);
  lblRouterIf.Create(H, Translate("WAN interface"), 190, 106, 150, 16);
  cmbRouterIf.Create(H, 190, 125, 155, 200);
  // Below its label, as high as the interface list beside it.
  RouterIP.Create(H, 40, 125, 130, 21);
  // The combo box sets its own height, so it is measured after creation. MoveWindow wants
  // coordinates relative to the parent, so the edit's two corners are mapped from the screen to
  // the form; the combo is used only for its height, which is the same in both.
  RECT Combo;
  GetWindowRect(cmbRouterIf.Handle(), &Combo);
  RECT Edit;
  GetWindowRect(RouterIP.Handle(), &Edit);
  MapWindowPoints(nullptr, H, reinterpret_cast<POINT*>(&Edit), 2);
  MoveWindow(RouterIP.Handle(), Edit.left, Edit.top, Edit.right - Edit.left, Combo.bottom - Combo.top, TRUE);
  rbUPnP.Create(H, Translate("UPnP"), 22, 162, 120, 17);
  lbName.Create(H, Translate("Gateway name"), 40, 184, 130, 16);
  cmbUPnPName.Create(H, 40, 203, 140, 200);
  lbUPnPWANIf.Create(H, Translate("WAN interface"), 190, 184, 150, 16);
  cmbUPnPWANIf.Create(H, 190, 203, 155, 200);
  ModalControlFrame.Create(H, 360 - ModalControlFrame.FrameWidth(), 254);
  ModalControlFrame.OKButton.SetDefault();
  // OK closes only after its checks.
  ModalControlFrame.OKButton.ModalResult = mrNone;
  // The ModalResult set here is the form's, not the button's, which stays mrNone.
  ModalControlFrame.OKButton.OnClick = [this] {
    if (ModalControlFrameOKButtonClick()) ModalResult = mrOk;
  };
  rbSNMP.OnClick = [this] { MonitoringMethodClick(); };
  rbUPnP.OnClick = [this] { MonitoringMethodClick(); };
  cmbRouterIf.OnDropDown = [this] { cmbRouterIfDropDown(); };
  cmbUPnPWANIf.OnDropDown = [this] { cmbRouterIfDropDown(); };
  cmbUPnPName.OnCloseUp = [this] { FillWANInterfaces(); };
  // A choice made with the keys, without opening the list, is followed too.
  cmbUPnPName.OnChange = [this] { FillWANInterfaces(); };
  CenterOn(FOwner);
}

void TRouterSelectForm::FormShow() {
  if (rbSNMP.Checked()) RouterIP.SetFocus();
  else cmbUPnPName.SetFocus();
  PostMessageW(Handle(), CM_FILLLISTS, 0, 0);
}

void TRouterSelectForm::WndProc(TMessage& M) {
  if (M.Msg == CM_FILLLISTS) {
    FillLoadedLists();
    M.Result = 0;
    return;
  }
  // The hourglass stays over the dialog while a question is out.
  if (M.Msg == WM_SETCURSOR && FBusy) {
    SetCursor(Hourglass());
    M.Result = TRUE;
    return;
  }
  TDialogForm::WndProc(M);
}

void TRouterSelectForm::Load(const TRouterInfo& Info) {
  rbSNMP.SetChecked(Info.UseSNMP);
  rbUPnP.SetChecked(!Info.UseSNMP);
  MonitoringMethodClick();
  RouterIP.SetEditAddr(TIPAddr(Info.Address));
  FLoadedIntf = Info.Intf;
  FLoadedUDN = Info.UDN;
}

void TRouterSelectForm::FillLoadedLists() {
  if (!ListInterfaces(RouterIP.EditAddr().V4Addr)) return;
  ShowInterfaces(FLoadedIntf);
  FillGateways();
  if (!FLoadedUDN.empty()) {
    cmbUPnPName.SetItemIndex(IndexOf(FGatewayKeys, FLoadedUDN));
    FillWANInterfaces();
  }
}

bool TRouterSelectForm::RunBusy(std::function<void()> Work) {
  FBusy = true;
  const HCURSOR Old = SetCursor(Hourglass());
  bool Ended = false;
  try {
    Ended = RunModalJob(std::move(Work), [this] { return ModalResult != mrNone || !Visible(); }, nullptr);
  } catch (...) {
    FBusy = false;
    SetCursor(Old);
    throw;
  }
  FBusy = false;
  SetCursor(Old);
  return Ended;
}

bool TRouterSelectForm::ListInterfaces(uint32_t Address) {
  // The worker keeps its own copies: a silent router holds it for seconds after a close.
  auto Names = std::make_shared<std::vector<std::string>>();
  if (!RunBusy([Lister = FInterfaces.Lister(), Address, Names] {
        *Names = TRouterInterfaceList::List(Lister, Address);
      }))
    return false;
  FInterfaces.SetListed(Address, std::move(*Names));
  return true;
}

// The values of both methods are stored whichever is chosen, so switching the method does not lose
// the address or the gateway. Without a chosen gateway the UDN becomes empty.
void TRouterSelectForm::Store(TRouterInfo& Info) const {
  Info.Address = RouterIP.EditAddr().V4Addr;
  Info.Intf = cmbRouterIf.Text();
  Info.UseSNMP = rbSNMP.Checked();
  const int Gateway = cmbUPnPName.ItemIndex();
  Info.UDN = Gateway >= 0 && static_cast<size_t>(Gateway) < FGatewayKeys.size() ? FGatewayKeys[Gateway] : std::string();
}

void TRouterSelectForm::ShowInterfaces(const std::string& Select) {
  cmbRouterIf.SetItems(FInterfaces.Names());
  cmbRouterIf.SetItemIndex(IndexOf(FInterfaces.Names(), Select));
}

void TRouterSelectForm::MonitoringMethodClick() {
  const bool SNMP = rbSNMP.Checked();
  for (TControl* C : std::initializer_list<TControl*>{&lblRouterIP, &RouterIP, &lblRouterIf, &cmbRouterIf})
    C->SetEnabled(SNMP);
  for (TControl* C : std::initializer_list<TControl*>{&lbName, &cmbUPnPName, &lbUPnPWANIf, &cmbUPnPWANIf})
    C->SetEnabled(!SNMP);
}

void TRouterSelectForm::cmbRouterIfDropDown() {
  const uint32_t Address = RouterIP.EditAddr().V4Addr;
  if (FBusy || Address == FInterfaces.ListedAddress()) return;
  const std::string Chosen = cmbRouterIf.Text();
  if (ListInterfaces(Address)) ShowInterfaces(Chosen);
}

void TRouterSelectForm::FillGateways() {
  cmbUPnPName.SetItems({});
  cmbUPnPWANIf.SetItems({});
  FGatewayKeys.clear();
  TUPnPGatewayTable& Table = FSources.Gateways();
  bool Empty;
  {
    std::lock_guard G(Table.Lock());
    Empty = Table.Lists.empty();
  }
  // A discovery made just now has not had its first answers yet: the dialog goes on meanwhile.
  if (Empty && FSources.DiscoveryWaitMs &&
      !RunBusy([Ms = FSources.DiscoveryWaitMs] { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); }))
    return;
  const std::vector<TGatewayChoice> Choices = ListGateways(Table);
  std::vector<std::string> Names;
  for (const TGatewayChoice& C : Choices) {
    FGatewayKeys.push_back(C.Key);
    Names.push_back(C.Name);
  }
  cmbUPnPName.SetItems(Names);
}

void TRouterSelectForm::FillWANInterfaces() {
  const int Gateway = cmbUPnPName.ItemIndex();
  // Without a valid gateway the WAN list is left untouched.
  if (Gateway < 0 || static_cast<size_t>(Gateway) >= FGatewayKeys.size()) return;
  cmbUPnPWANIf.SetItems(ListWANInterfaces(FSources.Gateways(), FGatewayKeys[Gateway]));
  cmbUPnPWANIf.SetItemIndex(0);
}

// An empty text from RouterChoiceError means the choice is accepted. It is given the item count
// and the presence of a selection for all three lists, along with the method.
bool TRouterSelectForm::ModalControlFrameOKButtonClick() {
  const std::string Error = RouterChoiceError({rbSNMP.Checked(), cmbRouterIf.Count(), cmbRouterIf.ItemIndex() >= 0,
                                               cmbUPnPName.Count(), cmbUPnPName.ItemIndex() >= 0, cmbUPnPWANIf.Count(),
                                               cmbUPnPWANIf.ItemIndex() >= 0});
  if (Error.empty()) return true;
  ShowMessageBox(Handle(), Error, mtError);
  return false;
}
