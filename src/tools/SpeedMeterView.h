#pragma once
// What the speed meter window shows, as plain data: the rows of its grouped list, the state of its
// "Start" action and the texts it copies and saves. The window mirrors it into its controls.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Conversion.h"
#include "ui/ListViewModel.h"

enum TSpeedMeterRow : int {
  smrAddress,
  smrServer,
  smrPing,
  smrAverageUpload,
  smrAverageDownload,
  smrMaximumUpload,
  smrMaximumDownload,
  smrCount
};

struct TSpeedMeterRowInfo {
  const char* Caption;  // English; shown translated
  int ImageIndex;
  int Group;  // 0 "Connection Info", 1 "Connection Speed"
};
const TSpeedMeterRowInfo& SpeedMeterRowInfo(int Row);
// The group headers, translated.
std::string SpeedMeterGroupCaption(int Group);

class TSpeedMeterView {
public:
  // Unit: 0 bytes, 1 bits per second; Format gives the number style of the rates.
  TSpeedMeterView(TUnitFormat Format, uint8_t Unit);

  const std::string& Value(int Row) const { return FValues.at(Row); }
  bool ServersReady() const { return FServersReady; }
  bool Running() const { return FRunning; }
  // "Start" can be pressed (as "Stop" while running) once the configuration was read.
  bool StartEnabled() const { return FServersReady; }
  // The service the engine reads its configuration from ("name" or "name:port"; empty: none set).
  void SetService(const std::string& Host) { FService = Host; }
  // The engine could not read the configuration; it has ended.
  void ConfigFailed() { FConfigFailed = true; }
  // Why "Start" is disabled and where the service is set; empty once the service answered.
  std::string StartStatus() const;
  // The hint and image of the start action: "Start" with image 1, or "Stop" with image 0.
  std::string StartHint() const;
  int StartImage() const { return FRunning ? 0 : 1; }

  void ServersReady(const std::string& IPAddr, const std::string& ISPName, const std::string& City);
  // A new test: the speed rows empty, the address and server rows kept.
  void TestStarted();
  void PingComplete(int64_t Average, int64_t Maximum);
  void UploadComplete(int64_t Average, int64_t Maximum);
  void DownloadComplete(int64_t Average, int64_t Maximum);
  void TestFinished() { FRunning = false; }

  // The rows as a list of two untitled columns: translated captions and values.
  TListViewModel Model() const;
  // The copied and saved text: an empty first line, then caption TAB value per row.
  std::string ResultsText() const;
  // ResultsText into a new (or emptied) file, as UTF-8 with a byte-order mark.
  void SaveResultsText(const std::string& FileName) const;

private:
  std::string RateText(int64_t BytesPerSecond) const;
  TUnitFormat FFormat;
  uint8_t FUnit;
  std::vector<std::string> FValues = std::vector<std::string>(smrCount);
  bool FServersReady = false;
  bool FRunning = false;
  std::string FService;
  bool FConfigFailed = false;
};
