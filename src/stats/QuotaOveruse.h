#pragma once
// The quota over-use warning, run by the main window once a minute: the test sequence, the warning's
// text and the mail that repeats it. The window and the mail are reached through a host, so the
// sequence runs the same on every lane.
#include <functional>
#include <string>
#include <vector>

class IQuotaOveruseHost {
public:
  virtual ~IQuotaOveruseHost() = default;
  // The quota test at Threshold percent; PercentText as the quota model writes it.
  virtual bool CheckOveruse(int Threshold, std::string& PercentText) = 0;
  virtual bool IsTimedMessageOpen() = 0;
  // The "remind me again" warning for 60 seconds, shown without waiting.
  virtual void ShowReminder(const std::string& Text) = 0;
  // Sends the mail on a thread of its own; never waits for it.
  virtual void SendMail(const std::vector<std::string>& Body, const std::string& Subject) = 0;
};

// Shows the warning when it is on, not put off (QuotaNextNotify strictly before now), the threshold is
// reached and no timed message is on screen; also mails it when asked and an account is set. True when
// the warning was shown.
bool ProcessQuotaOveruse(IQuotaOveruseHost& Host);

// The warning with the percentage text in place.
std::string QuotaOveruseText(const std::string& PercentText);
// A mail subject: the text up to, not including, its first full stop; empty without one.
std::string QuotaMailSubject(const std::string& Text);
// The text's lines, without their line breaks (CR, LF or CR LF).
std::vector<std::string> SplitTextLines(const std::string& Text);

// What sends one mail over the program's one mail account: the account is read by the sender, on the
// mail thread.
using TQuotaMailSender = std::function<void(const std::vector<std::string>& Body, const std::string& Subject)>;
void SetQuotaMailSender(TQuotaMailSender Sender);
// Runs the installed sender on a detached thread that ends by itself; its failures are dropped, as
// the warning on screen stands regardless. Nothing happens without a sender.
void SendQuotaMailInBackground(std::vector<std::string> Body, std::string Subject);
