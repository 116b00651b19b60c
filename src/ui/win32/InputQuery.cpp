/*
 * Runs a modal one-line prompt; the form lives only for the call, and the caller's Value is
 * written only after mrOk.
 */
#include "ui/win32/InputQuery.h"

void TInputQueryForm::FormCreate() {
  const HWND H = Handle();
  SetClientSize(330, 104);
  PromptLabel.Create(H, "", 10, 10, 310, 17);
  ValueEdit.Create(H, "", 10, 32, 310);
  // Lines the button frame's right edge up with that of the prompt and edit, 10 + 310 = 320.
  ModalCtrl.Create(H, 320 - ModalCtrl.FrameWidth(), 68);
  ModalCtrl.OKButton.SetDefault();
  CenterOn(FOwner);
}

void TInputQueryForm::FormShow() { ValueEdit.SetFocus(); }

bool InputQuery(HWND Owner, const std::string& Caption, const std::string& Prompt, std::string& Value) {
  TInputQueryForm Form(Owner);
  Form.Create();
  Form.SetCaption(Caption);
  Form.PromptLabel.SetText(Prompt);
  Form.ValueEdit.SetText(Value);
  if (Form.ShowModal() != mrOk) return false;
  Value = Form.ValueEdit.Text();
  return true;
}
