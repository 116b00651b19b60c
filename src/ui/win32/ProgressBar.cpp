/*
 * Switches a Windows progress bar between normal and marquee mode, with the PBS_MARQUEE style bit
 * as the only record of the mode.
 */
#include "ui/win32/ProgressBar.h"

void TProgressBar::Create(HWND Parent, int X, int Y, int Width, int Height) {
  CreateHandle(Parent, PROGRESS_CLASSW, 0, 0, X, Y, Width, Height, "");
}

void TProgressBar::SetMarquee(bool On, int IntervalMs) {
  const LONG_PTR Style = GetWindowLongPtrW(Handle(), GWL_STYLE);
  if (On) {
    // The style goes on before PBM_SETMARQUEE, which needs it to start the animation; switching
    // off goes in reverse order.
    SetWindowLongPtrW(Handle(), GWL_STYLE, Style | PBS_MARQUEE);
    SendMessageW(Handle(), PBM_SETMARQUEE, TRUE, IntervalMs);
  } else {
    SendMessageW(Handle(), PBM_SETMARQUEE, FALSE, 0);
    SetWindowLongPtrW(Handle(), GWL_STYLE, Style & ~PBS_MARQUEE);
    SendMessageW(Handle(), PBM_SETPOS, 0, 0);
  }
  // A changed style is not drawn by itself: the last marquee block would stay.
  InvalidateRect(Handle(), nullptr, TRUE);
}

bool TProgressBar::Marquee() const { return (GetWindowLongPtrW(Handle(), GWL_STYLE) & PBS_MARQUEE) != 0; }
