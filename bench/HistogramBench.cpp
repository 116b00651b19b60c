// The graph's work of one second: one sample added to the twelve-hour store, and the layout of one
// paint (scale, walk and the three series' heights) of a graph-window-sized plot.
//   cmake --build --preset host --target histogram_bench && build/host/bench/histogram_bench
#include <benchmark/benchmark.h>

#include "ui/CustomHistogram.h"

namespace {

class TBenchHistogram : public TCustomHistogram {
public:
  TBenchHistogram() {
    FTextHeight = 13;
    SetGraphSize(290, 96);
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

void BM_PaintLayout(benchmark::State& State) {
  TBenchHistogram G;
  G.SetSmooth(State.range(0) != 0);
  G.MaxMeanSamples = 5;
  for (auto _ : State) {
    const TScaleInfo S = G.ComputeScale();
    int Sum = 0;
    for (const TSeriesPoint& P : G.SeriesWalk(S))
      for (TSeriesKind K : {skIn, skOut, skBoth}) Sum += G.SampleToY(S, K, P.Index);
    benchmark::DoNotOptimize(Sum);
    benchmark::DoNotOptimize(G.GridLines(S));
  }
}
BENCHMARK(BM_PaintLayout)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
