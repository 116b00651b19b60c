// The graph's work of one second: one sample added to the twelve-hour store, and the layout of one
// paint (scale, walk and the three series' heights) of a graph-window-sized plot and of a plot as
// wide as a screen over a full store, raw and smoothed over short and long windows.
//   cmake --build --preset host --target histogram_bench && build/host/bench/histogram_bench
// The host lane carries the sanitizers; for figures build the target in a Release folder of its own.
#include <benchmark/benchmark.h>

#include "ui/CustomHistogram.h"

namespace {

class TBenchHistogram : public TCustomHistogram {
public:
  explicit TBenchHistogram(int Width = 290) {
    FTextHeight = 13;
    SetGraphSize(Width, 96);
    FillRandom();
  }

protected:
  int TextWidth(const std::string& Text) const override { return 6 * int(Text.size()); }
};

void BM_AddSample(benchmark::State& State) {
  TBenchHistogram G;
  uint64_t V = 0;
  for (auto _ : State) {
    ++V;
    G.AddSample(V, V / 2);
  }
}
BENCHMARK(BM_AddSample);

void Layout(benchmark::State& State, TBenchHistogram& G) {
  for (auto _ : State) {
    const TScaleInfo S = G.ComputeScale();
    const std::vector<TSeriesPoint> Walk = G.SeriesWalk(S);
    int Sum = 0;
    for (TSeriesKind K : {skIn, skOut, skBoth})
      for (int Y : G.SeriesYs(S, K, Walk)) Sum += Y;
    benchmark::DoNotOptimize(Sum);
    benchmark::DoNotOptimize(G.GridLines(S));
  }
}

void BM_PaintLayout(benchmark::State& State) {
  TBenchHistogram G;
  G.SetSmooth(State.range(0) != 0);
  G.MaxMeanSamples = 5;
  Layout(State, G);
}
BENCHMARK(BM_PaintLayout)->Arg(0)->Arg(1);

// Arguments: smoothing on, and the averaging window.
void BM_PaintLayout1920(benchmark::State& State) {
  TBenchHistogram G(1920);
  G.SetSmooth(State.range(0) != 0);
  G.MaxMeanSamples = int(State.range(1));
  Layout(State, G);
}
BENCHMARK(BM_PaintLayout1920)
    ->Args({0, 5})
    ->Args({1, 5})
    ->Args({1, 3600})
    ->Args({1, 40000})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
