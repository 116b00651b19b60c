#pragma once
// What the fuzz targets share: the input as bytes to take apart, and the guard of the targets that
// open sockets.
#include <ifaddrs.h>
#include <net/if.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <string_view>

// The fuzzer's bytes, taken from the front.
class TFuzzInput {
public:
  TFuzzInput(const uint8_t* Data, size_t Size) : FRest(reinterpret_cast<const char*>(Data), Size) {}
  bool Empty() const { return FRest.empty(); }
  uint8_t Byte() {
    if (FRest.empty()) return 0;
    const uint8_t B = static_cast<uint8_t>(FRest.front());
    FRest.remove_prefix(1);
    return B;
  }
  // Up to the next Separator (dropped), or everything left.
  std::string Part(std::string_view Separator = "\n--\n") {
    const size_t End = FRest.find(Separator);
    const std::string P(FRest.substr(0, End));
    FRest = End == std::string_view::npos ? std::string_view() : FRest.substr(End + Separator.size());
    return P;
  }
  // A part whose length is the next byte.
  std::string Counted() {
    const size_t N = std::min<size_t>(Byte(), FRest.size());
    const std::string P(FRest.substr(0, N));
    FRest.remove_prefix(N);
    return P;
  }
  std::string Rest() {
    const std::string P(FRest);
    FRest = {};
    return P;
  }

private:
  std::string_view FRest;
};

// A file of this process's own scratch folder (in memory where the system has one); the folder goes
// at exit.
inline std::string ScratchFile(const std::string& Name) {
  static const std::filesystem::path Folder = [] {
    const std::filesystem::path Base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const std::filesystem::path F = Base / ("trafnix-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(F);
    std::atexit([] {
      std::error_code E;
      std::filesystem::remove_all(Folder, E);
    });
    return F;
  }();
  return (Folder / Name).string();
}

// Targets that talk to a peer of their own on 127.0.0.1 run only where nothing else can be reached:
// in a network namespace that holds the loopback interface alone (scripts/fuzz.sh makes one). Ends
// the process otherwise.
inline void RequireLoopbackOnly() {
  ifaddrs* List = nullptr;
  if (getifaddrs(&List) != 0) std::abort();
  bool Alone = true;
  for (const ifaddrs* I = List; I; I = I->ifa_next)
    if (!(I->ifa_flags & IFF_LOOPBACK)) Alone = false;
  freeifaddrs(List);
  if (!Alone) {
    std::fprintf(stderr, "This target opens sockets: run it in a namespace of its own (unshare -rn)\n");
    std::exit(2);
  }
}
