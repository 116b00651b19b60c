#pragma once
// One GET through WinINet: the system's proxy configuration, its redirects and HTTPS, and the
// system's proxy password dialog on a 407 answer. Get runs on a worker thread; Cancel, from any
// thread, closes the handles, which ends a blocked call at once.
#include <windows.h>
#include <wininet.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "shell/UpdateCheck.h"

class TInternetFetch {
public:
  TInternetFetch() = default;
  ~TInternetFetch();
  TInternetFetch(const TInternetFetch&) = delete;
  TInternetFetch& operator=(const TInternetFetch&) = delete;

  // Asked on the worker for each 407 answer, with its request handle: InternetErrorDlg's result.
  std::function<DWORD(HINTERNET Request)> ProxyDialog;
  // Raised when the proxy dialog answers ERROR_SUCCESS.
  std::string NoProxyText;
  // For the connection and each wait for data.
  DWORD TimeoutMs = 90000;

  // The status and the whole body; raises ECannotReadRemote with the system's text, or EAbort
  // once cancelled.
  TVersionFile Get(const std::string& Url);
  void Cancel();
  bool Cancelled() const { return FCancelled; }

private:
  [[noreturn]] void Fail(DWORD Error) const;
  HINTERNET OpenRequest(const std::wstring& Url);
  void CloseRequest();
  void CloseHandles();

  std::mutex FLock;
  HINTERNET FSession = nullptr, FRequest = nullptr;
  std::atomic<bool> FCancelled{false};
};

// The system's proxy password dialog over Owner, run on the GUI thread for Fetch's worker; nothing
// once Fetch was cancelled.
DWORD ShowProxyPasswordDialog(HWND Owner, HINTERNET Request, const TInternetFetch& Fetch);
