#pragma once
// The "Speed Meter" window: runs the speed test against the service named in the settings and shows
// the results as a grouped list that can be copied or saved. One at a time; it frees itself on close.
#include <memory>
#include <string>

#include "tools/SpeedMeterView.h"
#include "tools/SpeedTest.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/ProgressBar.h"
#include "ui/win32/ListView.h"

class TSpeedMeterForm : public TForm {
public:
  TSpeedMeterForm();
  ~TSpeedMeterForm() override;

  TLabel lblSpeedMeterInfo;
  TButton tbStart, tbCopy, tbSave;
  TProgressBar pbMain;
  TListView ListView;

  // "Start", or "Stop" while a test runs.
  void acStartExecute();
  void acCopyExecute();
  void acSaveExecute();
  // Enables "Start" once the engine knows its servers (run when the program is idle).
  void acStartUpdate();

  const TSpeedMeterView& View() const { return FView; }
  std::string ResultsText() const;

protected:
  void CreateParams(TCreateParams& Params) override;
  void FormCreate() override;
  void FormClose(TCloseAction& Action) override;
  void FormDestroy() override;
  void WndProc(TMessage& Message) override;

private:
  void AddRows();
  void ClearResults();
  void TranslateUI();
  void ShowValues();
  void ShowStatus();
  void LayoutControls();
  void ServersReady(TSpeedTest& Sender);
  void PingComplete(TSpeedTest& Sender, int64_t AverageValue, int64_t MaximumValue);
  void UploadComplete(TSpeedTest& Sender, int64_t AverageValue, int64_t MaximumValue);
  void DownloadComplete(TSpeedTest& Sender, int64_t AverageValue, int64_t MaximumValue);
  void TestFinished(TSpeedTest& Sender);

  std::unique_ptr<TSpeedTest> FSpeedTest;
  TSpeedMeterView FView;
  int FIdleHandler = -1;
};

// Opens the speed meter window, or brings the open one to the front.
TSpeedMeterForm* ShowSpeedMeter();
// The open window, or nullptr.
TSpeedMeterForm* SpeedMeterForm();
