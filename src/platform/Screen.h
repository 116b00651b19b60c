#pragma once
// The screen seam: the primary monitor's size and every monitor's rectangle, from Windows or a test.
#include <vector>

struct TScreenRect {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

struct TScreenInfo {
  int PrimaryWidth = 1024, PrimaryHeight = 768;
  std::vector<TScreenRect> Monitors{{0, 0, 1024, 768}};
};

TScreenInfo ScreenInfo();
// Installs Override (not owned) in place of the system's screens; nullptr restores them.
void SetScreenInfo(const TScreenInfo* Override);
TScreenInfo SystemScreenInfo();
