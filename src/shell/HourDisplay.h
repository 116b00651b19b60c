#pragma once
// The peak-hour grid without its drawing: the status of each of the 7 x 24 hours of the week (row 0
// Monday ... row 6 Sunday), the colours and names of the three statuses, the geometry of the cells,
// legend and info area, and the marking by mouse and keys. The Windows control
// (shell/win32/HourDisplayControl.h) paints what this lays out and passes the input on.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "common/DateTime.h"
#include "engine/HourStatus.h"
#include "ui/Graphics.h"

enum THourDisplayKey : uint8_t { hkLeft, hkRight, hkUp, hkDown, hkHome, hkEnd, hkSpace };

class TCustomHourDisplay {
public:
  static constexpr int Days = 7, Hours = 24, StatusCount = 3;
  static constexpr int LeftMargin = 40, RightMargin = 120;

  // The statuses in a repeating 0, 1, 2 pattern until the owner loads the map; the status names are
  // translated once, here.
  TCustomHourDisplay();
  virtual ~TCustomHourDisplay() = default;
  TCustomHourDisplay(const TCustomHourDisplay&) = delete;
  TCustomHourDisplay& operator=(const TCustomHourDisplay&) = delete;

  // After a click or key changes a cell (not for each cell a drag paints).
  std::function<void()> OnChange;
  // Asked for when an area has to be drawn again; the host repaints it.
  std::function<void(const TRect&)> OnInvalidateRect;

  uint8_t GetStatus(int Day, int Hour) const;
  // Stores without repainting and without marking the grid modified.
  void SetStatus(int Day, int Hour, uint8_t Status);
  TColor StatusColor(uint8_t Status) const { return FColors.at(Status); }
  void SetStatusColor(uint8_t Status, TColor Color);
  const std::string& StatusName(uint8_t Status) const { return FStatusNames.at(Status); }
  // 0 -> 1 -> 2 -> 0; marks the grid modified.
  uint8_t NextStatus(uint8_t Status);
  // Set by the first click that changes a cell; never cleared.
  bool Modified() const { return FModified; }
  // The locale's short weekday name, Monday for row 0.
  std::string DayName(int Day) const;

  // Geometry over the client rectangle.
  void SetPaintRect(const TRect& R) { FClient = R; }
  const TRect& PaintRect() const { return FClient; }
  TRect GetCellRect(int Day, int Hour) const;
  bool CellAtPoint(int X, int Y, int& Day, int& Hour) const;
  // Where a row's day name goes.
  TRect DayNameRect(int Day) const;
  TRect LegendArea() const;
  TRect LegendSwatch(int Status) const;
  TRect LegendTextRect(int Status) const;
  TRect InfoArea() const;
  // The black mark of the present hour's cell.
  TRect CurrentMark() const;

  // Set at every paint from the adjusted clock.
  void UpdateCurrentCell(TDateTime Now);
  int CurrentDay() const { return FCurrentDay; }
  int CurrentHour() const { return FCurrentHour; }
  // Remembers where the swatches were drawn, for double clicks.
  void RememberLegend();
  // The status whose last drawn swatch holds the point, or -1.
  int LegendAt(int X, int Y) const;

  // Input.
  void MouseDown(bool LeftButton, int X, int Y);
  void MouseMove(int X, int Y);
  void MouseUp() { FDragging = false; }
  // Arrows and Home/End move the hovered cell, Space cycles it; false for a key it does not use.
  bool KeyDown(THourDisplayKey Key);
  bool Dragging() const { return FDragging; }
  int HoverDay() const { return FHoverDay; }
  int HoverHour() const { return FHoverHour; }
  // The hovered cell: "<day> <h>:00 - <h>:59", then its status on a second line.
  const std::string& InfoText() const { return FInfoText; }

private:
  void Repaint(const TRect& R);
  void InvalidateCell(int Day, int Hour);
  void Hover(int Day, int Hour);
  // [row][hour], row 0 Monday.
  std::array<std::array<uint8_t, Hours>, Days> FStatuses{};
  std::array<TColor, StatusCount> FColors;
  std::array<std::string, StatusCount> FStatusNames;
  std::array<TRect, StatusCount> FLegendRects{};
  TRect FClient;
  int FCurrentDay = -1, FCurrentHour = -1;
  int FHoverDay = -1, FHoverHour = -1;
  bool FDragging = false;
  uint8_t FPaintStatus = 0;
  bool FModified = false;
  std::string FInfoText;
};
