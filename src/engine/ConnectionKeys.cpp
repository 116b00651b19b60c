#include "engine/ConnectionKeys.h"

namespace {
// Folds the next value into a running hash (the boost-style combination, widened to 64 bits).
size_t Combine(size_t Seed, size_t Value) {
  return Seed ^ (Value + static_cast<size_t>(0x9E3779B97F4A7C15ull) + (Seed << 6) + (Seed >> 2));
}
}  // namespace

size_t std::hash<TTcpConnectionKey>::operator()(const TTcpConnectionKey& K) const noexcept {
  const std::hash<TIPAddr> H;
  size_t Seed = H(K.LocalAddr);
  Seed = Combine(Seed, K.LocalPort);
  Seed = Combine(Seed, H(K.RemoteAddr));
  return Combine(Seed, K.RemotePort);
}

size_t std::hash<TUdpConnectionKey>::operator()(const TUdpConnectionKey& K) const noexcept {
  return Combine(std::hash<TIPAddr>()(K.LocalAddr), K.LocalPort);
}
