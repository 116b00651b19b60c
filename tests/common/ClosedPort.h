#pragma once
// A port on 127.0.0.1 that nothing listens on: a connection there is refused.
#include <cstdint>

#include "common/Socket.h"

inline uint16_t ClosedLoopbackPort() {
  TSocket S(TSocket::skTcp);
  S.Bind({LoopbackAddress(), 0});
  return S.LocalAddress().Port;
}
