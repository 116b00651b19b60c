/*
 * Turns what the speed test engine reports into the texts of a fixed seven-row list. The event
 * methods each overwrite their own entries of FValues, and Model pairs those entries with the
 * translated captions from the row table. Copying and saving both go through Model, so they match
 * the list it gives. The ready, running and failed flags drive the status and hint of the start
 * action, while a negative measurement becomes "Not Available" instead of a number.
 */
#include "tools/SpeedMeterView.h"

#include <array>

#include "common/Exceptions.h"
#include "common/Language.h"
#include "common/Stream.h"
#include "common/TextWriter.h"
#include "ui/ListViewExport.h"

namespace {

// Indexed by TSpeedMeterRow, so the order here must follow the enum. The numbers are the image and
// the group: both upload rows share image 4, both download rows image 3.
constexpr std::array<TSpeedMeterRowInfo, smrCount> Rows{{
    {TranslatableText("Your IP address").data(), 0, 0},
    {TranslatableText("Nearest testing server").data(), 1, 0},
    {TranslatableText("Ping").data(), 2, 1},
    {TranslatableText("Average upload").data(), 4, 1},
    {TranslatableText("Average download").data(), 3, 1},
    {TranslatableText("Maximum upload").data(), 4, 1},
    {TranslatableText("Maximum download").data(), 3, 1},
}};

}  // namespace

const TSpeedMeterRowInfo& SpeedMeterRowInfo(int Row) { return Rows.at(static_cast<size_t>(Row)); }

std::string SpeedMeterGroupCaption(int Group) {
  return Translate(Group == 0 ? "Connection Info" : "Connection Speed");
}

TSpeedMeterView::TSpeedMeterView(TUnitFormat Format, uint8_t Unit) : FFormat(Format), FUnit(Unit) {}

// The order of the checks matters: an answered service wins over everything, and a missing service
// name is reported before a failed read, since the last two texts need a name to show.
std::string TSpeedMeterView::StartStatus() const {
  if (FServersReady) return {};
  if (FService.empty())
    return Translate("Start needs a speed-test service: set its host name as ServiceHost in section [SpeedMeter] "
                     "of the settings, then open this window again.");
  if (FConfigFailed)
    return TranslateFormat("%s gave no usable test servers. The service is set as ServiceHost in section "
                           "[SpeedMeter] of the settings.",
                           FService);
  return TranslateFormat("Reading the test servers of %s...", FService);
}

std::string TSpeedMeterView::StartHint() const { return Translate(FRunning ? "Stop" : "Start"); }

void TSpeedMeterView::ServersReady(const std::string& IPAddr, const std::string& ISPName, const std::string& City) {
  FValues[smrAddress] = IPAddr + ", " + ISPName;
  FValues[smrServer] = City;
  FServersReady = true;
}

void TSpeedMeterView::TestStarted() {
  // Starting at smrPing leaves the address and server rows alone.
  for (int R = smrPing; R < smrCount; ++R) FValues[R].clear();
  FRunning = true;
}

void TSpeedMeterView::PingComplete(int64_t Average, int64_t Maximum) {
  // Latency has one figure, the mean, passed twice; a failure passes -1 twice and so fits too.
  TFX_ASSERT(Average == Maximum);
  FValues[smrPing] = Average < 0 ? Translate("Not Available") : std::to_string(Average) + " " + Translate("ms");
}

std::string TSpeedMeterView::RateText(int64_t BytesPerSecond) const {
  // Tested before the cast, which would turn -1 into an enormous unsigned rate.
  if (BytesPerSecond < 0) return Translate("Not Available");
  return FormatRate(FFormat, FUnit, static_cast<uint64_t>(BytesPerSecond));
}

void TSpeedMeterView::UploadComplete(int64_t Average, int64_t Maximum) {
  FValues[smrAverageUpload] = RateText(Average);
  FValues[smrMaximumUpload] = RateText(Maximum);
}

void TSpeedMeterView::DownloadComplete(int64_t Average, int64_t Maximum) {
  FValues[smrAverageDownload] = RateText(Average);
  FValues[smrMaximumDownload] = RateText(Maximum);
}

TListViewModel TSpeedMeterView::Model() const {
  TListViewModel M;
  M.Columns = {"", ""};
  for (int R = 0; R < smrCount; ++R) M.Items.push_back({Translate(Rows[R].Caption), {FValues[R]}});
  return M;
}

std::string TSpeedMeterView::ResultsText() const { return ListViewToText(Model()); }

void TSpeedMeterView::SaveResultsText(const std::string& FileName) const {
  TFileStream File(FileName);
  TTextWriter Writer(File, teUTF8, true);
  Writer.Write(ResultsText());
}
