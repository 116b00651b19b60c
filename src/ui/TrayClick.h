#pragma once
// Tells a click of the tray icon from a double-click: the shell sends down, up, double-click, up for a
// double-click, and the button-up that ends it must not fire a second click.
enum TTrayMouse { tmLeftDown, tmLeftUp, tmLeftDblClk, tmRightUp, tmOther };
enum TTrayAction { taNone, taClick, taDblClick, taPopup };

class TTrayClickFilter {
public:
  TTrayAction Feed(TTrayMouse Event) {
    switch (Event) {
      case tmLeftDblClk:
        FInDouble = true;
        return taDblClick;
      case tmLeftUp:
        if (FInDouble) {
          FInDouble = false;
          return taNone;
        }
        return taClick;
      case tmRightUp: return taPopup;
      default: return taNone;
    }
  }

private:
  bool FInDouble = false;
};
