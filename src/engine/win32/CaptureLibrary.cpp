// wpcap.dll bound at run time. The structures below are the few the engine reads, laid out as the
// library's interface defines them; every call uses the C calling convention.
#include "engine/CaptureLibrary.h"

#include <windows.h>

#include <cstring>

#include "common/Exceptions.h"
#include "engine/win32/SystemFunctions.h"

namespace {
struct TSockAddr {
  uint16_t Family;
  // The address follows: IPv4 at offset 4, IPv6 at offset 8.
};

struct TPCapAddr {
  TPCapAddr* Next;
  TSockAddr* Addr;
  TSockAddr* Netmask;
  TSockAddr* BroadAddr;
  TSockAddr* DstAddr;
};

struct TPCapIf {
  TPCapIf* Next;
  char* Name;
  char* Description;
  TPCapAddr* Addresses;
  uint32_t Flags;
};

struct TPCapPacketHeader {
  int32_t Seconds, Microseconds;  // the Windows timeval: two 32-bit longs
  uint32_t CapturedLength;
  uint32_t WireLength;
};

struct TBpfProgram {
  uint32_t Length;
  void* Instructions;
};

constexpr size_t ErrorBufferSize = 256;
constexpr uint16_t FamilyIPv4 = 2, FamilyIPv6 = 23;
// A count of -1 ("one buffer") reads nothing at all through Wine's forwarder; a positive count
// means "at most this many" everywhere, and the caller simply reads again.
constexpr int FramesPerRead = 64;

using TPacketHandler = void(__cdecl*)(uint8_t* User, const TPCapPacketHeader* Header, const uint8_t* Bytes);
using TFindAllDevsEx = int(__cdecl*)(const char* Source, void* Auth, TPCapIf** Devices, char* ErrorBuffer);
using TFreeAllDevs = void(__cdecl*)(TPCapIf* Devices);
using TOpen = void*(__cdecl*)(const char* Source, int SnapLength, int Flags, int ReadTimeout, void* Auth,
                              char* ErrorBuffer);
using TClose = void(__cdecl*)(void* Handle);
using TDispatch = int(__cdecl*)(void* Handle, int Count, TPacketHandler Callback, uint8_t* User);
using TBreakLoop = void(__cdecl*)(void* Handle);
using TCompile = int(__cdecl*)(void* Handle, TBpfProgram* Program, const char* Text, int Optimize, uint32_t Netmask);
using TFreeCode = void(__cdecl*)(TBpfProgram* Program);
using TSetFilter = int(__cdecl*)(void* Handle, TBpfProgram* Program);

// The frames of one read go to the sink passed as the callback's user data. No exception may
// unwind through the library's frames: a frame that fails is dropped and the capture goes on.
void __cdecl PacketHandler(uint8_t* User, const TPCapPacketHeader* Header, const uint8_t* Bytes) noexcept {
  try {
    TFX_ASSERT(User != nullptr);
    reinterpret_cast<IPacketSink*>(User)->HandlePacket(Header->CapturedLength, Header->WireLength, Bytes);
  } catch (...) {
  }
}

class TWpcapLibrary : public IPCapLibrary {
public:
  ~TWpcapLibrary() override { Unload(); }

  bool Load() override {
    if (FModule) return true;
    FModule = LoadLibraryW(L"wpcap.dll");
    if (!FModule) return false;
    // The loop is driven by pcap_dispatch: it is what every build of the library provides.
    const bool All = Bind(FFindAllDevsEx, "pcap_findalldevs_ex") && Bind(FFreeAllDevs, "pcap_freealldevs") &&
                     Bind(FOpen, "pcap_open") && Bind(FClose, "pcap_close") && Bind(FDispatch, "pcap_dispatch") &&
                     Bind(FBreakLoop, "pcap_breakloop") && Bind(FCompile, "pcap_compile") &&
                     Bind(FFreeCode, "pcap_freecode") && Bind(FSetFilter, "pcap_setfilter");
    if (!All) Unload();
    return All;
  }

  void Unload() override {
    FFindAllDevsEx = nullptr, FFreeAllDevs = nullptr, FOpen = nullptr, FClose = nullptr, FDispatch = nullptr;
    FBreakLoop = nullptr, FCompile = nullptr, FFreeCode = nullptr, FSetFilter = nullptr;
    if (FModule) FreeLibrary(FModule);
    FModule = nullptr;
  }

  bool FindAllDevices(std::vector<TPCapDevice>& Devices) override {
    Devices.clear();
    if (!FModule) return false;
    char Error[ErrorBufferSize] = {};
    TPCapIf* List = nullptr;
    if (FFindAllDevsEx("rpcap://", nullptr, &List, Error) != 0) return false;
    for (const TPCapIf* D = List; D; D = D->Next) {
      TPCapDevice Device;
      Device.Name = D->Name ? D->Name : "";
      Device.Description = D->Description ? D->Description : "";
      for (const TPCapAddr* A = D->Addresses; A; A = A->Next) {
        if (!A->Addr) continue;
        TPCapAddress Address;
        Address.Family = A->Addr->Family;
        const auto* Raw = reinterpret_cast<const uint8_t*>(A->Addr);
        if (Address.Family == FamilyIPv4) std::memcpy(Address.Bytes.data(), Raw + 4, 4);
        else if (Address.Family == FamilyIPv6) std::memcpy(Address.Bytes.data(), Raw + 8, 16);
        Device.Addresses.push_back(Address);
      }
      Devices.push_back(std::move(Device));
    }
    FFreeAllDevs(List);
    return true;
  }

  TPCapHandle* Open(const std::string& Name, int SnapLength, int Flags, int ReadTimeout,
                    std::string& Error) override {
    if (!FModule) {
      Error = "wpcap.dll is not loaded";
      return nullptr;
    }
    char Buffer[ErrorBufferSize] = {};
    void* Handle = FOpen(Name.c_str(), SnapLength, Flags, ReadTimeout, nullptr, Buffer);
    if (!Handle) Error.assign(Buffer, strnlen(Buffer, sizeof Buffer));
    return static_cast<TPCapHandle*>(Handle);
  }

  bool SetFilter(TPCapHandle* Handle, const std::string& Filter) override {
    TBpfProgram Program{};
    if (FCompile(Handle, &Program, Filter.c_str(), 1, 0) != 0) return false;
    FSetFilter(Handle, &Program);
    FFreeCode(&Program);
    return true;
  }

  int Dispatch(TPCapHandle* Handle, IPacketSink& Sink) override {
    return FDispatch(Handle, FramesPerRead, PacketHandler, reinterpret_cast<uint8_t*>(&Sink));
  }
  void BreakLoop(TPCapHandle* Handle) override { FBreakLoop(Handle); }
  void Close(TPCapHandle* Handle) override { FClose(Handle); }

private:
  template <class F>
  bool Bind(F& Slot, const char* Name) {
    Slot = BoundAs<F>(GetProcAddress(FModule, Name));
    return Slot != nullptr;
  }

  HMODULE FModule = nullptr;
  TFindAllDevsEx FFindAllDevsEx = nullptr;
  TFreeAllDevs FFreeAllDevs = nullptr;
  TOpen FOpen = nullptr;
  TClose FClose = nullptr;
  TDispatch FDispatch = nullptr;
  TBreakLoop FBreakLoop = nullptr;
  TCompile FCompile = nullptr;
  TFreeCode FFreeCode = nullptr;
  TSetFilter FSetFilter = nullptr;
};
}  // namespace

std::unique_ptr<IPCapLibrary> CreateSystemPCapLibrary() { return std::make_unique<TWpcapLibrary>(); }
