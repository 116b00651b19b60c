/*
 * Carries out power actions through Windows: power-off and restart by ExitWindowsEx, standby and
 * hibernation by SetSuspendState. A failed call is raised as the system error.
 */
#include "ui/PowerActions.h"

#include <windows.h>

#include "engine/win32/ShellRoutines.h"
#include "platform/win32/OSError.h"

namespace {

class TSystemPowerControl : public IPowerControl {
public:
  void Run(TPowerAction Action) override {
    // Comes first, since Windows refuses both kinds of call without the shutdown privilege.
    EnableShutdownPrivilege();
    switch (Action) {
      case paPowerOff: Exit(EWX_SHUTDOWN | EWX_POWEROFF | EWX_FORCEIFHUNG); break;
      case paRestart: Exit(EWX_REBOOT | EWX_FORCEIFHUNG); break;
      case paStandBy: Suspend(false); break;
      case paHibernate: Suspend(true); break;
    }
  }

private:
  static void Exit(UINT Flags) {
    if (!ExitWindowsEx(Flags, SHTDN_REASON_MAJOR_OTHER | SHTDN_REASON_FLAG_PLANNED)) RaiseLastOSError();
  }
  // Bound at run time: the suspend call is the only use of its library.
  static void Suspend(bool Hibernate) {
    using TSetSuspendState = BOOLEAN(WINAPI*)(BOOLEAN, BOOLEAN, BOOLEAN);
    HMODULE Lib = LoadLibraryW(L"powrprof.dll");
    if (!Lib) RaiseLastOSError();
    auto Proc = reinterpret_cast<TSetSuspendState>(reinterpret_cast<void*>(GetProcAddress(Lib, "SetSuspendState")));
    // The error is taken before FreeLibrary, which may overwrite it, and put back below for
    // RaiseLastOSError. A missing function and a failed call end the same way.
    const DWORD Error = !Proc ? GetLastError() : Proc(Hibernate, FALSE, FALSE) ? ERROR_SUCCESS : GetLastError();
    FreeLibrary(Lib);
    if (Error != ERROR_SUCCESS) {
      SetLastError(Error);
      RaiseLastOSError();
    }
  }
};

}  // namespace

IPowerControl& SystemPowerControl() {
  static TSystemPowerControl P;
  return P;
}
