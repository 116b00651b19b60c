/*
 * Writes into a string in memory at a movable position, overwriting what is there and growing the
 * string when a write runs past its end.
 */
#include "common/Stream.h"

#include "common/Exceptions.h"

void TMemoryStream::Write(std::string_view Bytes) {
  if (FPosition + Bytes.size() > FData.size()) FData.resize(FPosition + Bytes.size());
  FData.replace(FPosition, Bytes.size(), Bytes);
  FPosition += Bytes.size();
}

void TMemoryStream::Seek(uint64_t Position) {
  TFX_ASSERT(Position <= FData.size());
  FPosition = static_cast<size_t>(Position);
}
