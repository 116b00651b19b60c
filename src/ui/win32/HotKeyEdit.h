#pragma once
// The system's hot-key control, edited and read as a shortcut value (ui/ShortCut.h).
#include <cstdint>

#include "ui/win32/Controls.h"

class THotKeyEdit : public TControl {
public:
  void Create(HWND Parent, int X, int Y, int Width, int Height = 21);
  uint16_t ShortCut() const;
  void SetShortCut(uint16_t Value);
  // After the user typed a key.
  std::function<void()> OnChange;
  void Command(WORD Code) override;
};
