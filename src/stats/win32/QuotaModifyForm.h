#pragma once
// "Setup Quota": the modal dialog that edits the quota's type, hours, traffic kind, unit and
// allowances. The values are combo-box indexes and edit texts; the caller copies them to and from
// the quota.
#include <windows.h>

#include <cstdint>
#include <string>

#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Frames.h"

class TQuotaModifyForm : public TDialogForm {
public:
  explicit TQuotaModifyForm(HWND Owner) : TDialogForm(Owner) {}

  TGroupBox GroupBox;
  TLabel QuotaTypeLabel, QuotaTrafficLabel, QuotaHoursLabel, QuotaUnitLabel;
  TComboBox QuotaTypeCombo, QuotaTrafficCombo, QuotaHoursCombo, QuotaUnitCombo;
  TLabel OnPeakLabel, OffPeakLabel;
  TEdit OnPeakEdit, OffPeakEdit;
  TModalControlFrame ModalCtrl;

  uint8_t GetQuotaType() const;
  void SetQuotaType(uint8_t Value);
  uint8_t GetQuotaHours() const;
  void SetQuotaHours(uint8_t Value);
  uint8_t GetQuotaTraffic() const;
  void SetQuotaTraffic(uint8_t Value);
  uint8_t GetQuotaUnit() const;
  void SetQuotaUnit(uint8_t Value);
  uint32_t GetOnPeakAllowance() const;
  void SetOnPeakAllowance(uint32_t Value);
  uint32_t GetOffPeakAllowance() const;
  void SetOffPeakAllowance(uint32_t Value);

  void QuotaHoursComboClick();
  void QuotaTrafficComboChange();

protected:
  void FormCreate() override;

};
