#include "engine/CaptureLibrary.h"

namespace {
// The host build captures nothing: the engine sees a library that is never there.
class TNoPCapLibrary : public IPCapLibrary {
public:
  bool Load() override { return false; }
  void Unload() override {}
  bool FindAllDevices(std::vector<TPCapDevice>&) override { return false; }
  TPCapHandle* Open(const std::string&, int, int, int, std::string& Error) override {
    Error = "no capture library";
    return nullptr;
  }
  bool SetFilter(TPCapHandle*, const std::string&) override { return false; }
  int Dispatch(TPCapHandle*, IPacketSink&) override { return -1; }
  void BreakLoop(TPCapHandle*) override {}
  void Close(TPCapHandle*) override {}
};
}  // namespace

std::unique_ptr<IPCapLibrary> CreateSystemPCapLibrary() { return std::make_unique<TNoPCapLibrary>(); }
