#pragma once
// A drop-down date picker (SysDateTimePick32) that holds a day number (days since 1899-12-30).
#include <functional>

#include "ui/win32/Controls.h"

class TDatePicker : public TControl {
public:
  void Create(HWND Parent, int X, int Y, int Width, int Height = 21);
  int Day() const;
  // Sets the date without OnChange.
  void SetDay(int DayNumber);
  std::function<void()> OnChange;
  bool Notify(NMHDR& Header, LRESULT& Result) override;

private:
  bool FSetting = false;
};
