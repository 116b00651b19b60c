#pragma once
// A progress bar that can run as a marquee (an endless moving block) while the length is unknown.
#include "ui/win32/Controls.h"

class TProgressBar : public TControl {
public:
  void Create(HWND Parent, int X, int Y, int Width, int Height);
  // On: the marquee moves every IntervalMs; off: the normal, empty bar.
  void SetMarquee(bool On, int IntervalMs = 20);
  bool Marquee() const;
};
