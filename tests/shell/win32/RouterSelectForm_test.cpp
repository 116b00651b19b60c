// The router dialog made for real over lists of the test's own, and against the private snmpd.
#include <windows.h>

#include <gtest/gtest.h>

#include "../GatewayFixture.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "FormDriver.h"
#include "common/IPAddr.h"
#include "common/Socket.h"
#include "engine/RouterComm.h"
#include "shell/win32/RouterSelectForm.h"
#include "ui/win32/Application.h"

namespace {

// Drives the router dialog through callbacks, so that its lists come from the test: ListInterfaces
// answers for an address, Gateways hands out the table and DefaultGateway proposes an address when
// none is stored. Two tests run the modal form under TFormDriver and then look at the TRouterInfo
// that was passed to Execute. The last one creates the form without showing it, fills it from a
// running SNMP agent and calls Load, the OK check and Store in that order.
const uint32_t Home = StrToIPv4("192.168.1.1"), Other = StrToIPv4("10.0.0.138");

class RouterSelectWin32 : public ::testing::Test {
protected:
  void SetUp() override {
    Application().Initialize();
    Table.Lists["usn:1"] = MadeGateway("uuid:box-wan", "urn:upnp-org:serviceId:WANCommonIFC1", "Box");
    Table.Lists["usn:2"] = MadeGateway("uuid:modem-wan", "WANIFC", "Modem");
  }
  TRouterSelectSources Sources() {
    TRouterSelectSources S;
    S.ListInterfaces = [this](uint32_t A, std::vector<std::string>& Names) {
      ++Asked[A];
      if (A == Home) Names = {"lan0", "wan0"};
    };
    S.Gateways = [this]() -> TUPnPGatewayTable& { return Table; };
    S.DefaultGateway = [](uint32_t& A) { return A = Home, true; };
    S.DiscoveryWaitMs = 0;
    return S;
  }
  // The dialog is up with its lists filled.
  static bool Shown(TRouterSelectForm*& F) {
    F = Screen().FindForm<TRouterSelectForm>();
    return F && F->Visible() && !F->Busy() && F->cmbUPnPName.Count() > 0;
  }
  TUPnPGatewayTable Table;
  std::map<uint32_t, int> Asked;
};

TEST_F(RouterSelectWin32, OpensOnTheDefaultGatewayAndListsAgainForANewAddress) {
  TRouterInfo Info{true, 0, "wan0", ""};
  TRouterSelectForm* F = nullptr;
  TFormDriver Driver({[&] { return Shown(F); },
                      [&] {
                        EXPECT_EQ(F->RouterIP.EditAddr().ToString(), "192.168.1.1");
                        EXPECT_EQ(F->cmbRouterIf.Count(), 2);
                        EXPECT_EQ(F->cmbRouterIf.Text(), "wan0");
                        // The SNMP side is on, the UPnP side off.
                        EXPECT_TRUE(F->cmbRouterIf.Enabled());
                        EXPECT_FALSE(F->cmbUPnPName.Enabled());
                        EXPECT_EQ(F->cmbUPnPName.Count(), 2);
                        EXPECT_EQ(F->cmbUPnPWANIf.Count(), 0);  // no gateway chosen yet
                        HoldForScreenshot();
                        // Opening the list again without a change asks nobody.
                        F->cmbRouterIfDropDown();
                        EXPECT_EQ(Asked[Home], 1);
                        // The system's address control: four number fields, so no text reads as another
                        // address or as 0.0.0.0.
                        wchar_t Class[32] = {};
                        GetClassNameW(F->RouterIP.Handle(), Class, 32);
                        EXPECT_STREQ(Class, L"SysIPAddress32");
                        F->RouterIP.SetEditAddr(TIPAddr(StrToIPv4("10.0.0.138")));
                        F->cmbRouterIfDropDown();
                        F->cmbRouterIfDropDown();
                        EXPECT_EQ(Asked[Other], 1);
                        EXPECT_EQ(F->cmbRouterIf.Count(), 0);
                        SendMessageW(F->ModalControlFrame.CancelButton.Handle(), BM_CLICK, 0, 0);
                        return true;
                      }});
  EXPECT_FALSE(TRouterSelectForm::Execute(nullptr, Info, Sources()));
  // Cancel keeps everything, the proposed address too.
  EXPECT_EQ(Info, (TRouterInfo{true, 0, "wan0", ""}));
}

TEST_F(RouterSelectWin32, ASilentRouterLeavesTheDialogAnsweringAndCancelClosesItAtOnce) {
  // The router answers only when the test lets it, long after the dialog closed.
  struct TSilence {
    std::mutex Lock;
    std::condition_variable Changed;
    bool Asked = false, Released = false, Done = false;
  };
  auto Silence = std::make_shared<TSilence>();
  TRouterSelectSources S = Sources();
  S.ListInterfaces = [Silence](uint32_t, std::vector<std::string>& Names) {
    std::unique_lock L(Silence->Lock);
    Silence->Asked = true;
    Silence->Changed.wait_for(L, std::chrono::seconds(60), [&] { return Silence->Released; });
    Names = {"late0"};
    Silence->Done = true;
    Silence->Changed.notify_all();
  };
  TRouterInfo Info{true, Home, "wan0", ""};
  TRouterSelectForm* F = nullptr;
  int Ticks = 0;
  std::chrono::steady_clock::time_point Clicked{};
  TFormDriver Driver({[&] {
                        F = Screen().FindForm<TRouterSelectForm>();
                        std::lock_guard L(Silence->Lock);
                        return F && F->Visible() && F->Busy() && Silence->Asked;
                      },
                      [&] {
                        // The dialog's own timer-driven steps keep running while the router is silent.
                        if (++Ticks < 5) return false;
                        EXPECT_EQ(F->cmbRouterIf.Count(), 0);
                        Clicked = std::chrono::steady_clock::now();
                        PostMessageW(F->ModalControlFrame.CancelButton.Handle(), BM_CLICK, 0, 0);
                        return true;
                      }});
  EXPECT_FALSE(TRouterSelectForm::Execute(nullptr, Info, S));
  EXPECT_LT(std::chrono::steady_clock::now() - Clicked, std::chrono::seconds(5));
  EXPECT_EQ(Info, (TRouterInfo{true, Home, "wan0", ""}));
  // The late answer goes nowhere.
  std::unique_lock L(Silence->Lock);
  Silence->Released = true;
  Silence->Changed.notify_all();
  EXPECT_TRUE(Silence->Changed.wait_for(L, std::chrono::seconds(10), [&] { return Silence->Done; }));
}

// No address yet: the default gateway is asked first, and a gateway that is slow to answer ARP
// leaves the program running meanwhile; the dialog then opens on its address.
TEST_F(RouterSelectWin32, ASlowDefaultGatewayIsAskedOffTheWindowsThread) {
  auto Released = std::make_shared<std::atomic<bool>>(false);
  TRouterSelectSources S = Sources();
  S.DefaultGateway = [Released](uint32_t& A) {
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!*Released && std::chrono::steady_clock::now() < Deadline) std::this_thread::yield();
    return A = Home, true;
  };
  TRouterInfo Info{true, 0, "wan0", ""};
  TRouterSelectForm* F = nullptr;
  int Ticks = 0;
  TFormDriver Driver({[&] {
                        // The driver's timer keeps running while the gateway is silent.
                        EXPECT_FALSE(Screen().FindForm<TRouterSelectForm>());
                        // A second click meanwhile opens nothing more.
                        if (++Ticks == 1) EXPECT_FALSE(TRouterSelectForm::Execute(nullptr, Info, Sources()));
                        if (Ticks < 5) return false;
                        *Released = true;
                        return true;
                      },
                      [&] { return Shown(F); },
                      [&] {
                        EXPECT_EQ(F->RouterIP.EditAddr().ToString(), "192.168.1.1");
                        SendMessageW(F->ModalControlFrame.CancelButton.Handle(), BM_CLICK, 0, 0);
                        return true;
                      }});
  EXPECT_FALSE(TRouterSelectForm::Execute(nullptr, Info, S));
  EXPECT_GE(Ticks, 5);
}

TEST_F(RouterSelectWin32, OKRefusesAnIncompleteChoiceAndStoresAComplete) {
  TRouterInfo Info{false, Home, "", "uuid:modem-wan"};
  TRouterSelectForm* F = nullptr;
  std::string NoWAN, NoSNMP;
  auto ClickOK = [&] { PostMessageW(F->ModalControlFrame.OKButton.Handle(), BM_CLICK, 0, 0); };
  TFormDriver Driver({[&] { return Shown(F); },
                      [&] {
                        // The stored gateway is chosen, its WAN interface listed by the id's last part.
                        EXPECT_TRUE(F->rbUPnP.Checked());
                        EXPECT_FALSE(F->RouterIP.Enabled());
                        EXPECT_EQ(F->cmbUPnPName.Text(), "Modem");
                        EXPECT_EQ(F->cmbUPnPWANIf.Text(), "WANIFC");
                        EXPECT_EQ(F->GatewayKeys(), (std::vector<std::string>{"uuid:box-wan", "uuid:modem-wan"}));
                        // SNMP towards an address with no answer: the two-sentence refusal.
                        F->rbSNMP.SetChecked(true), F->rbUPnP.SetChecked(false);
                        F->MonitoringMethodClick();
                        F->RouterIP.SetEditAddr(TIPAddr(StrToIPv4("10.0.0.138")));
                        F->cmbRouterIfDropDown();
                        ClickOK();
                        return true;
                      },
                      CloseMessageBox(NoSNMP),
                      [&] {
                        // UPnP with a gateway whose interface list is empty.
                        F->rbSNMP.SetChecked(false), F->rbUPnP.SetChecked(true);
                        F->MonitoringMethodClick();
                        F->cmbUPnPName.SetItemIndex(0);
                        F->FillWANInterfaces();
                        EXPECT_EQ(F->cmbUPnPWANIf.Text(), "WANCommonIFC1");
                        F->cmbUPnPWANIf.SetItems({});
                        ClickOK();
                        return true;
                      },
                      CloseMessageBox(NoWAN),
                      [&] {
                        EXPECT_TRUE(F->Visible());
                        F->FillWANInterfaces();
                        ClickOK();
                        return true;
                      }});
  EXPECT_TRUE(TRouterSelectForm::Execute(nullptr, Info, Sources()));
  EXPECT_EQ(NoSNMP, "Router interface cannot be empty. Probably your router does not support SNMP required for this feature.");
  EXPECT_EQ(NoWAN.rfind("Gateway WAN interface cannot be empty. ", 0), 0u) << NoWAN;
  EXPECT_FALSE(Info.UseSNMP);
  EXPECT_EQ(Info.UDN, "uuid:box-wan");
  EXPECT_EQ(Info.Address, Other);
}

// Against the private snmpd of run_with_snmpd.sh, through the poller's own listing.
TEST(SNMPAgentRouterSelectForm, ListsTheInterfacesTheRouterReports) {
  const char* Port = std::getenv("TRAFNIX_SNMPD_PORT");
  if (!Port) GTEST_SKIP() << "needs the snmpd peer (run_with_snmpd.sh)";
  Application().Initialize();
  TRouterCommOptions O;
  O.SNMPPort = static_cast<uint16_t>(std::atoi(Port));
  O.AuthInfo = [] {
    TSNMPAuthInfo A;
    A.Version = 2;
    A.Community = "trafnixv1";
    return A;
  };
  TRouterComm Poller(O);
  TUPnPGatewayTable Empty;
  TRouterSelectSources S;
  S.ListInterfaces = [&](uint32_t A, std::vector<std::string>& Names) { Poller.GetRouterInterfaceNames(A, Names); };
  S.Gateways = [&]() -> TUPnPGatewayTable& { return Empty; };
  S.DiscoveryWaitMs = 0;
  TRouterSelectForm F(nullptr, S);
  F.Create();
  F.Load({true, LoopbackAddress(), "wan0", ""});
  F.Show();  // the router is asked once the dialog shows
  EXPECT_TRUE(PumpUntil([&] { return !F.Busy() && F.cmbRouterIf.Count() > 0; }, 30000));
  EXPECT_EQ(F.cmbRouterIf.Count(), 6);
  EXPECT_EQ(F.cmbRouterIf.Text(), "wan0");
  EXPECT_TRUE(F.ModalControlFrameOKButtonClick());
  TRouterInfo Stored;
  F.Store(Stored);
  EXPECT_EQ(Stored, (TRouterInfo{true, LoopbackAddress(), "wan0", ""}));
}

}  // namespace
