#pragma once
// The hidden main window: found by its computed class name, it owns the tray icon and the one-second
// sampling tick, and answers the private messages.
#include <memory>

#include "engine/SamplingTick.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Timer.h"
#include "ui/win32/TrayIcon.h"

class TMainTrafnixForm : public TForm,
                         private ITickTray,
                         private ITickConsumers,
                         private ITickHost {
public:
  // Without arguments the tick runs on the stand-ins until the real parts exist.
  explicit TMainTrafnixForm(std::unique_ptr<ITickAdapters> Adapters = nullptr,
                            std::unique_ptr<IPendingTotals> Totals = nullptr);
  ~TMainTrafnixForm() override;

  void SetSamplingEnabled(bool Enabled) override;
  void ApplySettings();
  // Orderly end of the program's own objects; then the window closes and the program ends.
  void Shutdown();
  void ShutdownAndExit();
  // Brings the window to the front and pops up the tray menu at the cursor.
  void ShowTrayMenu();
  void SetTrayStateIcon(int Index);
  void ShowErrorMessage(const std::string& Text);

  TTimer Timer;
  TTrayIcon TrayIcon;
  bool ExitRequested = false;

  TSamplingTick& Tick() { return FTick; }

protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void FormCreate() override;
  void FormClose(TCloseAction& Action) override;

private:
  // ITickTray
  bool GetVisible() override;
  void SetVisible(bool Value) override;
  void SetStateIcon(int Index) override;
  void SetHint(const std::string& Hint) override;
  void ShowBalloon(const std::string& Title, const std::string& Text) override;
  // ITickConsumers
  void GraphAddSample(uint64_t In, uint64_t Out) override;
  void UpdateTrayGraphIcon() override;
  void NotifySample(uint32_t In, uint32_t Out) override;
  bool IsGraphShown() override;
  void SetInfoPanelText(const std::string& Text) override;
  void RunScheduledReports() override;
  // ITickHost
  void PostToMainWindow(uint32_t Msg) override;
  void TrayIconFailedExit() override;
  bool IsDialupConnected() override;
  void GetInfoText(int Kind, std::string& Title, std::string& Text) override;

  std::unique_ptr<ITickAdapters> FAdapters;
  std::unique_ptr<IPendingTotals> FTotals;
  TSamplingTick FTick;
  bool FShutDown = false;
};
