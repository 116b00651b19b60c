/*
 * Checks the cell texts, sorting, copied text and report of the netstat tree on hand-made rows.
 * Add puts a row in Tree and returns its node; Texts turns nodes into text, asking Names for the
 * computer, services and host lookups and keeping lookup results in Cache. A lookup finishes only
 * when a test calls its entry in Names.Pending, so the test decides when a name arrives. Ports are
 * byte-swapped in rows and nodes, but in host order in the texts and in Names.Services.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "common/Stream.h"
#include "tools/NetStatText.h"
#include "NetStatFixture.h"

namespace {

class NetStatText_ : public ::testing::Test {
protected:
  // Names and Cache stand before Texts because Texts is built from them, and members are
  // initialised in the order of declaration.
  TScriptedNames Names;
  THostNameCache Cache;
  TNetStatTexts Texts{Names, Cache};
  TNetStatTree Tree;

  // Finds the application by PID and takes its last connection for the new one, so rows added
  // under one PID must be different connections. The node points into Tree and owns nothing.
  TNetStatNode Add(const TNetStatRow& R, uint32_t Protocol = NetStatProtocolTcp, uint64_t In = 0) {
    Tree.UpsertConnection(R.PID, In, 0, R.ModuleName, R.ModulePath, Protocol, R.State, R.LocalAddr, R.RemoteAddr,
                          R.LocalPort, R.RemotePort);
    for (auto& A : Tree.Apps)
      if (A->PID == R.PID) return {A.get(), A->Connections.back().get()};
    return {};
  }
  std::vector<std::string> Row(const TNetStatNode& N) {
    std::vector<std::string> R;
    for (int C = 0; C < ncCount; ++C) R.push_back(Texts.GetCellText(C, N));
    return R;
  }
};

using Cells = std::vector<std::string>;

}  // namespace

TEST_F(NetStatText_, ConnectionCellsWithResolvingOff) {
  // The IPv6 wildcard and loopback addresses appear in brackets, 2001:db8::5 without. The UDP row
  // shows *:* although UdpRow gives it a remote end of 9.9.9.9.
  struct TCase {
    TNetStatRow Row;
    uint32_t Protocol;
    Cells Expected;
  } Cases[] = {
      {TcpRow(1, "0.0.0.0", 80, "0.0.0.0", 0, 2), 6, {"", "TCP", "0.0.0.0: 80", "0.0.0.0: 0", "LISTENING", "", ""}},
      {TcpRow(1, "::", 80, "::", 0, 2), 6, {"", "TCP", "[::]: 80", "[::]: 0", "LISTENING", "", ""}},
      {TcpRow(1, "127.0.0.1", 5000, "127.0.0.1", 80, 6), 6,
       {"", "TCP", "127.0.0.1: 5000", "127.0.0.1: 80", "FIN_WAIT", "", ""}},
      {TcpRow(1, "::1", 5000, "::1", 80, 12), 6, {"", "TCP", "[::1]: 5000", "[::1]: 80", "DELETE_TCB", "", ""}},
      {TcpRow(1, "10.0.0.1", 5000, "2001:db8::5", 443, 5), 6,
       {"", "TCP", "10.0.0.1: 5000", "2001:db8::5: 443", "ESTABLISHED", "", ""}},
      {UdpRow(1, "10.0.0.1", 53), 17, {"", "UDP", "10.0.0.1: 53", "*:*", "", "", ""}},
  };
  for (const TCase& C : Cases) {
    TNetStatRow R = C.Row;
    if (C.Protocol == NetStatProtocolUdp) R.State = 0;
    EXPECT_EQ(Row(Add(R, C.Protocol)), C.Expected) << C.Expected[2];
  }
  // With resolving off not even the remote 2001:db8::5 may start a lookup.
  EXPECT_TRUE(Names.Started.empty());
}

TEST_F(NetStatText_, ConnectionCellsWithResolvingOn) {
  Texts.ResolveHostNames = true;
  Names.Services[{80, "tcp"}] = "http";
  Names.Services[{53, "udp"}] = "domain";
  struct TCase {
    TNetStatRow Row;
    uint32_t Protocol;
    std::string Local, Remote;
  } Cases[] = {
      {TcpRow(1, "0.0.0.0", 80, "0.0.0.0", 0, 2), 6, "MYPC: http", "0.0.0.0: 0"},
      {TcpRow(1, "127.0.0.1", 5000, "127.0.0.1", 80, 5), 6, "MYPC: 5000", "localhost: http"},
      {TcpRow(1, "10.0.0.1", 80, "10.0.0.9", 5000, 5), 6, "MYPC: http", "10.0.0.9: 5000"},
      {UdpRow(1, "0.0.0.0", 53), 17, "MYPC: domain", "*:*"},
      {UdpRow(1, "0.0.0.0", 80), 17, "MYPC: 80", "*:*"},  // the service is known for TCP only
  };
  for (const TCase& C : Cases) {
    const TNetStatNode N = Add(C.Row, C.Protocol);
    EXPECT_EQ(Texts.GetCellText(ncLocalAddress, N), C.Local);
    EXPECT_EQ(Texts.GetCellText(ncRemoteAddress, N), C.Remote);
  }
}

TEST_F(NetStatText_, ARemoteAddressIsLookedUpOnceAndKeepsWhatTheLookupGave) {
  Texts.ResolveHostNames = true;
  const TNetStatNode N = Add(TcpRow(1, "10.0.0.1", 5000, "10.0.0.9", 443, 5));
  EXPECT_EQ(Texts.GetCellText(ncRemoteAddress, N), "10.0.0.9: 443");
  EXPECT_EQ(Texts.GetCellText(ncRemoteAddress, N), "10.0.0.9: 443");  // the placeholder stops a second lookup
  ASSERT_EQ(Names.Started.size(), 1u);
  EXPECT_EQ(Names.Started[0], V4("10.0.0.9"));

  // Completes the lookup. The cell picks up the name at its next reading, with no new request.
  Names.Pending[0]("server.example");
  EXPECT_EQ(Texts.GetCellText(ncRemoteAddress, N), "server.example: 443");

  // A failed lookup leaves the numeric text, also after resolving is switched off and on again.
  const TNetStatNode M = Add(TcpRow(1, "10.0.0.1", 5001, "10.0.0.8", 443, 5));
  // Read for its effect alone: it starts the lookup that becomes Pending[1].
  Texts.GetCellText(ncRemoteAddress, M);
  // A failed lookup hands back the address as text. That is kept like a name, so the address is
  // not asked for again.
  Names.Pending[1]("10.0.0.8");
  Texts.ResolveHostNames = false;
  Texts.GetCellText(ncRemoteAddress, M);
  Texts.ResolveHostNames = true;
  EXPECT_EQ(Texts.GetCellText(ncRemoteAddress, M), "10.0.0.8: 443");
  // One lookup for each of the two addresses, however often the cells were read.
  EXPECT_EQ(Names.Started.size(), 2u);
}

TEST_F(NetStatText_, ApplicationCells) {
  Texts.Unit = 0;
  Texts.SystemText = "Système";
  const TNetStatNode Named = Add(TcpRow(10, "10.0.0.1", 1, "10.0.0.2", 2, 5, "web.exe"), 6, 2048);
  // A row without a module name is shown as SystemText with the PID behind it.
  const TNetStatNode System = Add(TcpRow(4, "10.0.0.1", 3, "10.0.0.2", 4, 5, ""));
  // A node without a connection stands for the application's own row.
  const TNetStatNode App{Named.App, nullptr}, Sys{System.App, nullptr};
  // The received cell comes from the 2048 given to the connection; the sent amount is 0, and a
  // zero amount leaves its cell empty.
  EXPECT_EQ(Row(App), (Cells{"web.exe", "", "", "", "", FormatRate(Texts.Format, 0, 2048), ""}));
  EXPECT_EQ(Texts.GetCellText(ncApplication, Sys), "Système (4)");
  EXPECT_EQ(Texts.GetCellText(ncApplication, Named), "");
  EXPECT_FALSE(Texts.GetCellText(ncReceived, App).empty());
}

TEST_F(NetStatText_, SortingOrdersEachLevelByTheColumn) {
  // The local ports 1 to 4 serve as labels for the connections in the expected orders. Received
  // adds up to 509 for beta.exe and 0 for Alpha.exe.
  Add(TcpRow(10, "10.0.0.1", 1, "10.0.0.20", 1, 5, "beta.exe"), 6, 500);
  Add(TcpRow(10, "10.0.0.1", 2, "::1", 1, 5, "beta.exe"), 6, 0);
  Add(TcpRow(10, "10.0.0.1", 3, "10.0.0.3", 1, 5, "beta.exe"), 6, 9);
  Add(TcpRow(20, "10.0.0.1", 4, "10.0.0.4", 1, 5, "Alpha.exe"), 6, 0);
  // Sorts Tree in place and then lists it from top to bottom: an application by name, a connection
  // by its local port in host order.
  auto Order = [&](int Column, bool Ascending) {
    Tree.Sort(Column, Ascending, &TNetStatTexts::CompareNodes, &Texts);
    std::vector<std::string> R;
    for (const TNetStatNode& N : Tree.Nodes(true))
      R.push_back(N.IsApp() ? Texts.GetCellText(ncApplication, N) : std::to_string(ByteSwap16(N.Detail->LocalPort)));
    return R;
  };
  // Names without regard to case; remote addresses numerically, IPv4 before IPv6.
  EXPECT_EQ(Order(ncApplication, true), (Cells{"Alpha.exe", "4", "beta.exe", "1", "2", "3"}));
  EXPECT_EQ(Order(ncRemoteAddress, true), (Cells{"Alpha.exe", "4", "beta.exe", "3", "1", "2"}));
  // Received: 0 (an empty cell) first when ascending; the application sums decide their order.
  EXPECT_EQ(Order(ncReceived, true), (Cells{"Alpha.exe", "4", "beta.exe", "2", "3", "1"}));
  // Descending reverses both levels, yet an application still stands above its own connections.
  EXPECT_EQ(Order(ncReceived, false), (Cells{"beta.exe", "1", "3", "2", "Alpha.exe", "4"}));
}

TEST_F(NetStatText_, CopiedTextHasATabAfterEveryCellAndCrLfPerNode) {
  const TNetStatNode C = Add(TcpRow(10, "10.0.0.1", 80, "10.0.0.2", 5000, 5, "web.exe"));
  const std::string Text = Texts.NodesToText({{C.App, nullptr}, C});
  // Seven columns make seven tabs in each line, the empty cells and the last one included.
  EXPECT_EQ(Text, "web.exe\t\t\t\t\t\t\t\r\n\tTCP\t10.0.0.1: 80\t10.0.0.2: 5000\tESTABLISHED\t\t\t\r\n");
}

namespace {
// Records the calls; fails on the Nth value when told to.
class TRecordingWriter : public IReportWriter {
public:
  std::vector<std::string> Calls;
  // A negative start never reaches 0 by counting down, so the writer does not fail by default.
  int FailAtValue = -1;
  void WriteHeader() override { Calls.push_back("header"); }
  void WriteFooter() override { Calls.push_back("footer"); }
  void NewGroup(const std::string& C) override { Calls.push_back("group " + C); }
  void EndGroup() override { Calls.push_back("endgroup"); }
  void AddHeadings(const std::vector<std::string>& S) override { Calls.push_back("headings " + std::to_string(S.size())); }
  void NewRow() override { Calls.push_back("row"); }
  void EndRow() override { Calls.push_back("endrow"); }
  void AddValue(const std::string& V) override {
    // The comparison uses the value before the decrement: 9 lets nine values through and throws at
    // the tenth.
    if (FailAtValue-- == 0) throw std::runtime_error("disk full");
    Calls.push_back("'" + V + "'");
  }
  // The overloads below record nothing, so a value sent through them would make the count of calls
  // in the report test too small.
  void AddValue(TReportDate) override {}
  void AddValue(int32_t) override {}
  void AddValue(int64_t) override {}
  void NewTotal() override {}
  void EndTotal() override {}
};
}  // namespace

TEST_F(NetStatText_, ReportWritesOneRowPerNodeAndClosesEverythingOnAFailure) {
  Add(TcpRow(10, "10.0.0.1", 80, "10.0.0.2", 5000, 5, "web.exe"));
  TRecordingWriter W;
  Texts.WriteReport(W, "Trafnix Netstat", NetStatColumnCaptions(), Tree.Nodes(true));
  // Header, group, headings, endgroup and footer make 5 calls. Each of the two rows adds its
  // start, its end and 7 values, so the total is 5 + 2 * 9 = 23.
  ASSERT_EQ(W.Calls.size(), 4u + 2 * (2 + ncCount) + 1);
  EXPECT_EQ(W.Calls[1], "group Trafnix Netstat");
  EXPECT_EQ(W.Calls[2], "headings 7");
  EXPECT_EQ(W.Calls[4], "'web.exe'");
  EXPECT_EQ(W.Calls.back(), "footer");

  TRecordingWriter Failing;
  // The first row takes 7 values, so the tenth is the third cell of the second row.
  Failing.FailAtValue = 9;  // in the second row
  EXPECT_THROW(Texts.WriteReport(Failing, "T", NetStatColumnCaptions(), Tree.Nodes(true)), std::runtime_error);
  // What was open is closed from the inside out before the exception reaches the caller.
  const std::vector<std::string> Tail(Failing.Calls.end() - 3, Failing.Calls.end());
  EXPECT_EQ(Tail, (Cells{"endrow", "endgroup", "footer"}));
}

TEST_F(NetStatText_, ReportWritersByFilterIndex) {
  TMemoryStream S;
  // Indexes count from 1. Outside the range the result is null, which a caller has to check before
  // writing.
  EXPECT_NE(CreateNetStatWriter(1, S), nullptr);
  EXPECT_NE(CreateNetStatWriter(3, S), nullptr);
  EXPECT_EQ(CreateNetStatWriter(0, S), nullptr);
  EXPECT_EQ(CreateNetStatWriter(4, S), nullptr);
}

TEST_F(NetStatText_, OnlyAnOrdinaryApplicationMayBeTerminated) {
  const TNetStatNode Web = Add(TcpRow(1234, "10.0.0.1", 1, "10.0.0.2", 2, 5, "web.exe"));
  // On Windows PID 4 is the System process and PID 0 the idle process; neither row has a module
  // name.
  const TNetStatNode Kernel = Add(TcpRow(4, "10.0.0.1", 3, "10.0.0.2", 4, 5, ""));
  const TNetStatNode Idle = Add(TcpRow(0, "10.0.0.1", 5, "10.0.0.2", 6, 5, ""));
  // Only application nodes qualify: WebApp is accepted, while Web, a connection of the same
  // application, is refused.
  const TNetStatNode WebApp{Web.App, nullptr}, KernelApp{Kernel.App, nullptr}, IdleApp{Idle.App, nullptr};
  EXPECT_TRUE(CanTerminateApplication(&WebApp));
  EXPECT_FALSE(CanTerminateApplication(&KernelApp));
  EXPECT_FALSE(CanTerminateApplication(&IdleApp));
  EXPECT_FALSE(CanTerminateApplication(&Web));  // a connection row
  EXPECT_FALSE(CanTerminateApplication(nullptr));
}
