/*
 * Copies the shared mail settings to and from a TEmailAccount under SettingsLock, so that the five
 * values are read or written together, and applies the rules of the mail dialog. The rule
 * functions and the test message work on the values passed in, not on the settings.
 */
#include "stats/EmailAccount.h"

#include <mutex>

#include "common/Exceptions.h"
#include "common/Language.h"
#include "engine/Settings.h"
#include "stats/EmailSettings.h"

TEmailAccount ReadEmailAccount() {
  std::lock_guard<std::mutex> G(SettingsLock);
  TEmailAccount A{EmailServer, EmailRecipient, EmailUserName, EmailPassword, EmailConnection};
  // StoreEmailAccount and SendEmail assert on -1, so a valid choice must replace it before either
  // is called.
  if (A.Connection > ecTls) A.Connection = -1;
  return A;
}

bool RecipientShown(TEmailDialogUse Use) { return Use != euReports; }
bool TestButtonShown(TEmailDialogUse Use) { return Use != euReports; }

void StoreEmailAccount(const TEmailAccount& A, TEmailDialogUse Use) {
  TFX_ASSERT(A.Connection >= ecRegular && A.Connection <= ecTls);
  std::lock_guard<std::mutex> G(SettingsLock);
  EmailServer = A.Server;
  if (RecipientShown(Use)) EmailRecipient = A.Recipient;
  EmailUserName = A.UserName;
  EmailPassword = A.Password;
  EmailConnection = static_cast<uint8_t>(A.Connection);
}

std::string ServerWithConnectionPort(const std::string& Server, int Connection) {
  const std::string Port = Connection == ecTls ? "465" : "25";
  const size_t Colon = Server.find(':');
  if (Colon == std::string::npos) return Server + ":" + Port;
  // A port already there is dropped: "host:587" with ecTls becomes "host:465".
  return Server.substr(0, Colon + 1) + Port;
}

bool EmailAccountIncomplete(const std::string& Server, const std::string& Recipient, bool RecipientShown) {
  // With the recipient field hidden the right side is false, so an empty server is refused.
  return Server.empty() != (RecipientShown && Recipient.empty());
}

bool CanSendTestEmail(const std::string& Server, const std::string& Recipient) {
  return !Server.empty() && Recipient.find('@') != std::string::npos;
}

bool SendTestEmail(const TEmailAccount& A) {
  return SendEmail({Translate("Test message from Trafnix")}, "Trafnix", A.Recipient, A.Server, A.UserName, A.Password,
                   A.Connection);
}
