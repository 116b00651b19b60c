#pragma once
// A plain form that holds one settings page under test, as the settings window would: a blank child
// window of 470 x 330 at 96 dpi for the page to live in.
#include <windows.h>

#include <cstdlib>

#include "MessagePump.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"

class TPageHostForm : public TForm {
public:
  TPageHostForm() {
    Create();
    SetCaption("Settings page");
    SetClientSize(486, 346);
    Holder.Create(Handle(), 8, 8, 470, 330);
  }
  HWND PageParent() const { return Holder.Handle(); }

  // With TRAFNIX_SCREENSHOT_DIR set, the form stays up a while for a screenshot of the display.
  void KeepOnScreen() {
    if (!std::getenv("TRAFNIX_SCREENSHOT_DIR")) return;
    Show();
    PumpUntil([] { return false; }, 5000);
  }

  TPanel Holder;
};
