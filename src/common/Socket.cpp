/*
 * Hands one socket handle from owner to owner by moves, with -1 marking an empty object, so that
 * the handle is closed once, by its last owner.
 */
#include "common/Socket.h"

TSocket::~TSocket() { Close(); }

TSocket::TSocket(TSocket&& Other) noexcept : FHandle(Other.FHandle) { Other.FHandle = -1; }

TSocket& TSocket::operator=(TSocket&& Other) noexcept {
  if (this != &Other) {
    Close();
    FHandle = Other.FHandle;
    Other.FHandle = -1;
  }
  return *this;
}

bool TSocket::Valid() const noexcept { return FHandle != -1; }

void TSocket::Close() noexcept {
  if (FHandle != -1) CloseHandle(FHandle);
  FHandle = -1;
}
