#pragma once
// Winsock start-up and the ICMP functions bound at run time (each empty when no library offers
// it; callers test). Bound once, on first use, and kept for the life of the process: a tool thread
// may still be echoing while the process ends, so the libraries are never unloaded under it.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#include <iphlpapi.h>
#include <icmpapi.h>

struct TIcmpApi {
  decltype(&::IcmpCreateFile) IcmpCreateFile = nullptr;
  decltype(&::IcmpSendEcho) IcmpSendEcho = nullptr;
  decltype(&::IcmpSendEcho2) IcmpSendEcho2 = nullptr;
  decltype(&::IcmpCloseHandle) IcmpCloseHandle = nullptr;
  decltype(&::Icmp6CreateFile) Icmp6CreateFile = nullptr;
  decltype(&::Icmp6SendEcho2) Icmp6SendEcho2 = nullptr;
  decltype(&::Icmp6ParseReplies) Icmp6ParseReplies = nullptr;
  decltype(&::GetIpErrorString) GetIpErrorString = nullptr;
  bool WinsockStarted = false;
};

// Starts Winsock 2.0 and binds the functions from "iphlpapi.dll", then "icmp.dll" for any still
// missing; thread-safe.
const TIcmpApi& IcmpApi();
