/*
 * Starts Winsock and fills the table of ICMP functions on the first call to IcmpApi; the static
 * local makes other threads wait until it is complete. A failed Winsock start is recorded, and the
 * functions are bound all the same. Modules stay loaded because the table points into them.
 */
#include "common/win32/IcmpApi.h"

#include <initializer_list>

#include "common/win32/ProcBinding.h"

namespace {

TIcmpApi Load() {
  TIcmpApi Api;
  WSADATA Data;
  Api.WinsockStarted = WSAStartup(MAKEWORD(2, 0), &Data) == 0;
  for (const wchar_t* Library : {L"iphlpapi.dll", L"icmp.dll"}) {
    const HMODULE Module = LoadLibraryW(Library);
    BindProc(Module, "IcmpCreateFile", Api.IcmpCreateFile);
    BindProc(Module, "IcmpSendEcho", Api.IcmpSendEcho);
    BindProc(Module, "IcmpSendEcho2", Api.IcmpSendEcho2);
    BindProc(Module, "IcmpCloseHandle", Api.IcmpCloseHandle);
    BindProc(Module, "Icmp6CreateFile", Api.Icmp6CreateFile);
    BindProc(Module, "Icmp6SendEcho2", Api.Icmp6SendEcho2);
    BindProc(Module, "Icmp6ParseReplies", Api.Icmp6ParseReplies);
    BindProc(Module, "GetIpErrorString", Api.GetIpErrorString);
  }
  return Api;
}
}  // namespace

const TIcmpApi& IcmpApi() {
  static const TIcmpApi Api = Load();
  return Api;
}
