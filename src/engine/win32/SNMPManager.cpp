// The Windows SNMP manager (mgmtapi.dll, with snmpapi.dll for its memory), bound at run time: a
// system without it opens no session. Wine exports every manager function as an unimplemented stub
// that raises a non-continuable exception when called, so there the manager counts as missing.
#include <windows.h>
#include <snmp.h>
#include <mgmtapi.h>

#include <cstring>
#include <mutex>

#include "common/win32/ProcBinding.h"
#include "engine/SNMPManager.h"

namespace {

// The bound functions, null where one is missing. CanRequest leaves out StrToOid and OidFree
// because identifiers can be parsed without them.
struct TMgmtApi {
  decltype(&::SnmpMgrOpen) Open = nullptr;
  decltype(&::SnmpMgrClose) Close = nullptr;
  decltype(&::SnmpMgrRequest) Request = nullptr;
  decltype(&::SnmpMgrStrToOid) StrToOid = nullptr;
  decltype(&::SnmpUtilMemAlloc) MemAlloc = nullptr;
  decltype(&::SnmpUtilOidFree) OidFree = nullptr;
  decltype(&::SnmpUtilVarBindListFree) VarBindListFree = nullptr;
  bool CanRequest() const { return Open && Close && Request && MemAlloc && VarBindListFree; }
};

bool RunningOnWine() {
  const HMODULE Ntdll = GetModuleHandleW(L"ntdll.dll");
  return Ntdll && GetProcAddress(Ntdll, "wine_get_version");
}

// Binds the table once, even when several threads ask first at the same moment. The libraries are
// never unloaded, so the pointers stay valid until the process ends. On Wine every slot stays
// null: Open then returns nullptr and StrToOid falls back to ParseDottedOid.
const TMgmtApi& Api() {
  static TMgmtApi A;
  static std::once_flag Once;
  std::call_once(Once, [] {
    if (RunningOnWine()) return;
    const HMODULE Mgmt = LoadLibraryW(L"mgmtapi.dll");
    const HMODULE Util = LoadLibraryW(L"snmpapi.dll");
    BindProc(Mgmt, "SnmpMgrOpen", A.Open);
    BindProc(Mgmt, "SnmpMgrClose", A.Close);
    BindProc(Mgmt, "SnmpMgrRequest", A.Request);
    BindProc(Mgmt, "SnmpMgrStrToOid", A.StrToOid);
    BindProc(Util, "SnmpUtilMemAlloc", A.MemAlloc);
    BindProc(Util, "SnmpUtilOidFree", A.OidFree);
    BindProc(Util, "SnmpUtilVarBindListFree", A.VarBindListFree);
  });
  return A;
}

std::string Bytes(const AsnOctetString& S) {
  return S.stream && S.length ? std::string(reinterpret_cast<const char*>(S.stream), S.length) : std::string();
}

// Copies the numbers out, so the result outlives the library's memory. idLength counts numbers,
// not bytes.
TSNMPOid FromOid(const AsnObjectIdentifier& O) {
  return O.ids ? TSNMPOid(O.ids, O.ids + O.idLength) : TSNMPOid();
}

// asnValue is a union, so asnType decides which member may be read. A type without a case, such as
// a null value, passes on only its Type.
TSNMPValue FromAny(const AsnAny& A) {
  TSNMPValue V;
  V.Type = A.asnType;
  switch (A.asnType) {
    case stInteger: V.Integer = A.asnValue.number; break;
    case stCounter32:
    case stGauge32:
    case stTimeTicks:
    case stUInteger32: V.Unsigned = A.asnValue.unsigned32; break;
    case stCounter64: V.Unsigned = A.asnValue.counter64.QuadPart; break;
    case stObjectIdentifier: V.Object = FromOid(A.asnValue.object); break;
    case stBitString:
    case stOctetString:
    case stSequence:
    case stIpAddress:
    case stOpaque: V.Bytes = Bytes(A.asnValue.string); break;
    default: break;
  }
  return V;
}

// Owns the session handle and closes it when destroyed.
class TSystemSession : public ISNMPSession {
public:
  explicit TSystemSession(LPSNMP_MGR_SESSION Session) : FSession(Session) {}
  ~TSystemSession() override { Api().Close(FSession); }

  // Sends List's names and, on success, replaces List with the reply. True means only that the
  // exchange took place: the agent can still report an error through ErrorStatus and ErrorIndex.
  // On false, List and both error values are unchanged.
  bool Request(uint8_t PduType, TSNMPVarBindList& List, int32_t& ErrorStatus, int32_t& ErrorIndex) override {
    const TMgmtApi& A = Api();
    SnmpVarBindList L{};
    // The list and its names must come from the SNMP allocator, because the library frees them
    // itself and may replace them with the reply's.
    L.list = static_cast<SnmpVarBind*>(A.MemAlloc(static_cast<UINT>(List.size() * sizeof(SnmpVarBind))));
    if (!L.list) return false;
    // VarBindListFree walks all L.len entries even after a partial build. If the third name of
    // five cannot be allocated, entries 2 to 4 hold null pointers instead of random ones.
    std::memset(L.list, 0, List.size() * sizeof(SnmpVarBind));
    L.len = static_cast<UINT>(List.size());
    bool Built = true;
    for (size_t I = 0; I < List.size(); ++I) {
      SnmpVarBind& B = L.list[I];
      // The values in List are not sent; each name goes out with a null value.
      B.value.asnType = ASN_NULL;
      const TSNMPOid& Name = List[I].Name;
      B.name.ids = static_cast<UINT*>(A.MemAlloc(static_cast<UINT>(Name.size() * sizeof(UINT))));
      if (!B.name.ids) {
        Built = false;
        break;
      }
      B.name.idLength = static_cast<UINT>(Name.size());
      std::memcpy(B.name.ids, Name.data(), Name.size() * sizeof(UINT));
    }
    AsnInteger Status = 0, Index = 0;
    const bool Sent = Built && A.Request(FSession, PduType, &L, &Status, &Index) != 0;
    if (Sent) {
      List.clear();
      for (UINT I = 0; I < L.len; ++I) List.push_back({FromOid(L.list[I].name), FromAny(L.list[I].value)});
      ErrorStatus = Status;
      ErrorIndex = Index;
    }
    // Runs whether or not the request was sent, and only after the reply has been copied into
    // List.
    A.VarBindListFree(&L);
    return Sent;
  }

private:
  LPSNMP_MGR_SESSION FSession;
};

class TSystemManager : public ISNMPManager {
public:
  std::unique_ptr<ISNMPSession> Open(const std::string& Agent, const std::string& Community, int32_t TimeOut,
                                     int32_t Retries) override {
    const TMgmtApi& A = Api();
    if (!A.CanRequest()) return nullptr;
    // The library takes non-const text, so it gets copies of its own.
    std::string AgentText = Agent, CommunityText = Community;
    const LPSNMP_MGR_SESSION S = A.Open(AgentText.data(), CommunityText.data(), TimeOut, Retries);
    if (!S) return nullptr;
    return std::make_unique<TSystemSession>(S);
  }

  bool StrToOid(const std::string& Text, TSNMPOid& Oid) override {
    const TMgmtApi& A = Api();
    if (!A.StrToOid || !A.OidFree) return ParseDottedOid(Text, Oid);
    std::string Copy = Text;
    AsnObjectIdentifier O{};
    if (!A.StrToOid(Copy.data(), &O)) return false;
    Oid = FromOid(O);
    // The library allocated the numbers in O; FromOid has copied them, so they are released here.
    A.OidFree(&O);
    return true;
  }
};

}  // namespace

ISNMPManager& SystemSNMPManager() {
  // Never destroyed: a worker left behind at the exit may still hold it.
  static TSystemManager* const Manager = new TSystemManager;
  return *Manager;
}
