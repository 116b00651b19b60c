#pragma once
// Work that may wait on the network, run on a worker thread while the GUI thread goes on handling
// its messages, as under a modal dialog: the tick, the tray and the windows stay alive.
#include <windows.h>

#include <functional>

// Runs Job on a worker until it ends, Cancelled() holds or the application ends. Job must own what
// it uses (copies, shared pointers): when the wait is given up, Cancel runs on the GUI thread to make
// the job end soon (closing its handles or sockets), and the worker is left to finish alone.
// True when Job ran to its end; an exception it raised is raised again here.
bool RunModalJob(std::function<void()> Job, const std::function<bool()>& Cancelled,
                 const std::function<void()>& Cancel);

// While it lives, Window is disabled as under a modal dialog (its messages still handled); then it is
// enabled or disabled as it was before.
class TWindowDisabled {
public:
  explicit TWindowDisabled(HWND Window) : FWindow(Window), FWasEnabled(IsWindowEnabled(Window) != FALSE) {
    EnableWindow(FWindow, FALSE);
  }
  ~TWindowDisabled() { EnableWindow(FWindow, FWasEnabled); }
  TWindowDisabled(const TWindowDisabled&) = delete;
  TWindowDisabled& operator=(const TWindowDisabled&) = delete;

private:
  HWND FWindow;
  bool FWasEnabled;
};

// While it lives, the mouse shows the hourglass; then the cursor it showed before.
class TWaitCursor {
public:
  TWaitCursor() : FBefore(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~TWaitCursor() { SetCursor(FBefore); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
  HCURSOR FBefore;
};
