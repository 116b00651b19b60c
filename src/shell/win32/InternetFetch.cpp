/*
 * Downloads one address into memory with blocking WinINet calls that another thread can break off.
 * Get opens the session, sends the request, repeats it while the proxy dialog asks for a retry,
 * then reads the body to its end. The session and request handles are shared with Cancel and
 * guarded by FLock, which is not held during the blocking network calls, so Cancel can get in and
 * close them.
 */
#include "shell/win32/InternetFetch.h"

#include "common/CallQueue.h"
#include "common/Exceptions.h"
#include "common/win32/Wide.h"
#include "shell/InternetErrors.h"

TInternetFetch::~TInternetFetch() { CloseHandles(); }

void TInternetFetch::Fail(DWORD Error) const {
  // A call broken off by Cancel fails with some WinINet error; the flag is checked first so that
  // it ends as EAbort and not as a read error.
  if (FCancelled) throw EAbort();
  throw ECannotReadRemote(InternetErrorText(Error));
}

HINTERNET TInternetFetch::OpenRequest(const std::wstring& Url) {
  HINTERNET Session;
  {
    std::lock_guard G(FLock);
    if (FCancelled) throw EAbort();
    Session = FSession;
  }
  HINTERNET Request = InternetOpenUrlW(Session, Url.c_str(), nullptr, 0,
                                       INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE, 0);
  if (!Request) Fail(GetLastError());
  std::lock_guard G(FLock);
  // Cancel may have run while the address was being opened, before FRequest held this handle. Its
  // CloseHandles could not see it, so it is closed here.
  if (FCancelled) {
    InternetCloseHandle(Request);
    throw EAbort();
  }
  FRequest = Request;
  return Request;
}

void TInternetFetch::CloseRequest() {
  std::lock_guard G(FLock);
  if (FRequest) InternetCloseHandle(FRequest);
  FRequest = nullptr;
}

void TInternetFetch::CloseHandles() {
  std::lock_guard G(FLock);
  if (FRequest) InternetCloseHandle(FRequest);
  if (FSession) InternetCloseHandle(FSession);
  FRequest = FSession = nullptr;
}

void TInternetFetch::Cancel() {
  // The flag goes up before the handles close: a worker woken by the closing must already find it
  // set.
  FCancelled = true;
  CloseHandles();
}

TVersionFile TInternetFetch::Get(const std::string& Url) {
  const std::wstring Address = ToWide(Url);
  {
    // Checking the flag and storing the session under one lock leaves no gap: either the flag is
    // seen here, or Cancel's CloseHandles finds the session.
    std::lock_guard G(FLock);
    if (FCancelled) throw EAbort();
    FSession = InternetOpenW(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!FSession) Fail(GetLastError());
    for (DWORD Option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT})
      InternetSetOptionW(FSession, Option, &TimeoutMs, sizeof TimeoutMs);
  }
  const auto StatusOf = [this](HINTERNET Request) {
    DWORD Status = 0, Size = sizeof Status;
    if (!HttpQueryInfoW(Request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &Status, &Size, nullptr))
      Fail(GetLastError());
    return Status;
  };
  HINTERNET Request = OpenRequest(Address);
  TVersionFile File;
  File.Status = StatusOf(Request);
  while (File.Status == HTTP_STATUS_PROXY_AUTH_REQ) {
    // Without a dialog the answer counts as cancelled: the loop ends and the caller gets status
    // 407 with the proxy's own page as the body.
    const DWORD Answer = ProxyDialog ? ProxyDialog(Request) : ERROR_CANCELLED;
    if (FCancelled) throw EAbort();
    if (Answer == ERROR_SUCCESS) throw ECannotReadRemote(NoProxyText);
    if (Answer != ERROR_INTERNET_FORCE_RETRY) break;  // on with the answer at hand
    CloseRequest();
    Request = OpenRequest(Address);
    File.Status = StatusOf(Request);
  }
  char Buffer[2050];
  for (;;) {
    DWORD Read = 0;
    if (!InternetReadFile(Request, Buffer, sizeof Buffer, &Read)) Fail(GetLastError());
    // A successful read of 0 bytes marks the end of the body.
    if (Read == 0) break;
    File.Body.append(Buffer, Read);
  }
  CloseHandles();
  return File;
}

DWORD ShowProxyPasswordDialog(HWND Owner, HINTERNET Request, const TInternetFetch& Fetch) {
  DWORD Result = ERROR_CANCELLED;
  Synchronize([&] {
    // The wait may have been given up while this call waited for its turn.
    if (Fetch.Cancelled()) return;
    // The owner window may be gone by the time this runs, in which case the dialog opens without
    // one.
    Result = InternetErrorDlg(IsWindow(Owner) ? Owner : nullptr, Request, ERROR_INTERNET_INCORRECT_PASSWORD,
                              FLAGS_ERROR_UI_FILTER_FOR_ERRORS | FLAGS_ERROR_UI_FLAGS_CHANGE_OPTIONS |
                                  FLAGS_ERROR_UI_FLAGS_GENERATE_DATA,
                              nullptr);
  });
  return Result;
}
