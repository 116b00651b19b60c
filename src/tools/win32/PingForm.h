#pragma once
// The ping window: a number of echo requests to one host, one row per echo.
#include "tools/win32/EchoToolForm.h"

class TPingForm : public TEchoToolForm {
public:
  TLabel lblEcho;
  TFrameSpinEditor SpinAttempts;
  TButton& PingButton = StartButton;

  void PingButtonClick() { StartButtonClick(); }
  void SettingsToControls() override;
  void TranslateUI() override;

protected:
  std::vector<std::pair<std::string, int>> Columns() const override;
  std::string FormName() const override { return "PingForm"; }
  void CreateOptions(int Y) override;
  std::unique_ptr<TToolThread> CreateRunThread(const std::string& Host) override;
  void ControlsToSettings() override;
};

// The tray menu's Ping: the open window to the front, or a new one.
TPingForm* ShowPingForm();
