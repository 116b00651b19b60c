#pragma once
// The over-use warning on Windows: the quota test over the process's usage database, the reminder
// window and the background mail.
#include "stats/QuotaOveruse.h"

class TWindowsQuotaOveruseHost : public IQuotaOveruseHost {
public:
  bool CheckOveruse(int Threshold, std::string& PercentText) override;
  bool IsTimedMessageOpen() override;
  void ShowReminder(const std::string& Text) override;
  void SendMail(const std::vector<std::string>& Body, const std::string& Subject) override;
};

// The main window's once-a-minute run; database errors pass to the caller.
void ProcessQuotaOveruse();
