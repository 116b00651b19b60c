#pragma once
// "My Quota": the modal window with the quota summary, the current period and the amounts used with a
// gauge per allowance, a suggested daily usage and the options of the over-use warning.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "stats/QuotaReport.h"
#include "stats/win32/GaugeBar.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Frames.h"
#include "ui/win32/LinkLabel.h"
#include "ui/win32/ListView.h"

class TQuotaForm : public TDialogForm {
public:
  explicit TQuotaForm(HWND Owner);

  TGroupBox QuotaInfoGroupBox;
  TImage Image;
  TLabel QuotaInfoLabel;
  TButton SetupButton;
  TListView QuotaReport;
  TCheckBox EnableMessageWhenQuotaUsedUp;
  TFrameSpinEditor QuotaUsedUpPercent;
  TCheckBox cbSendEmail;
  TCheckBox cbBlockNet;
  TLinkLabel llConfigEmail;
  TButton sbUnlock;
  TButton RefreshButton;
  TButton CloseButton;
  TGauge Gauges[2];

  void SetupButtonClick();
  void RefreshButtonClick();
  void sbUnlockClick();
  void llConfigEmailClick();
  void cbSendEmailClick();
  void EnableMessageWhenQuotaUsedUpClick();
  void QuotaReportAdvancedCustomDrawSubItem(int Item, int SubItem);
  void TranslateUI();
  bool Unlocked() const { return FUnlocked; }
  // The report last shown.
  const TQuotaReport& Report() const { return FReport; }

protected:
  void FormCreate() override;
  void FormClose(TCloseAction& Action) override;

private:
  void UpdateLockState();
  void UpdateDependentControls();
  void RefreshReport();
  bool FUnlocked = false;
  TDerivedFont FBold{true, false};
  TQuotaReport FReport;
  std::vector<int> FRowGauges;  // per report row: its gauge or -1
};

// What "Configure e-mail settings" opens: the e-mail settings dialog, true on OK with the settings
// stored. Without one the link does nothing.
void SetQuotaEmailDialog(std::function<bool()> Dialog);

// Opens the quota window modally and stores its choices in the settings when it closes; the caller
// saves the settings then.
void ShowQuotaForm(HWND Owner);
