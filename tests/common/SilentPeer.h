#pragma once
// A TCP peer on 127.0.0.1 that takes connections (into the system's backlog) and never answers: a
// device that hangs.
#include <string>

#include "common/Socket.h"

class TSilentPeer {
public:
  TSilentPeer() : FListener(TSocket::skTcp) {
    FListener.Bind({LoopbackAddress(), 0});
    FListener.Listen();
  }
  int Port() const { return FListener.LocalAddress().Port; }
  std::string Url(const std::string& Path) const { return "http://127.0.0.1:" + std::to_string(Port()) + Path; }
  // Whether somebody connected and now waits for an answer.
  bool Connected() const { return FListener.WaitReadable(0); }

private:
  TSocket FListener;
};
