/*
 * Runs the password dialogs and changes the caller's stored value in place. CheckPassword leaves a
 * refused caller by raising EAbort, while SetPassword returns false and does not save the settings
 * itself.
 */
#include "ui/PasswordPrompts.h"

#include "common/Exceptions.h"
#include "common/Language.h"
#include "engine/PasswordHash.h"
#include "ui/SettingsSaver.h"

void CheckPassword(IPasswordPrompts& Prompts, std::string& Stored) {
  if (Stored.empty()) return;
  std::string Entered;
  if (!Prompts.InputPassword(Translate("Please enter the password"), Entered)) throw EAbort();
  if (!CheckSettingsPassword(Stored, Entered)) {
    Prompts.ShowMessage(Translate("The password is incorrect"), mtWarning);
    throw EAbort();
  }
  if (!IsPasswordHash(Stored)) {
    // Entered has just matched the clear value, so its hash can take that value's place. Stored
    // must change before the settings are saved.
    Stored = HashSettingsPassword(Entered);
    SaveAllSettings();
  }
}

bool SetPassword(IPasswordPrompts& Prompts, std::string& Stored) {
  std::string First, Second;
  if (!Prompts.InputPassword(Translate("Enter a password to set"), First)) return false;
  if (!Prompts.InputPassword(Translate("Confirm the password"), Second)) return false;
  if (First != Second) {
    Prompts.ShowMessage(Translate("The passwords do not match!"), mtWarning);
    return false;
  }
  if (First.empty()) {
    // Two empty entries match as well: protection ends without a message, and CheckPassword then
    // returns without asking.
    Stored.clear();
    return true;
  }
  Stored = HashSettingsPassword(First);
  Prompts.ShowMessage(Translate("You have password-protected the application. This password will be required to "
                                "access the settings, reset usage data and quit the application."),
                      mtInformation);
  return true;
}
