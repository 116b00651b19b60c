// The graph's whole paint into its off-screen bitmaps (layout and GDI drawing) at 1920 pixels over
// a full twelve-hour store, raw and smoothed over short and long windows, under Wine or Windows:
//   cmake --build --preset win64 --target histogram_paint_bench
//   wine64 build/win64/bench/histogram_paint_bench.exe
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "ui/win32/Histogram.h"

int main() {
  const struct {
    const char* Name;
    bool Smooth;
    int Window;
    TLineType Line;
  } Cases[] = {{"bars", false, 5, ltBars},           {"bars, smoothed over 5", true, 5, ltBars},
               {"bars, smoothed over 3600", true, 3600, ltBars}, {"bars, smoothed over 40000", true, 40000, ltBars},
               {"polyline, smoothed over 3600", true, 3600, ltPolyLine}};
  long long Checksum = 0;  // printed, so the layout's work is kept
  for (const auto& C : Cases) {
    THistogram G;
    G.FillRandom();
    G.SetSmooth(C.Smooth);
    G.MaxMeanSamples = C.Window;
    G.SetLineType(C.Line);
    G.SetClientSize(1920, 120);
    G.GetBitmap();  // the bitmaps made once
    constexpr int Paints = 50;
    double Total = 0, Longest = 0;
    for (int I = 0; I < Paints; ++I) {
      const auto Start = std::chrono::steady_clock::now();
      G.GetBitmap();
      const double Ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
      Total += Ms;
      Longest = std::max(Longest, Ms);
    }
    // The layout alone, for the share of the drawing.
    const auto Start = std::chrono::steady_clock::now();
    int Sum = 0;
    for (int I = 0; I < Paints; ++I) {
      const TScaleInfo S = G.ComputeScale();
      const auto Walk = G.SeriesWalk(S);
      for (TSeriesKind K : {skIn, skOut, skBoth})
        for (int Y : G.SeriesYs(S, K, Walk)) Sum += Y;
    }
    const double Layout = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - Start).count();
    Checksum += Sum;
    std::printf("%-30s mean %8.3f ms  longest %8.3f ms  (layout %.3f ms)\n", C.Name, Total / Paints, Longest,
                Layout / Paints);
  }
  std::printf("layout checksum %lld\n", Checksum);
  return 0;
}
