/*
 * Runs the over-use test from the settings to the screen and the mail: ProcessQuotaOveruse checks
 * the settings, asks the host, then passes it one text that serves as warning, mail body and mail
 * subject. The mail sender is shared between threads under SenderLock and has to be installed
 * before a mail can go out.
 */
#include "stats/QuotaOveruse.h"

#include <mutex>

#include "common/DateTime.h"
#include "common/Thread.h"
#include "common/Language.h"
#include "engine/Settings.h"
#include "stats/Quota.h"

namespace {
std::mutex SenderLock;
// Hold SenderLock for as long as the returned reference is used.
TQuotaMailSender& Sender() {
  static TQuotaMailSender S;
  return S;
}
}  // namespace

std::string QuotaOveruseText(const std::string& PercentText) {
  return TranslateFormat("Your quota has been used by %s. Please choose 'Quota' from the popup menu for details.",
                         PercentText);
}

// "Your quota has been used by 80%. Please choose..." gives "Your quota has been used by 80%".
std::string QuotaMailSubject(const std::string& Text) {
  const auto Dot = Text.find('.');
  return Dot == std::string::npos ? std::string() : Text.substr(0, Dot);
}

std::vector<std::string> SplitTextLines(const std::string& Text) {
  std::vector<std::string> Lines;
  std::string Line;
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = Text[I];
    if (C == '\r' || C == '\n') {
      Lines.push_back(Line);
      Line.clear();
      if (C == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n') ++I;
    } else {
      Line += C;
    }
  }
  // A closing line break adds no empty line, so "a\n" gives one line; an empty text still gives
  // one empty line.
  if (!Line.empty() || Lines.empty()) Lines.push_back(Line);
  return Lines;
}

bool ProcessQuotaOveruse(IQuotaOveruseHost& Host) {
  if (!EnableQuotaOveruseMessage) return false;
  if (!(QuotaSetup.QuotaNextNotify < Now())) return false;
  std::string PercentText;
  if (!Host.CheckOveruse(QuotaOverusePercentage, PercentText)) return false;
  // One message at a time: the warning waits for the next test after the other one closes.
  if (Host.IsTimedMessageOpen()) return false;
  const std::string Text = QuotaOveruseText(PercentText);
  Host.ShowReminder(Text);
  if (NotifySendEmail && !EmailServer.empty() && !EmailRecipient.empty())
    Host.SendMail(SplitTextLines(Text), QuotaMailSubject(Text));
  return true;
}

void SetQuotaMailSender(TQuotaMailSender S) {
  std::lock_guard<std::mutex> G(SenderLock);
  Sender() = std::move(S);
}

void SendQuotaMailInBackground(std::vector<std::string> Body, std::string Subject) {
  TQuotaMailSender S;
  {
    // The sender is copied under the lock and called without it, so a slow mail does not hold up
    // SetQuotaMailSender.
    std::lock_guard<std::mutex> G(SenderLock);
    S = Sender();
  }
  if (!S) return;
  // Left to finish alone: the exit waits for it a while.
  TAbandonableThread([S = std::move(S), Body = std::move(Body), Subject = std::move(Subject)] {
    try {
      S(Body, Subject);
    } catch (...) {
      // A mail that cannot be sent changes nothing: the warning was shown.
    }
  }).Abandon();
}
