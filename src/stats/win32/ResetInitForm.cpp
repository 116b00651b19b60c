/*
 * Asks for confirmation of a usage reset and for the received and sent amounts to start from.
 * FormCreate builds both input rows from one table; Received and Sent turn a row's text and unit
 * index into a number through ResetStartValue.
 */
#include "stats/win32/ResetInitForm.h"

#include "common/Language.h"
#include "engine/Settings.h"
#include "stats/UsageReset.h"

TfmResetInit::TfmResetInit(HWND Owner, std::string Name) : TDialogForm(Owner), FName(std::move(Name)) {}

TfmResetInit::~TfmResetInit() {
  // The font is null if FormCreate never ran.
  if (FBoldFont) DeleteObject(FBoldFont);
}

void TfmResetInit::FormCreate() {
  const HWND H = Handle();
  SetClientSize(363, 169);
  SetCaption("Trafnix");
  imIcon.Create(H, LoadIconW(nullptr, IDI_WARNING), 10, 10, 32);
  lbWarning.Create(H, ResetWarningText(FName), 54, 10, 299, 34);
  LOGFONTW F{};
  // Takes the normal control font and changes its weight alone, so the warning matches the other
  // texts in face and size.
  GetObjectW(ControlFont(), sizeof F, &F);
  F.lfWeight = FW_BOLD;
  FBoldFont = CreateFontIndirectW(&F);
  SendMessageW(lbWarning.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(FBoldFont), TRUE);
  gbResetTo.Create(H, Translate("Reset usage data"), 10, 50, 343, 78);
  // The item's index is passed on as the unit in Received and Sent, so the order must stay KB, MB,
  // GB.
  const std::vector<std::string> Units{"KB", "MB", "GB"};
  struct TRow {
    TLabel& Label;
    TEdit& Edit;
    TComboBox& Units;
    const char* Caption;
    int Y;
  } Rows[] = {{lbBytesIn, leBytesIn, cmbBytesUnitIn, "Received", 72}, {lbBytesOut, leBytesOut, cmbBytesUnitOut, "Sent", 100}};
  for (TRow& R : Rows) {
    R.Label.Create(H, Translate(R.Caption), 24, R.Y + 3, 90, 16);
    R.Edit.Create(H, "0", 120, R.Y, 130, 21, ES_NUMBER);
    R.Units.Create(H, 260, R.Y, 80);
    R.Units.SetItems({Translate(Units[0]), Translate(Units[1]), Translate(Units[2])});
    // MB is preselected; with the initial text "0" the unit makes no difference.
    R.Units.SetItemIndex(1);
  }
  btnOK.Create(H, Translate("OK"), 197, 138);
  btnOK.ModalResult = mrOk;
  btnOK.SetDefault();
  btnCancel.Create(H, Translate("Cancel"), 278, 138);
  btnCancel.ModalResult = mrCancel;
  btnCancel.SetCancel();
  CenterOn(FOwner);
}

uint64_t TfmResetInit::Received() const {
  return ResetStartValue(leBytesIn.Text(), VolumeMult, cmbBytesUnitIn.ItemIndex());
}

uint64_t TfmResetInit::Sent() const {
  return ResetStartValue(leBytesOut.Text(), VolumeMult, cmbBytesUnitOut.ItemIndex());
}
