// An HTTP answer as a device of the network sends it, whole or cut off by the close.
#include "common/HttpClient.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  const bool Closed = Data[0] & 1;
  const std::string Raw(reinterpret_cast<const char*>(Data) + 1, Size - 1);
  try {
    bool Complete = false;
    const THttpResponse R = ParseHttpResponse(Raw, Closed, Complete);
    R.Header("Content-Length");
    if (R.Body.size() > Raw.size()) __builtin_trap();
  } catch (const Exception&) {
  }
  return 0;
}
