#include "engine/CaptureEntries.h"

#include "common/Language.h"

void TCaptureEntrySource::AddEntries(TAdapterEntries& Entries) {
  if (!FCapture.IsAvailable()) return;
  FCapture.RefreshInterfaces();
  for (const TWinPCapIf& If : FCapture.Interfaces)
    Entries.push_back(std::make_unique<TAdapterEntry>(Translate("Ignore local traffic within the LAN") + ": " +
                                                          If.Description,
                                                      If.Name, If.Address, std::array<uint8_t, 8>{},
                                                      akCaptureDevice, 0, true));
}

TCounterReading ReadCaptureCounters(TWinPCap& Capture, const TAdapterEntry& Entry, bool JustMonitored) {
  if (JustMonitored && Capture.IsAvailable()) {
    Capture.RefreshInterfaces();
    Capture.StartOnDevice(Entry.Guid);
  }
  TCounterReading R;
  R.In = Capture.InternetBytesIn.load();
  R.Out = Capture.InternetBytesOut.load();
  // A stopped engine measures no device; its totals wait for the next capture.
  R.Valid = Capture.IsRunning();
  return R;
}
