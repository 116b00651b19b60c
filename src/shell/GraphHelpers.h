#pragma once
// The main window's small decisions around the graph: the fixed scale in the units the bars and the
// graph need, the bars' maxima, the full-screen rule, the window's smallest size, the reset position
// and the tray icon drawn as two bars of segments. Plain data in and out, so tested without a screen.
#include <cstdint>
#include <vector>

#include "engine/CalcMean.h"
#include "engine/Settings.h"
#include "ui/Graphics.h"

// The "Max rate" unit box: bytes, KB, MB, bit, kbit, Mbit.
enum TFixedScaleUnit : uint8_t { fuBytes, fuKB, fuMB, fuBit, fuKbit, fuMbit };

// The fixed scale in bytes per second. A negative value counts as 0; another unit fails an assertion.
uint64_t FixedScaleBytesPerSec(int32_t Value, uint8_t ScaleUnit);
// The fixed scale in the graph's stored unit (bits when GraphShowsBits).
uint64_t FixedScaleMaxValue(int32_t Value, uint8_t ScaleUnit, bool GraphShowsBits);
// The same from the settings ([Graph] FixedScaleValue and FixedScaleUnit, [Main] Unit).
uint64_t GetFixedScaleBytesPerSec();
uint64_t GetFixedScaleMaxValue();
// A bar's maximum: the fixed scale when it is on, else the largest sample of the averaging window.
uint64_t MaxRate(const TCalcMean& Mean);

// What the system says of the window in front.
struct TForegroundWindow {
  bool Exists = false;
  bool ShellOrDesktop = false;  // it, or its parent, is the shell's window or the desktop
  bool Maximized = false;
  bool HasRect = false;
  int Width = 0, Height = 0;
};
bool IsFullScreenWindow(const TForegroundWindow& W, int ScreenWidth, int ScreenHeight);

// Hides the graph while a full-screen program is in front and brings it back only when this rule hid
// it (the user closing the graph clears GraphHiddenByFullScreen). GUI thread only.
class TFullScreenGraphRule {
public:
  enum TAction : uint8_t { faNone, faHide, faShowNoActivate };
  TAction Check(bool Enabled, bool FullScreenActive, bool GraphVisible);
  bool GraphHiddenByFullScreen = false;
};

// The graph window's smallest outer size.
struct TMinTrackSize {
  int Width, Height;
  bool operator==(const TMinTrackSize&) const = default;
};
TMinTrackSize GraphMinTrackSize(int FrameHeight, int CaptionHeight, bool EnableCaption, uint8_t GraphLineType);

// The graph window at its first place and size, in the middle of the primary screen.
TGraphBounds ResetGraphBounds(int ScreenWidth, int ScreenHeight);

// [Graph] GraphIconType: the tray icon as the mini graph or as two bars.
enum TGraphIconType : uint8_t { giHistogram, giThickBars, giThinBars };

// The tray icon as two bars: a frame, received segments at the left and sent ones at the right,
// from the bottom up. Rectangles exclude their right and bottom edges.
struct TTrayBars {
  TRect Inner;
  int SegmentHeight = 0;
  int Segments = 0;  // that fit
  std::vector<TRect> In, Out;
};
// Style is giThickBars or giThinBars; another fails an assertion. A maximum of 0 lights nothing.
TTrayBars TrayBarsLayout(int Width, int Height, uint8_t Style, uint64_t Received, uint64_t MaxIn, uint64_t Sent,
                         uint64_t MaxOut);
// How many of Segments light for Value of Max, rounded half to even, at most Segments.
int LitSegments(uint64_t Value, uint64_t Max, int Segments);
