#include "shell/NetworkSelection.h"

#include <gtest/gtest.h>

#include "../engine/FakeIPHelper.h"
#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "engine/AdapterList.h"
#include "engine/Settings.h"

namespace {

class NetworkSelectionTest : public ::testing::Test {
protected:
  void SetUp() override {
    KeptPolicy = NetworkPolicy;
    KnownNetworks.Clear();
    KnownNetworks.Add(std::make_unique<TGatewayInfo>(true, "Home", "00-1A-2B-3C-4D-5E", EncodeDate(2026, 3, 2)));
    KnownNetworks.Add(std::make_unique<TGatewayInfo>(false, "Cafe", "00-00-00-00-00-07", EncodeDate(2026, 3, 9)));
  }
  void TearDown() override {
    NetworkPolicy = KeptPolicy;
    KnownNetworks.Clear();
  }
  uint8_t KeptPolicy = 0;
};

TEST_F(NetworkSelectionTest, RowsShowTheNetworksAndTheCurrentOne) {
  const std::vector<TNetworkRow> Rows = NetworkRows(KnownNetworks);
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_EQ(Rows[1].Network, 1u);
  EXPECT_FALSE(Rows[1].Enabled);
  EXPECT_EQ(Rows[1].Name, "Cafe");
  EXPECT_EQ(Rows[1].MAC, "00-00-00-00-00-07");
  EXPECT_EQ(Rows[1].LastUse, "3/9/2026");  // the short date
  EXPECT_TRUE(IsCurrentNetwork(Rows[0], "00-1a-2b-3c-4d-5e"));
  EXPECT_FALSE(IsCurrentNetwork(Rows[1], "00-1a-2b-3c-4d-5e"));
  // Without a gateway no row is the current one, not even one with an empty address.
  TNetworkRow Blank;
  EXPECT_FALSE(IsCurrentNetwork(Blank, ""));
}

TEST_F(NetworkSelectionTest, OKWritesTicksAndNamesAndAnUntickedCurrentNetworkStopsCounting) {
  // A gateway at 192.168.1.1 that answers as the Home network.
  TFakeIPHelper H;
  TIPv4AdapterRow A;
  A.Gateways = {"192.168.1.1"};
  H.IPv4 = {A};
  H.Arp[StrToIPv4("192.168.1.1")] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
  TAdapterList List(H, TOSVersion{6, 1});
  NetworkPolicy = NetworkPolicyAll;
  List.RefreshAdapters();
  EXPECT_FALSE(List.NetworkExcluded());
  const TDateTime LastUse = KnownNetworks.Items(0).LastUse;

  std::vector<TNetworkRow> Rows = NetworkRows(KnownNetworks);
  Rows[0].Enabled = false;
  Rows[0].Name = "Home, renamed";
  Rows[1].Enabled = true;
  ApplyNetworkRows(NetworkPolicySelected, Rows, KnownNetworks);
  EXPECT_EQ(NetworkPolicy, NetworkPolicySelected);
  EXPECT_FALSE(KnownNetworks.Items(0).Enabled);
  EXPECT_TRUE(KnownNetworks.Items(1).Enabled);
  // The edited name keeps its address and last use.
  EXPECT_EQ(KnownNetworks.Items(0).Name, "Home, renamed");
  EXPECT_EQ(KnownNetworks.Items(0).MAC, "00-1A-2B-3C-4D-5E");
  EXPECT_EQ(KnownNetworks.Items(0).LastUse, LastUse);
  List.IdentifyNetwork();
  EXPECT_TRUE(List.NetworkExcluded());

  // A policy other than the two is a broken invariant and changes nothing.
  EXPECT_THROW(ApplyNetworkRows(2, Rows, KnownNetworks), EAssertionFailed);
  EXPECT_EQ(NetworkPolicy, NetworkPolicySelected);
}

}  // namespace
