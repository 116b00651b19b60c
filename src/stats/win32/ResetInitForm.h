#pragma once
// The reset dialog: the warning naming whose statistics go, and the optional starting values.
#include <cstdint>
#include <string>

#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"

class TfmResetInit : public TDialogForm {
public:
  // Name: the user whose statistics are reset, or the text for all users.
  TfmResetInit(HWND Owner, std::string Name);
  ~TfmResetInit() override;
  // The edits' numbers times their units' factors (0 for a text that is not a number).
  uint64_t Received() const;
  uint64_t Sent() const;

  TImage imIcon;
  TLabel lbWarning;
  TGroupBox gbResetTo;
  TLabel lbBytesIn, lbBytesOut;
  TEdit leBytesIn, leBytesOut;
  TComboBox cmbBytesUnitIn, cmbBytesUnitOut;
  TButton btnOK, btnCancel;

protected:
  void FormCreate() override;

private:
  std::string FName;
  HFONT FBoldFont = nullptr;
};
