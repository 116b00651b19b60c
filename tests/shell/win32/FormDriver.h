#pragma once
// Drives a modal dialog from inside its own loop: each step runs from a timer, one per tick, and a
// step may ask to run again at the next tick (waiting for a box to show). Also the text of the
// program's message box on screen.
#include <windows.h>

#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

#include "../../ui/win32/MessagePump.h"
#include "../../ui/win32/OwnDialog.h"
#include "common/win32/Wide.h"
#include "ui/win32/Timer.h"

class TFormDriver {
public:
  // A step returns false to run again at the next tick.
  using TStep = std::function<bool()>;
  explicit TFormDriver(std::deque<TStep> Steps) : FSteps(std::move(Steps)) {
    FTimer.SetInterval(30);
    FTimer.OnTimer = [this] {
      // A step that pumps messages itself (a hold for a screenshot) is not entered again.
      if (FRunning || FSteps.empty()) return;
      FRunning = true;
      const bool Done = FSteps.front()();
      FRunning = false;
      if (Done) FSteps.pop_front();
    };
  }
  bool Done() const { return FSteps.empty(); }

private:
  std::deque<TStep> FSteps;
  bool FRunning = false;
  TTimer FTimer;
};

// A step that waits for the message box, keeps its text in Text and closes it.
inline TFormDriver::TStep CloseMessageBox(std::string& Text) {
  return [&Text] {
    const HWND Box = FindOwnDialog();
    if (!Box) return false;
    wchar_t T[512] = {};
    GetDlgItemTextW(Box, 0xFFFF, T, 512);
    Text = FromWide(T);
    PostMessageW(Box, WM_COMMAND, IDOK, 0);
    return true;
  };
}

// With TRAFNIX_SCREENSHOT_MS set, the window stays up that long for a screenshot of the display.
inline void HoldForScreenshot() {
  if (const char* Ms = std::getenv("TRAFNIX_SCREENSHOT_MS")) PumpUntil([] { return false; }, std::atoi(Ms));
}
