/*
 * Connects the shared over-use check to the Windows program: the host's methods forward to the
 * global quota, the reminder window and the background mail.
 */
#include "stats/win32/QuotaOveruseWarning.h"

#include "stats/Quota.h"
#include "ui/win32/Application.h"
#include "ui/win32/QuotaReminderForm.h"
#include "ui/win32/TimedMessageForm.h"

bool TWindowsQuotaOveruseHost::CheckOveruse(int Threshold, std::string& PercentText) {
  return QuotaSetup.CheckOveruse(Threshold, PercentText);
}

// The leading :: picks the free function; without it the method would call itself without end.
bool TWindowsQuotaOveruseHost::IsTimedMessageOpen() { return ::IsTimedMessageOpen(); }

void TWindowsQuotaOveruseHost::ShowReminder(const std::string& Text) {
  ShowQuotaReminder(60, Text);
  // Lets the new window paint before the timer handler returns.
  Application().ProcessMessages();
}

void TWindowsQuotaOveruseHost::SendMail(const std::vector<std::string>& Body, const std::string& Subject) {
  SendQuotaMailInBackground(Body, Subject);
}

void ProcessQuotaOveruse() {
  TWindowsQuotaOveruseHost Host;
  ProcessQuotaOveruse(Host);
}
