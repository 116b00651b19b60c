#pragma once
// The one mail account that every sender shares ([Quota] EmailServer, EmailRecipient, EmailUserName,
// EmailPassword, EmailConnection), and the rules of the dialog that edits it.
#include <cstdint>
#include <string>

// EmailConnection values.
enum : uint8_t { ecRegular = 0, ecStartTls = 1, ecTls = 2 };

// The account as the dialog's fields hold it.
struct TEmailAccount {
  std::string Server, Recipient, UserName, Password;
  int Connection = 0;  // an EmailConnection value; -1 when the stored one is outside 0 ... 2
};

// A copy of the settings, safe on any thread.
TEmailAccount ReadEmailAccount();

// Where the dialog was opened from decides what it shows and stores.
enum TEmailDialogUse : uint8_t {
  euQuotaWindow,    // every field; all five settings stored
  euNotifications,  // the same, from the settings window's notifications page
  euReports,        // no recipient field and no Test button; the recipient is left as it was
};
bool RecipientShown(TEmailDialogUse Use);
bool TestButtonShown(TEmailDialogUse Use);
// The settings from the fields on OK (GUI thread). A connection outside 0 ... 2 fails the assertion.
void StoreEmailAccount(const TEmailAccount& Account, TEmailDialogUse Use);

// The server text with the port of a connection choice: 465 for TLS, 25 otherwise, appended after a
// colon or put in place of everything after the first colon.
std::string ServerWithConnectionPort(const std::string& Server, int Connection);
// OK is refused when exactly one of these holds: the server is empty; the recipient field is shown
// and empty. So no account at all and a whole one are both accepted.
bool EmailAccountIncomplete(const std::string& Server, const std::string& Recipient, bool RecipientShown);
// The Test button sends only with a server and an address that holds "@".
bool CanSendTestEmail(const std::string& Server, const std::string& Recipient);
// Sends the test message to the values now in the dialog, saved or not.
bool SendTestEmail(const TEmailAccount& Account);
