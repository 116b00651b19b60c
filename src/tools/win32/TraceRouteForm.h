#pragma once
// The trace-route window: echoes with a growing time-to-live, one row per router on the way.
#include "tools/win32/EchoToolForm.h"

class TTraceRouteForm : public TEchoToolForm {
public:
  TCheckBox cbEnableResolving;
  TButton& TraceButton = StartButton;

  void TraceButtonClick() { StartButtonClick(); }
  void SettingsToControls() override;
  void TranslateUI() override;

protected:
  std::vector<std::pair<std::string, int>> Columns() const override;
  std::string FormName() const override { return "TraceRouteForm"; }
  void CreateOptions(int Y) override;
  std::unique_ptr<TToolThread> CreateRunThread(const std::string& Host) override;
  void ControlsToSettings() override;
  SIZE MinTrackSize() const override { return SIZE{402, 402}; }
};

// The tray menu's Trace Route: the open window to the front, or a new one.
TTraceRouteForm* ShowTraceRouteForm();
