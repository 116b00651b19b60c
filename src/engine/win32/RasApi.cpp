// The Remote Access Service through the functions bound at run time: the logger's five from
// SystemFunctions, the phone book's from "rasapi32.dll" and "rasdlg.dll", bound here on first use.
#include "engine/RasApi.h"

#include <windows.h>
#include <ras.h>
#include <rasdlg.h>

#include "common/Exceptions.h"
#include "common/win32/Wide.h"
#include "engine/win32/SystemFunctions.h"
#include "platform/win32/OSError.h"

namespace {

// The oldest forms of the two enumerated records, which every Windows version accepts.
struct TRasConnRecord {
  // Enumerate sets this in the first record of the buffer only, before the system call.
  DWORD dwSize;
  HRASCONN hrasconn;
  WCHAR szEntryName[RAS_MaxEntryName + 1];
  WCHAR szDeviceType[RAS_MaxDeviceType + 1];
  WCHAR szDeviceName[RAS_MaxDeviceName + 1];
  WCHAR szPhonebook[MAX_PATH];
  DWORD dwSubEntry;
  GUID guidEntry;
  DWORD dwFlags;
};
struct TRasEntryNameRecord {
  DWORD dwSize;
  WCHAR szEntryName[RAS_MaxEntryName + 1];
};
// With a 4-byte handle the texts start at byte 8 and take 1326 bytes, so dwSubEntry moves from
// 1334 to the aligned 1336 and the record ends at 1360. An 8-byte handle puts the texts at 16,
// dwSubEntry at 1344 and the end at 1368. Enumerate passes these sizes to the system as dwSize, so
// a changed field has to fail here, not at run time.
static_assert(sizeof(TRasConnRecord) == (sizeof(void*) == 4 ? 1360 : 1368));
static_assert(sizeof(TRasEntryNameRecord) == 520);
static_assert(sizeof(RASPPPIPW) == 80);

using TRasEnumConnectionsW = DWORD(WINAPI*)(TRasConnRecord*, LPDWORD, LPDWORD);
using TRasHangUpW = DWORD(WINAPI*)(HRASCONN);
using TRasConnectionNotificationW = DWORD(WINAPI*)(HRASCONN, HANDLE, DWORD);
using TRasGetConnectionStatistics = DWORD(WINAPI*)(HRASCONN, RAS_STATS*);
using TRasGetProjectionInfoW = DWORD(WINAPI*)(HRASCONN, RASPROJECTION, LPVOID, LPDWORD);
using TRasEnumEntriesW = DWORD(WINAPI*)(LPCWSTR, LPCWSTR, TRasEntryNameRecord*, LPDWORD, LPDWORD);
using TRasDialDlgW = BOOL(WINAPI*)(LPWSTR, LPWSTR, LPWSTR, LPRASDIALDLG);
using TRasEntryDlgW = BOOL(WINAPI*)(LPWSTR, LPWSTR, LPRASENTRYDLGW);

// Callers hold connection handles as uint64_t; the step through uintptr_t brings them to pointer
// width before the cast, on 32-bit too.
HRASCONN ToHandle(uint64_t H) { return reinterpret_cast<HRASCONN>(static_cast<uintptr_t>(H)); }

// The phone-book functions, bound once for the life of the process.
class TPhonebookBinding {
public:
  // Each library and each name can be missing on its own; its pointer then stays null, and the
  // methods of TSystemRasApi test it before calling.
  TPhonebookBinding() {
    FRasApi = LoadLibraryW(L"rasapi32.dll");
    FRasDlg = LoadLibraryW(L"rasdlg.dll");
    if (FRasApi) EnumEntries = BoundAs<TRasEnumEntriesW>(GetProcAddress(FRasApi, "RasEnumEntriesW"));
    if (FRasDlg) {
      DialDlg = BoundAs<TRasDialDlgW>(GetProcAddress(FRasDlg, "RasDialDlgW"));
      EntryDlg = BoundAs<TRasEntryDlgW>(GetProcAddress(FRasDlg, "RasEntryDlgW"));
    }
  }
  // The pointers are cleared before the libraries are released, so none is left aimed at unloaded
  // code.
  ~TPhonebookBinding() {
    EnumEntries = nullptr;
    DialDlg = nullptr;
    EntryDlg = nullptr;
    if (FRasDlg) FreeLibrary(FRasDlg);
    if (FRasApi) FreeLibrary(FRasApi);
  }
  TRasEnumEntriesW EnumEntries = nullptr;
  TRasDialDlgW DialDlg = nullptr;
  TRasEntryDlgW EntryDlg = nullptr;

private:
  HMODULE FRasApi = nullptr, FRasDlg = nullptr;
};

// The static is built on the first call, by one thread even if several arrive together, and
// destroyed at process exit.
const TPhonebookBinding& Phonebook() {
  static TPhonebookBinding B;
  return B;
}

// Owns one event that both the system and Signal set, so rwSignaled does not tell a connection
// change from a wake-up by the program.
class TRasNotification : public IRasNotification {
public:
  explicit TRasNotification(TRasConnectionNotificationW Register) {
    // Auto-reset and initially clear: a successful wait consumes the signal, and several signals
    // before a wait count as one.
    FEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!FEvent) RaiseLastOSError();
    // INVALID_HANDLE_VALUE in place of a connection asks for the changes of all connections. The
    // error comes back as the result, not through GetLastError.
    const DWORD R = Register(ToHandle(reinterpret_cast<uintptr_t>(INVALID_HANDLE_VALUE)), FEvent,
                             RASCN_Connection | RASCN_Disconnection);
    // A constructor that throws gets no destructor call, so the event is closed here.
    if (R != 0) {
      CloseHandle(FEvent);
      throw EOSError(R, SysErrorMessage(R));
    }
  }
  ~TRasNotification() override { CloseHandle(FEvent); }
  TRasWaitResult WaitFor(uint32_t Milliseconds) override {
    switch (WaitForSingleObject(FEvent, Milliseconds)) {
      case WAIT_OBJECT_0: return rwSignaled;
      case WAIT_TIMEOUT: return rwTimeout;
      default: return rwFailed;
    }
  }
  void Signal() override { SetEvent(FEvent); }

private:
  HANDLE FEvent = nullptr;
};

// One call of a RAS enumeration into Capacity records of Record.
template <class Record, class Call, class Take>
uint32_t Enumerate(uint32_t Capacity, uint32_t& Needed, Call Fn, Take TakeRecord) {
  // At least one record, since its dwSize tells the system which layout the caller uses; a
  // Capacity of 0 is therefore raised to 1.
  std::vector<Record> Buffer(Capacity ? Capacity : 1);
  Buffer[0].dwSize = sizeof(Record);
  DWORD Bytes = static_cast<DWORD>(Buffer.size() * sizeof(Record));
  DWORD Count = 0;  // Wine answers 0 without writing the count
  const DWORD R = Fn(Buffer.data(), &Bytes, &Count);
  // Bytes now holds the size the system asks for, rounded up here to whole records: with 520-byte
  // records, 1040 bytes give 2 and 1041 give 3. On any other result Needed keeps the caller's
  // value.
  if (R == RasErrorBufferTooSmall) Needed = static_cast<uint32_t>((Bytes + sizeof(Record) - 1) / sizeof(Record));
  // The second bound keeps the loop inside the buffer whatever count comes back.
  if (R == 0)
    for (DWORD I = 0; I < Count && I < Buffer.size(); ++I) TakeRecord(Buffer[I]);
  return R;
}

// The search for the terminator stops at the end of the array, so a completely filled name is not
// read past.
std::wstring EntryNameOf(const WCHAR* Name) { return std::wstring(Name, wcsnlen(Name, RAS_MaxEntryName + 1)); }

class TSystemRasApi : public IRasApi {
public:
  // Asks both binders, so the first call also loads their libraries.
  TRasBindings Bindings() const override {
    const TSystemFunctions& F = SystemFunctions();
    const TPhonebookBinding& P = Phonebook();
    TRasBindings B;
    B.EnumConnections = F.RasEnumConnectionsW != nullptr;
    B.HangUp = F.RasHangUpW != nullptr;
    B.ConnectionNotification = F.RasConnectionNotificationW != nullptr;
    B.GetConnectionStatistics = F.RasGetConnectionStatistics != nullptr;
    B.GetProjectionInfo = F.RasGetProjectionInfoW != nullptr;
    B.EnumEntries = P.EnumEntries != nullptr;
    B.DialDlg = P.DialDlg != nullptr;
    B.EntryDlg = P.EntryDlg != nullptr;
    return B;
  }

  // Returns the system's code; Rows is filled only when that is 0 and is empty otherwise. After
  // RasErrorBufferTooSmall the caller can repeat the call with Needed as Capacity, but a
  // connection opened in between can make it too small again.
  uint32_t EnumConnections(uint32_t Capacity, std::vector<TRasConnectionRow>& Rows, uint32_t& Needed) const override {
    Rows.clear();
    const auto Fn = BoundAs<TRasEnumConnectionsW>(SystemFunctions().RasEnumConnectionsW);
    if (!Fn) return ERROR_PROC_NOT_FOUND;
    const uint32_t R = Enumerate<TRasConnRecord>(Capacity, Needed, Fn, [&Rows](const TRasConnRecord& C) {
      Rows.push_back({static_cast<uint64_t>(reinterpret_cast<uintptr_t>(C.hrasconn)), FromWide(EntryNameOf(C.szEntryName))});
    });
    if (R != 0) Rows.clear();
    return R;
  }

  // Statistics is written only after the system call has succeeded; on false it is unchanged.
  bool GetStatistics(uint64_t Handle, TRasStatistics& Statistics) const override {
    const auto Fn = BoundAs<TRasGetConnectionStatistics>(SystemFunctions().RasGetConnectionStatistics);
    if (!Fn) return false;
    RAS_STATS S{};
    S.dwSize = sizeof S;
    if (Fn(ToHandle(Handle), &S) != 0) return false;
    Statistics.BytesSent = S.dwBytesXmited;
    Statistics.BytesReceived = S.dwBytesRcved;
    Statistics.ConnectDurationMs = S.dwConnectDuration;
    Statistics.Bps = S.dwBps;
    return true;
  }

  bool GetServerAddress(uint64_t Handle, std::string& Address) const override {
    const auto Fn = BoundAs<TRasGetProjectionInfoW>(SystemFunctions().RasGetProjectionInfoW);
    if (!Fn) return false;
    RASPPPIPW P{};
    P.dwSize = sizeof P;
    DWORD Size = sizeof P;
    // Fails for a connection without an IP projection, for instance one not yet fully connected;
    // Address then keeps its value.
    if (Fn(ToHandle(Handle), RASP_PppIp, &P, &Size) != 0) return false;
    Address = FromWide(std::wstring(P.szServerIpAddress, wcsnlen(P.szServerIpAddress, RAS_MaxIpAddress + 1)));
    return true;
  }

  bool HangUp(uint64_t Handle) const override {
    const auto Fn = BoundAs<TRasHangUpW>(SystemFunctions().RasHangUpW);
    return Fn && Fn(ToHandle(Handle)) == 0;
  }

  std::unique_ptr<IRasNotification> WatchConnections() const override {
    const auto Fn = BoundAs<TRasConnectionNotificationW>(SystemFunctions().RasConnectionNotificationW);
    // There is no result code to carry the failure, so a missing function is thrown as an error,
    // just as TRasNotification throws when it cannot register.
    if (!Fn) throw EOSError(ERROR_PROC_NOT_FOUND, SysErrorMessage(ERROR_PROC_NOT_FOUND));
    return std::make_unique<TRasNotification>(Fn);
  }

  uint32_t EnumEntries(uint32_t Capacity, std::vector<std::string>& Names, uint32_t& Needed) const override {
    Names.clear();
    const auto Fn = Phonebook().EnumEntries;
    if (!Fn) return ERROR_PROC_NOT_FOUND;
    // Supplies the reserved argument and the phone-book path as null, leaving the three arguments
    // that Enumerate passes; no particular phone-book file is named.
    const auto Call = [Fn](TRasEntryNameRecord* Buffer, LPDWORD Bytes, LPDWORD Count) {
      return Fn(nullptr, nullptr, Buffer, Bytes, Count);
    };
    const uint32_t R = Enumerate<TRasEntryNameRecord>(Capacity, Needed, Call, [&Names](const TRasEntryNameRecord& E) {
      Names.push_back(FromWide(EntryNameOf(E.szEntryName)));
    });
    if (R != 0) Names.clear();
    return R;
  }

  bool EntryDialog(const std::string& EntryName) const override {
    const auto Fn = Phonebook().EntryDlg;
    if (!Fn) return false;
    RASENTRYDLGW D{};
    D.dwSize = sizeof D;
    // The dialog functions take a writable string, so they get a local copy and not the caller's
    // text.
    std::wstring Entry = ToWide(EntryName);
    // False covers a dialog the user cancelled as well as an error.
    return Fn(nullptr, Entry.data(), &D) != FALSE;
  }

  bool DialDialog(const std::string& EntryName) const override {
    const auto Fn = Phonebook().DialDlg;
    if (!Fn) return false;
    RASDIALDLG D{};
    D.dwSize = sizeof D;
    std::wstring Entry = ToWide(EntryName);
    return Fn(nullptr, Entry.data(), nullptr, &D) != FALSE;
  }
};

}  // namespace

const IRasApi& SystemRasApi() {
  static TSystemRasApi R;
  return R;
}
