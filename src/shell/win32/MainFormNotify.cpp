// The main window's side of the traffic notifications and the scheduled reports.
#include <windows.h>
#include <mmsystem.h>

#include "common/IniFileStore.h"
#include "common/win32/Wide.h"
#include "engine/SharedRoutines.h"
#include "engine/win32/ShellRoutines.h"
#include "shell/win32/MainForm.h"
#include "stats/QuotaOveruse.h"
#include "ui/win32/TimedMessageForm.h"

void TMainTrafnixForm::NotifySample(uint32_t In, uint32_t Out) { FNotifier.NotifySample(In, Out); }

void TMainTrafnixForm::RunScheduledReports() {
  if (FReports) FReports->RunAsyncIfDue();
}

bool TMainTrafnixForm::FileExists(const std::string& FileName) { return ::FileExists(FileName); }

void TMainTrafnixForm::PlaySoundFile(const std::string& FileName) {
  // Without a sound device the call fails quietly; the message is shown all the same.
  PlaySoundW(ToWide(FileName).c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
}

bool TMainTrafnixForm::IsTimedMessageOpen() { return ::IsTimedMessageOpen(); }

void TMainTrafnixForm::ShowTimedMessage(int32_t Seconds, const std::string& Text, bool WithAction) {
  ::ShowTimedMessage(Seconds, Text, WithAction);
}

void TMainTrafnixForm::LaunchProgram(const std::string& Program, const std::string& Params, const std::string& Notify) {
  // The started program inherits the process's environment, and so the message.
  if (!Notify.empty()) SetEnvironmentVariableW(L"NOTIFY", ToWide(Notify).c_str());
  LaunchFile(Program, Params);
}

void TMainTrafnixForm::HangUpDialup() { ::HangUpDialup("", *Ras); }

void TMainTrafnixForm::ShowGraphFromNotification() {
  if (FGraphForm) FGraphForm->ShowFromNotification();
}

void TMainTrafnixForm::HideGraphFromNotification() {
  if (FGraphForm) FGraphForm->HideFromNotification();
}

void TMainTrafnixForm::SendMailInBackground(std::vector<std::string> Body, std::string Subject) {
  SendQuotaMailInBackground(std::move(Body), std::move(Subject));
}
