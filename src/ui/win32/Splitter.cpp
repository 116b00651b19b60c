/*
 * Turns a mouse drag into height changes: a press captures the mouse, each move passes its
 * vertical distance to OnMoved, and release or lost capture ends the drag.
 */
#include "ui/win32/Splitter.h"

#include <windowsx.h>

void THorizontalSplitter::PaintTo(TCanvas& Target) { Target.FillRect(ClientRect(), SystemColor(COLOR_BTNFACE)); }

LRESULT THorizontalSplitter::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_SETCURSOR:
      SetCursor(LoadCursorW(nullptr, IDC_SIZENS));
      return TRUE;
    case WM_LBUTTONDOWN: {
      POINT P{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
      // Client coordinates would shift when the owner moves the bar itself.
      ClientToScreen(Handle(), &P);
      FDragging = true;
      FLastY = P.y;
      SetCapture(Handle());
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!FDragging) break;
      POINT P{GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)};
      ClientToScreen(Handle(), &P);
      const int Dy = P.y - FLastY;
      FLastY = P.y;
      if (Dy != 0 && OnMoved) OnMoved(Dy);
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (FDragging) {
        // Cleared before ReleaseCapture, whose WM_CAPTURECHANGED comes back here and must find no
        // drag.
        FDragging = false;
        if (Msg == WM_LBUTTONUP) ReleaseCapture();
      }
      return 0;
  }
  return TWinControl::WndProc(Msg, WParam, LParam);
}
