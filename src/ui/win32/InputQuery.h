#pragma once
// The standard one-line input box: a prompt, an edit and OK/Cancel.
#include <string>

#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Frames.h"

class TInputQueryForm : public TDialogForm {
public:
  explicit TInputQueryForm(HWND Owner) : TDialogForm(Owner) {}
  TLabel PromptLabel;
  TEdit ValueEdit;
  TModalControlFrame ModalCtrl;

protected:
  void FormCreate() override;
  void FormShow() override;
};

// Modal, owned by Owner; true with the edited Value on OK, Value unchanged on Cancel.
bool InputQuery(HWND Owner, const std::string& Caption, const std::string& Prompt, std::string& Value);
