#pragma once
// The capture devices as entries of the monitored-connection list, and their counters: a capture
// entry counts only the bytes that leave the local network. GUI thread only.
#include "engine/AdapterList.h"
#include "engine/PacketCapture.h"
#include "engine/SamplingTick.h"

class TCaptureEntrySource : public IOwnEntrySource {
public:
  explicit TCaptureEntrySource(TWinPCap& Capture) : FCapture(Capture) {}
  // One entry per device, named after its description, when the library is there.
  void AddEntries(TAdapterEntries& Entries) override;

private:
  TWinPCap& FCapture;
};

// The Internet counters of Capture. When the entry has just become monitored the device list is
// read again and the capture starts on the entry's device (ECaptureError leaves to the caller).
TCounterReading ReadCaptureCounters(TWinPCap& Capture, const TAdapterEntry& Entry, bool JustMonitored);
