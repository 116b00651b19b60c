/*
 * Asks for a password in a modal dialog and offers that dialog to the password operations. The
 * HWND forms of CheckPassword and SetPassword wrap the owner window in a TWindowPasswordPrompts
 * and hand it to the overloads that take prompts.
 */
#include "ui/win32/PasswordInput.h"

#include "common/Language.h"
#include "ui/win32/Application.h"
#include "ui/win32/MessageBox.h"


void TPassInputForm::FormCreate() {
  const HWND H = Handle();
  SetClientSize(320, 129);
  GroupBox.Create(H, "", 10, 6, 300, 80);
  ImageLogo.Create(H, Application().Icon(), 24, 28, 32);
  PasswordLabel.Create(H, Translate("Please enter the password"), 70, 26, 226, 16);
  PasswordLabeledEdit.Create(H, "", 70, 44, 226, 21, ES_PASSWORD);
  // Aligns the frame's right edge with the group box, which ends at 10 + 300 = 310.
  ModalCtrl.Create(H, 310 - ModalCtrl.FrameWidth(), 94);
  ModalCtrl.OKButton.SetDefault();
  SetCaption(Translate("Password input"));
  CenterOn(FOwner);
}

void TPassInputForm::FormShow() { PasswordLabeledEdit.SetFocus(); }

bool InputPassword(HWND Owner, const std::string& Prompt, std::string& Password) {
  TPassInputForm Form(Owner);
  Form.Create();
  Form.PasswordLabel.SetText(Prompt);
  // Any result but OK leaves the caller's Password as it was.
  if (Form.ShowModal() != mrOk) return false;
  Password = Form.PasswordLabeledEdit.Text();
  return true;
}

bool TWindowPasswordPrompts::InputPassword(const std::string& Prompt, std::string& Password) {
  // The leading :: is needed: inside the class the method's own name hides the free function.
  return ::InputPassword(FOwner, Prompt, Password);
}

void TWindowPasswordPrompts::ShowMessage(const std::string& Text, TMsgDlgType Type) {
  ShowMessageBox(FOwner, Text, Type);
}

void CheckPassword(HWND Owner, std::string& Stored) {
  TWindowPasswordPrompts Prompts(Owner);
  CheckPassword(Prompts, Stored);
}

bool SetPassword(HWND Owner, std::string& Stored) {
  TWindowPasswordPrompts Prompts(Owner);
  return SetPassword(Prompts, Stored);
}
