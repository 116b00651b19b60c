#include <gtest/gtest.h>

#include "engine/Settings.h"
#include "platform/FakeClock.h"
#include "tools/NetStatTree.h"
#include "NetStatFixture.h"

namespace {

class NetStatTree_ : public ::testing::Test {
protected:
  TScriptedNetStatTables Tables;
  TNetStatTree Tree;
  // Only the rates test passes capture tables; elsewhere both are null and the tree comes from the
  // scripted rows alone.
  void Refresh(bool OnlyEstablished = false, TTcpConnectionTable* Tcp = nullptr, TUdpConnectionTable* Udp = nullptr) {
    Tree.Refresh(Tables, OnlyEstablished, Tcp, Udp);
  }
  // "pid:module[conn count]" per application, in tree order.
  std::vector<std::string> Shape() const {
    std::vector<std::string> R;
    for (const auto& A : Tree.Apps)
      R.push_back(std::to_string(A->PID) + ":" + A->ModuleName + "[" + std::to_string(A->Connections.size()) + "]");
    return R;
  }
};

using TShape = std::vector<std::string>;

}  // namespace

TEST_F(NetStatTree_, GroupsRowsByProcessAndKeepsTwoProcessesOfOneModuleApart) {
  Tables.Rows[ntTcp4] = {TcpRow(10, "10.0.0.1", 5000, "10.0.0.2", 80, 5, "web.exe"),
                         TcpRow(20, "10.0.0.1", 5001, "10.0.0.2", 80, 5, "web.exe"),
                         TcpRow(10, "0.0.0.0", 8080, "0.0.0.0", 0, 2, "web.exe")};
  Tables.Rows[ntUdp4] = {UdpRow(10, "0.0.0.0", 53, "web.exe")};
  Tables.Rows[ntTcp6] = {TcpRow(30, "::1", 443, "::1", 50000, 5, "")};
  Refresh();
  EXPECT_EQ(Shape(), (TShape{"10:web.exe[3]", "20:web.exe[1]", "30:[1]"}));

  // Index 2 is the UDP row, because the two TCP rows of PID 10 come first, even though a row of
  // PID 20 stands between them in the table.
  const TNetStatDetailItem& Udp = *Tree.Apps[0]->Connections[2];
  EXPECT_EQ(Udp.Protocol, NetStatProtocolUdp);
  EXPECT_EQ(Udp.State, 0u);
  EXPECT_EQ(Udp.RemotePort, 0);
  EXPECT_EQ(Udp.RemoteAddr, V4("0.0.0.0"));
  EXPECT_EQ(Tree.Apps[0]->ModulePath, "C:\\Apps\\web.exe");
}

TEST_F(NetStatTree_, NodesLiveAsLongAsEachRefreshListsThem) {
  Tables.Rows[ntTcp4] = {TcpRow(10, "10.0.0.1", 5000, "10.0.0.2", 80, 3),
                         TcpRow(20, "10.0.0.1", 5001, "10.0.0.2", 80, 5, "mail.exe")};
  Refresh();
  // Kept to compare identity later: the state goes from 3 to 5 while both endpoints stay the same,
  // so the next refresh must update this node in place.
  TNetStatDetailItem* Conn = Tree.Apps[0]->Connections[0].get();

  // A state change keeps the node; the closed connection takes its application with it.
  Tables.Rows[ntTcp4] = {TcpRow(10, "10.0.0.1", 5000, "10.0.0.2", 80, 5, "renamed.exe")};
  Refresh();
  EXPECT_EQ(Shape(), (TShape{"10:app.exe[1]"}));  // a later row never renames the application
  EXPECT_EQ(Tree.Apps[0]->Connections[0].get(), Conn);
  EXPECT_EQ(Conn->State, 5u);

  // A table that cannot be read drops its nodes, which return with the next good read.
  Tables.Fails[ntTcp4] = true;
  Refresh();
  EXPECT_TRUE(Tree.Empty());
  // The rows were left in the table, so clearing the flag is enough to bring the connection back.
  Tables.Fails[ntTcp4] = false;
  Refresh();
  EXPECT_EQ(Shape(), (TShape{"10:renamed.exe[1]"}));  // a new node, with the module as listed now
}

TEST_F(NetStatTree_, OnlyEstablishedLeavesOutUdpAndTcpInOtherStates) {
  Tables.Rows[ntTcp4] = {TcpRow(10, "10.0.0.1", 5000, "10.0.0.2", 80, 5),
                         TcpRow(10, "0.0.0.0", 8080, "0.0.0.0", 0, 2),
                         TcpRow(20, "0.0.0.0", 8081, "0.0.0.0", 0, 2, "listener.exe")};
  Tables.Rows[ntUdp4] = {UdpRow(30, "0.0.0.0", 53, "dns.exe")};
  Tables.Rows[ntUdp6] = {UdpRow(10, "::", 53)};
  Refresh();
  EXPECT_EQ(Shape(), (TShape{"10:app.exe[3]", "20:listener.exe[1]", "30:dns.exe[1]"}));
  // The filter also applies to a tree that is already filled. PID 10 goes from three connections
  // to the one in state 5, and PIDs 20 and 30 vanish because nothing of theirs is left.
  Refresh(true);
  EXPECT_EQ(Shape(), (TShape{"10:app.exe[1]"}));
  EXPECT_EQ(Tree.Apps[0]->Connections[0]->State, 5u);
}

TEST_F(NetStatTree_, WithoutTheTablesNothingIsListed) {
  Tables.Rows[ntTcp4] = {TcpRow(10, "10.0.0.1", 5000, "10.0.0.2", 80, 5)};
  // The row above stays scripted, so an empty tree can only come from the missing tables.
  Tables.IsAvailable = false;
  Refresh();
  EXPECT_TRUE(Tree.Empty());
}

TEST_F(NetStatTree_, RatesComeFromTheCaptureTablesAndSumPerApplication) {
  TFakeClock Clock;
  TScopedClock UseClock{Clock};
  TTcpConnectionTable Tcp;
  TUdpConnectionTable Udp;
  const TNetStatRow Web = TcpRow(10, "10.0.0.1", 5000, "10.0.0.2", 80, 5);
  const TNetStatRow Dns = UdpRow(10, "10.0.0.1", 53);
  Tables.Rows[ntTcp4] = {Web, TcpRow(10, "10.0.0.1", 5001, "10.0.0.2", 80, 5)};
  Tables.Rows[ntUdp4] = {Dns};
  // The first sample only sets the base; the second gives one second's delta.
  for (int Second = 0; Second < 2; ++Second) {
    AddConnectionTraffic(Tcp, TTcpConnectionKey(Web.LocalAddr, Web.LocalPort, Web.RemoteAddr, Web.RemotePort), 3000, 700);
    AddConnectionTraffic(Udp, TUdpConnectionKey(Dns.LocalAddr, Dns.LocalPort), 100, 20);
    Tcp.PurgeAndSample();
    Udp.PurgeAndSample();
  }

  Refresh(false, &Tcp, &Udp);
  const TNetStatItem& App = *Tree.Apps[0];
  EXPECT_EQ(App.Connections[0]->Received, 3000u);
  EXPECT_EQ(App.Connections[0]->Sent, 700u);
  EXPECT_EQ(App.Connections[1]->Received, 0u);  // nothing captured for it
  EXPECT_EQ(App.Connections[2]->Received, 100u);
  EXPECT_EQ(App.Received, 3100u);
  EXPECT_EQ(App.Sent, 720u);

  // The sums start again each refresh rather than growing.
  Refresh(false, &Tcp, &Udp);
  EXPECT_EQ(App.Received, 3100u);
  EXPECT_EQ(Tcp.LockCount(), 0);
}

// Capture keys a UDP endpoint by the address a frame carries; a socket bound to every address
// takes the rates of its port and family that no socket of a concrete address claims.
TEST_F(NetStatTree_, AWildcardUdpSocketTakesTheRatesOfItsPortAndFamily) {
  TFakeClock Clock;
  TScopedClock UseClock{Clock};
  TUdpConnectionTable Udp;
  Tables.Rows[ntUdp4] = {UdpRow(10, "0.0.0.0", 5353), UdpRow(20, "10.0.0.7", 5353, "own.exe")};
  Tables.Rows[ntUdp6] = {UdpRow(30, "::", 5353, "six.exe")};
  const std::pair<const char*, uint64_t> Traffic[] = {
      {"10.0.0.1", 100}, {"192.168.1.2", 50},  // the wildcard socket's
      {"10.0.0.7", 7},                          // the concrete socket's own
      {"2001:db8::1", 30},                      // the other family
  };
  for (int Second = 0; Second < 2; ++Second) {
    for (const auto& [Address, Bytes] : Traffic)
      AddConnectionTraffic(Udp, TUdpConnectionKey(StrToIPAddr(Address), NetPort(5353)), Bytes, 0);
    AddConnectionTraffic(Udp, TUdpConnectionKey(V4("10.0.0.1"), NetPort(5354)), 1000, 0);  // another port
    Udp.PurgeAndSample();
  }
  Refresh(false, nullptr, &Udp);
  ASSERT_EQ(Shape(), (TShape{"10:app.exe[1]", "20:own.exe[1]", "30:six.exe[1]"}));
  EXPECT_EQ(Tree.Apps[0]->Received, 150u);
  EXPECT_EQ(Tree.Apps[1]->Received, 7u);
  EXPECT_EQ(Tree.Apps[2]->Received, 30u);
  EXPECT_EQ(Udp.LockCount(), 0);
}

TEST_F(NetStatTree_, NodesListParentsBeforeChildrenAndSkipCollapsedOnesUnlessAsked) {
  Tables.Rows[ntTcp4] = {TcpRow(10, "10.0.0.1", 5000, "10.0.0.2", 80, 5),
                         TcpRow(20, "10.0.0.1", 5001, "10.0.0.2", 80, 5, "b.exe")};
  Refresh();
  Tree.Apps[0]->Expanded = false;
  // Two applications and the connection of PID 20 make 3. The collapsed PID 10 hides its one
  // connection, which makes 4 when collapsed nodes are asked for.
  EXPECT_EQ(Tree.Nodes(false).size(), 3u);
  const auto All = Tree.Nodes(true);
  ASSERT_EQ(All.size(), 4u);
  EXPECT_TRUE(All[0].IsApp());
  EXPECT_EQ(All[1].Detail, Tree.Apps[0]->Connections[0].get());
  EXPECT_TRUE(All[2].IsApp());
}
