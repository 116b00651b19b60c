#pragma once
// Scripted system tables and names for the netstat tree and its texts.
#include <map>
#include <string>
#include <vector>

#include "common/IPAddr.h"
#include "tools/NetStatTables.h"
#include "tools/NetStatText.h"

// Its own namespace: other fixtures of this test program have helpers of the same names.
namespace NetStatFixture {

inline TIPAddr V4(const char* Text) { return TIPAddr(StrToIPv4(Text)); }
inline TIPAddr V6(const char* Text) { return TIPAddr(StrToIn6Addr(Text)); }
inline uint16_t NetPort(uint16_t HostOrder) { return ByteSwap16(HostOrder); }

inline TNetStatRow TcpRow(uint32_t PID, const char* Local, uint16_t LPort, const char* Remote, uint16_t RPort,
                          uint32_t State, const std::string& Module = "app.exe") {
  TNetStatRow R;
  R.PID = PID;
  R.LocalAddr = StrToIPAddr(Local);
  R.RemoteAddr = StrToIPAddr(Remote);
  R.LocalPort = NetPort(LPort);
  R.RemotePort = NetPort(RPort);
  R.State = State;
  R.ModuleName = Module;
  if (!Module.empty()) R.ModulePath = "C:\\Apps\\" + Module;
  return R;
}

inline TNetStatRow UdpRow(uint32_t PID, const char* Local, uint16_t LPort, const std::string& Module = "app.exe") {
  TNetStatRow R = TcpRow(PID, Local, LPort, "0.0.0.0", 0, 0, Module);
  // The system's UDP rows carry no remote end; a stale one must not reach the tree.
  R.RemoteAddr = V4("9.9.9.9");
  R.RemotePort = NetPort(9);
  return R;
}

class TScriptedNetStatTables : public INetStatTables {
public:
  bool IsAvailable = true;
  std::map<TNetStatTable, std::vector<TNetStatRow>> Rows;
  std::map<TNetStatTable, bool> Fails;  // tables that cannot be read now
  bool Available() const override { return IsAvailable; }
  bool HasTable(TNetStatTable) const override { return true; }
  bool Read(TNetStatTable Table, bool, std::vector<TNetStatRow>& Out) const override {
    Out.clear();
    if (auto F = Fails.find(Table); F != Fails.end() && F->second) return false;
    if (auto It = Rows.find(Table); It != Rows.end()) Out = It->second;
    return true;
  }
};

class TScriptedNames : public INetStatNames {
public:
  std::string Computer = "MYPC";
  std::map<std::pair<uint16_t, std::string>, std::string> Services;  // port in host order
  std::vector<TIPAddr> Started;
  std::vector<std::function<void(const std::string&)>> Pending;
  std::string ComputerName() override { return Computer; }
  std::string ServiceName(uint16_t Port, const char* Protocol) override {
    auto It = Services.find({ByteSwap16(Port), Protocol});
    return It == Services.end() ? std::string() : It->second;
  }
  void StartLookup(const TIPAddr& Address, std::function<void(const std::string&)> Done) override {
    Started.push_back(Address);
    Pending.push_back(std::move(Done));
  }
};

}  // namespace NetStatFixture
using namespace NetStatFixture;
