#pragma once
// The password dialog and the settings password's three operations on it (ui/PasswordPrompts.h).
#include <string>

#include "ui/PasswordPrompts.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Frames.h"

class TPassInputForm : public TDialogForm {
public:
  explicit TPassInputForm(HWND Owner) : TDialogForm(Owner) {}
  TGroupBox GroupBox;
  TImage ImageLogo;
  TLabel PasswordLabel;
  TEdit PasswordLabeledEdit;
  TModalControlFrame ModalCtrl;

protected:
  void FormCreate() override;
  void FormShow() override;
};

// One modal password dialog owned by Owner; true with the entered text on OK.
bool InputPassword(HWND Owner, const std::string& Prompt, std::string& Password);
// The prompts as dialogs and message boxes owned by one window.
class TWindowPasswordPrompts : public IPasswordPrompts {
public:
  explicit TWindowPasswordPrompts(HWND Owner) : FOwner(Owner) {}
  bool InputPassword(const std::string& Prompt, std::string& Password) override;
  void ShowMessage(const std::string& Text, TMsgDlgType Type) override;

private:
  HWND FOwner;
};
// Returns when access is granted, else raises EAbort (see ui/PasswordPrompts.h).
void CheckPassword(HWND Owner, std::string& Stored);
// True when Stored was set, changed or cleared.
bool SetPassword(HWND Owner, std::string& Stored);
