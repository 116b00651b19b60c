#pragma once
// What the data commands of the statistics window need from the main window: writing the pending
// totals, detaching the sampling tick while rows are deleted and replaced, and taking restored
// settings.
#include <functional>

struct TUsageCommandHooks {
  std::function<void()> FlushUsage;
  std::function<void(bool Enabled)> SetSamplingEnabled;
  // A restored backup's settings were loaded (and its language chosen): the main window takes them
  // into its controls and applies them.
  std::function<void()> SettingsRestored;
};

// Detaches the tick for a scope and attaches it again, also on failure.
class TSamplingPause {
public:
  explicit TSamplingPause(const TUsageCommandHooks& Hooks) : FHooks(Hooks) {
    if (FHooks.SetSamplingEnabled) FHooks.SetSamplingEnabled(false);
  }
  ~TSamplingPause() {
    if (FHooks.SetSamplingEnabled) FHooks.SetSamplingEnabled(true);
  }
  TSamplingPause(const TSamplingPause&) = delete;
  TSamplingPause& operator=(const TSamplingPause&) = delete;

private:
  const TUsageCommandHooks& FHooks;
};
