#pragma once
// The connection monitor window: the monitored hosts with their status, adding, deleting and
// pinging them, the background monitor's switch, and the log of outages from the usage database.
#include <functional>
#include <memory>
#include <string>

#include "common/Thread.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/ListView.h"
#include "ui/win32/Timer.h"

// The host list: rows drawn in red while their host is unreachable.
class TConnMonListView : public TListView {
public:
  std::function<bool(int Index)> IsRowRed;
  std::function<void()> OnSelectionChange;
  bool Notify(NMHDR& Header, LRESULT& Result) override;
};

class TfmConnMon : public TForm {
public:
  ~TfmConnMon() override;

  TConnMonListView lvHosts;
  TButton btnAdd, btnDelete, btPingNow;
  TCheckBox cbGoneOffline;
  TEdit mmLog;
  TButton btnClear;
  TTimer tmMain;

  void acAddExecute();
  void acDeleteExecute();
  bool acDeleteUpdate() const { return lvHosts.SelectedIndex() >= 0; }
  // Resolves and pings every host on a worker; the rows follow when it ends.
  void acPingNowExecute();
  bool acPingNowUpdate() const;
  // From Ping Now until its rows are shown.
  bool Pinging() const { return FPingBusy; }
  void btnClearClick();
  void cbGoneOfflineClick();
  void tmMainTimer();
  // The host rows as the list shows them now, and the memo's lines.
  void UpdateHostCount();
  int LogLineCount() const { return FLogLines; }

  // The host-name input box and the clear question; tests answer them.
  std::function<bool(std::string& HostName)> OnInputHostName;
  std::function<bool(const std::string& Question)> OnConfirm;

  void TranslateUI();

protected:
  void CreateParams(TCreateParams& Params) override;
  void FormCreate() override;
  void FormClose(TCloseAction& Action) override;
  void WndProc(TMessage& Message) override;

private:
  void LoadLog();
  void CheckLog();
  void RefreshRows();
  void UpdateActions();
  void Layout();
  void StartPing();
  void PingDone();
  HIMAGELIST FImages = nullptr;
  HIMAGELIST FButtonImages = nullptr;
  int FLogLines = 0;
  // A name lookup waits out a silent name server: the window goes on meanwhile, and a window
  // closed first leaves the worker to end alone (it uses only the process's host list).
  TAbandonableThread FPinging;
  bool FPingBusy = false;
  bool FPingAgain = false;  // asked again while one ran
  HCURSOR FCursorBefore = nullptr;
  // Gone with the window, so that the worker's queued end finds nothing.
  std::shared_ptr<TfmConnMon*> FSelf = std::make_shared<TfmConnMon*>(this);
};

// The tray menu's Connection Monitor: the open window to the front, or a new one.
TfmConnMon* ShowConnMonForm();
