/*
 * Keeps a single process-wide save callback; installing another replaces it.
 */
#include "ui/SettingsSaver.h"

namespace {
std::function<void()>& Saver() {
  static std::function<void()> S;
  return S;
}
}  // namespace

void SetSettingsSaver(std::function<void()> Save) { Saver() = std::move(Save); }

void SaveAllSettings() {
  if (auto S = Saver()) S();
}
