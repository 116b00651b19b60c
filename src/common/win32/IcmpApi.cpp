#include "common/win32/IcmpApi.h"

#include <initializer_list>

namespace {
template <typename F>
void Bind(HMODULE Module, const char* Name, F& Function) {
  if (Module && !Function) Function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Module, Name)));
}

TIcmpApi Load() {
  TIcmpApi Api;
  WSADATA Data;
  Api.WinsockStarted = WSAStartup(MAKEWORD(2, 0), &Data) == 0;
  for (const wchar_t* Library : {L"iphlpapi.dll", L"icmp.dll"}) {
    const HMODULE Module = LoadLibraryW(Library);
    Bind(Module, "IcmpCreateFile", Api.IcmpCreateFile);
    Bind(Module, "IcmpSendEcho", Api.IcmpSendEcho);
    Bind(Module, "IcmpSendEcho2", Api.IcmpSendEcho2);
    Bind(Module, "IcmpCloseHandle", Api.IcmpCloseHandle);
    Bind(Module, "Icmp6CreateFile", Api.Icmp6CreateFile);
    Bind(Module, "Icmp6SendEcho2", Api.Icmp6SendEcho2);
    Bind(Module, "Icmp6ParseReplies", Api.Icmp6ParseReplies);
    Bind(Module, "GetIpErrorString", Api.GetIpErrorString);
  }
  return Api;
}
}  // namespace

const TIcmpApi& IcmpApi() {
  static const TIcmpApi Api = Load();
  return Api;
}
