// A process the test starts, ended by the test if it still runs.
#pragma once

#include <windows.h>

#include <string>

class TChildProcess {
public:
  // Exe is also the first word of the command line, so the child sees its own path there.
  TChildProcess(const std::wstring& Exe, const std::wstring& Args) {
    std::wstring Line = L"\"" + Exe + L"\" " + Args;
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    // Wine now and then fails a process start under load (the new process dies before it is
    // running); a real start failure fails every try.
    for (int Try = 0; Try < 3 && !Started; ++Try) {
      if (Try) Sleep(500);
      Started = CreateProcessW(Exe.c_str(), Line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &FInfo);
      if (!Started) Error = GetLastError();
    }
  }
  ~TChildProcess() {
    if (!Started) return;
    if (Running()) TerminateProcess(FInfo.hProcess, 1), WaitForSingleObject(FInfo.hProcess, 5000);
    CloseHandle(FInfo.hThread);
    CloseHandle(FInfo.hProcess);
  }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  bool Running() const { return WaitForSingleObject(FInfo.hProcess, 0) == WAIT_TIMEOUT; }
  // True when the process ended within the time, with its exit code in Code.
  bool Ends(DWORD TimeoutMs, DWORD& Code) const {
    if (WaitForSingleObject(FInfo.hProcess, TimeoutMs) != WAIT_OBJECT_0) return false;
    GetExitCodeProcess(FInfo.hProcess, &Code);
    return true;
  }
  DWORD Pid() const { return FInfo.dwProcessId; }
  BOOL Started = FALSE;
  DWORD Error = 0;  // of the last failed start

private:
  PROCESS_INFORMATION FInfo{};
};
