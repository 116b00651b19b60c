#include "stats/win32/QuotaModifyForm.h"

#include "common/Language.h"
#include "stats/Quota.h"
#include "stats/QuotaReport.h"

namespace {
// A combo box with nothing selected reports a negative index, which would become 255 as a byte; it
// counts as the first item instead.
uint8_t Index(const TComboBox& Combo) { return static_cast<uint8_t>(std::max(Combo.ItemIndex(), 0)); }
}  // namespace


void TQuotaModifyForm::FormCreate() {
  const HWND H = Handle();
  SetClientSize(330, 250);
  GroupBox.Create(H, Translate("Quota summary"), 10, 6, 310, 200);
  const int LabelX = 24, FieldX = 150, FieldW = 155;
  auto Row = [&](TLabel& Label, const char* Text, int Y) { Label.Create(H, Translate(Text), LabelX, Y + 3, 120, 16); };
  Row(QuotaTypeLabel, "Quota type", 26);
  QuotaTypeCombo.Create(H, FieldX, 26, FieldW);
  Row(QuotaTrafficLabel, "Traffic", 56);
  QuotaTrafficCombo.Create(H, FieldX, 56, FieldW);
  Row(QuotaHoursLabel, "Hours", 86);
  QuotaHoursCombo.Create(H, FieldX, 86, FieldW);
  Row(QuotaUnitLabel, "Volume unit", 116);
  QuotaUnitCombo.Create(H, FieldX, 116, FieldW);
  Row(OnPeakLabel, "On-peak allowance", 146);
  OnPeakEdit.Create(H, "", FieldX, 146, FieldW, 21, ES_NUMBER);
  Row(OffPeakLabel, "Off-peak allowance", 174);
  OffPeakEdit.Create(H, "", FieldX, 174, FieldW, 21, ES_NUMBER);
  ModalCtrl.Create(H, 320 - ModalCtrl.FrameWidth(), 215);
  ModalCtrl.OKButton.SetDefault();
  ModalCtrl.TranslateUI();

  SetCaption(Translate("Setup Quota"));
  QuotaTypeCombo.SetItems(
      {Translate("Daily"), Translate("Weekly"), Translate("Monthly"), QuotaSetup.GetSlidingWindowText()});
  QuotaTrafficCombo.SetItems({Translate("All traffic"), Translate("Downloads only"), Translate("Uploads only"),
                              Translate("Dial-up duration")});
  QuotaHoursCombo.SetItems({Translate("Flat rate"), Translate("On/Off-peak")});
  for (TComboBox* C : {&QuotaTypeCombo, &QuotaTrafficCombo, &QuotaHoursCombo}) C->SetItemIndex(0);
  QuotaTrafficComboChange();
  QuotaUnitCombo.SetItemIndex(0);
  QuotaHoursComboClick();
  QuotaHoursCombo.OnChange = [this] { QuotaHoursComboClick(); };
  QuotaTrafficCombo.OnChange = [this] { QuotaTrafficComboChange(); };
  CenterOn(FOwner);
}

void TQuotaModifyForm::QuotaTrafficComboChange() {
  // The unit is kept by its position, not its text, across the change of list.
  const int Selected = QuotaUnitCombo.ItemIndex();
  QuotaUnitCombo.SetItems(QuotaUnitItems(Index(QuotaTrafficCombo)));
  QuotaUnitCombo.SetItemIndex(Selected);
}

void TQuotaModifyForm::QuotaHoursComboClick() {
  const bool OnOff = QuotaHoursCombo.ItemIndex() == qhOnOffPeak;
  // The off-peak value stays in its hidden edit and is stored with the others.
  OffPeakLabel.SetVisible(OnOff);
  OffPeakEdit.SetVisible(OnOff);
  OnPeakLabel.SetText(Translate(OnOff ? "On-peak allowance" : "Allowance"));
}

uint8_t TQuotaModifyForm::GetQuotaType() const { return Index(QuotaTypeCombo); }
void TQuotaModifyForm::SetQuotaType(uint8_t Value) { QuotaTypeCombo.SetItemIndex(Value); }
uint8_t TQuotaModifyForm::GetQuotaHours() const { return Index(QuotaHoursCombo); }
void TQuotaModifyForm::SetQuotaHours(uint8_t Value) {
  // The handler is run by hand so that the off-peak row and the allowance label match the new
  // value.
  QuotaHoursCombo.SetItemIndex(Value);
  QuotaHoursComboClick();
}
uint8_t TQuotaModifyForm::GetQuotaTraffic() const { return Index(QuotaTrafficCombo); }
void TQuotaModifyForm::SetQuotaTraffic(uint8_t Value) {
  QuotaTrafficCombo.SetItemIndex(Value);
  QuotaTrafficComboChange();
}
uint8_t TQuotaModifyForm::GetQuotaUnit() const { return Index(QuotaUnitCombo); }
void TQuotaModifyForm::SetQuotaUnit(uint8_t Value) { QuotaUnitCombo.SetItemIndex(Value); }
// ES_NUMBER blocks typed letters but not pasted ones, so the text still goes through
// ParseAllowance.
uint32_t TQuotaModifyForm::GetOnPeakAllowance() const { return ParseAllowance(OnPeakEdit.Text()); }
void TQuotaModifyForm::SetOnPeakAllowance(uint32_t Value) { OnPeakEdit.SetText(std::to_string(Value)); }
uint32_t TQuotaModifyForm::GetOffPeakAllowance() const { return ParseAllowance(OffPeakEdit.Text()); }
void TQuotaModifyForm::SetOffPeakAllowance(uint32_t Value) { OffPeakEdit.SetText(std::to_string(Value)); }
