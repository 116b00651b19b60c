#pragma once
// What the ping and trace-route windows share: the host box with its history, the time-out, the
// result list with its copy menu, the Start/Stop button and the one run behind it.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/ToolRun.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Frames.h"
#include "ui/win32/ListView.h"

class TEchoToolForm : public TForm {
public:
  ~TEchoToolForm() override;

  TImage AnimImage;
  TLabel lblInfo;
  TComboBox cmbHostName;
  TLabel lblWait;
  TFrameSpinEditor SpinTimeOut;
  TListView ListView;
  TButton StartButton;
  TButton CloseButton;

  // Start while idle, Stop while a run is active.
  void StartButtonClick();
  void CloseButtonClick() { Close(); }
  void ActionCopyAllExecute();
  bool ActionCopyAllUpdate() const { return ListView.ItemCount() > 0; }
  void ActionCopyLineExecute();
  bool ActionCopyLineUpdate() const { return ListView.SelectedIndex() >= 0; }
  bool Running() const { return FRun.Active(); }

  std::vector<std::string> HostHistory() const;
  void SetHostHistory(const std::vector<std::string>& History);
  // The stored settings into the controls, when the window is made.
  virtual void SettingsToControls() = 0;
  virtual void TranslateUI();

protected:
  void CreateParams(TCreateParams& Params) override;
  void FormCreate() override;
  // Stops a run first, then copies the controls into the settings; the window frees itself.
  void FormClose(TCloseAction& Action) override;
  void WndProc(TMessage& Message) override;

  // The list's columns (caption, width at 96 dpi) and the form's name for their stored widths.
  virtual std::vector<std::pair<std::string, int>> Columns() const = 0;
  virtual std::string FormName() const = 0;
  // The tool's own option controls, in the row under the time-out.
  virtual void CreateOptions(int Y) = 0;
  virtual std::unique_ptr<TToolThread> CreateRunThread(const std::string& Host) = 0;
  virtual void ControlsToSettings() = 0;
  // The end of a run that ended by itself.
  virtual void RunFinished(TToolRunResult Result);
  // The row hand-over of the run's thread, on the GUI thread.
  void AddRow(const TToolRow& Row);
  void StopRun();
  virtual SIZE MinTrackSize() const { return SIZE{0, 0}; }

private:
  void Layout();
  void ShowPopupMenu(POINT At);
  TToolRun FRun;
  HIMAGELIST FImages = nullptr;
  int FListTop = 0;
};

// Brings the window of type T to the front, or creates it (it frees itself when closed); only one
// of each kind is open at a time.
template <class T> T* ShowEchoToolForm() {
  if (T* Open = Screen().FindForm<T>()) {
    Open->BringToFrontAndFlash();
    return Open;
  }
  return ShowSelfFreeingForm<T>();
}
