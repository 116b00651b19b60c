#pragma once
// The settings password's three operations over the prompts they show: asking for a password,
// checking it against the stored value, and setting a new one.
#include <string>

#include "ui/Dialogs.h"

class IPasswordPrompts {
public:
  virtual ~IPasswordPrompts() = default;
  // One password dialog; false when cancelled.
  virtual bool InputPassword(const std::string& Prompt, std::string& Password) = 0;
  virtual void ShowMessage(const std::string& Text, TMsgDlgType Type) = 0;
};

// Returns when access is granted (no password stored, or the right one entered); else raises EAbort,
// after "The password is incorrect" for a wrong one. A matching old clear value is replaced by its
// hash and the settings are saved.
void CheckPassword(IPasswordPrompts& Prompts, std::string& Stored);
// Asks for the new password twice; on a match Stored becomes its hash, or empty (no protection) for
// an empty one. True when Stored was set.
bool SetPassword(IPasswordPrompts& Prompts, std::string& Stored);
