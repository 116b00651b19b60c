#pragma once
// A sliding window of 64-bit samples with their mean and maximum. Adding beyond MaxSamples drops the
// oldest sample; a ring buffer with a running sum keeps every step O(1) however large the window.
#include <cstdint>
#include <vector>

class TCalcMean {
public:
  void Add(uint64_t Sample);
  void Clear();
  int Count() const { return FCount; }
  // Sample I in arrival order, the oldest at 0.
  uint64_t operator[](int I) const;

  uint64_t GetMean() const;  // truncated; 0 when empty
  uint64_t GetMax() const;   // 0 when empty
  // Keeps the oldest Value samples when the window shrinks below Count.
  void SetMaxSamples(int32_t Value);
  int32_t MaxSamples() const { return FMaxSamples; }

private:
  void Reserve(int Capacity);
  std::vector<uint64_t> FRing;  // capacity grows to the window, never beyond it
  int FHead = 0;                // index of the oldest sample
  int FCount = 0;
  int32_t FMaxSamples = 0;
  uint64_t FSum = 0;            // wraps, as the mean's sum does
};
