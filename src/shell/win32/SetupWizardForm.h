#pragma once
// The first-run setup wizard: the interface language, the connection to monitor and the automatic
// update check, on three pages stepped through by the wizard bar.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "shell/SetupWizard.h"
#include "ui/win32/Control.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/LinkLabel.h"
#include "ui/win32/Notebook.h"
#include "ui/win32/WizardBar.h"

// The white band at the top that carries the program's picture and the two title lines.
class TWizardTitlePanel : public TWinControl {
public:
  void PaintTo(TCanvas& Target) override;

protected:
  const wchar_t* WindowClassName() const override { return L"TrafnixWizardTitle"; }
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;
};

class TSetupWizardForm : public TForm {
public:
  // LocaleLanguageId: the user's locale's language (the system's by default).
  explicit TSetupWizardForm(std::function<uint16_t()> LocaleLanguageId = nullptr);

  TWizardTitlePanel TitlePanel;
  TImage TitleImage;
  TLabel lblWelcome, lblStep;
  TNotebook Notebook;
  TGroupBox gbLanguage, gbConnection, gbFinish;
  TImage ImageFlag, ImageTray;
  TLabel lblLanguage, lblConnection, lblFinish;
  TComboBox cmbLanguage, cmbInternetConnection;
  TCheckBox cbAutoUpdate;
  TWizardBar WizardBar;

  // Runs when the user leaves the language page forward; may raise, which keeps that page.
  std::function<void(TSetupWizardForm& Wizard)> OnLanguageChosen;

  std::string GetLocaleLanguageName() const;
  void TranslateUI();
  void UpdateStepText();
  void WizardBarPageChanging(TWizDirection Direction, int& ShowPage);
  void WizardBarEndClick();

protected:
  void CreateParams(TCreateParams& Params) override;
  void FormCreate() override;

private:
  std::function<uint16_t()> FLocaleLanguageId;
  TDerivedFont FBold{true, false};
};

// The main window's wizard run: shown modally with the update box checked; Finish stores the chosen
// connection and the update choice and saves the settings through Host. False when cancelled (a
// language already chosen stays).
bool RunSetupWizard(ISetupWizardHost& Host, std::function<uint16_t()> LocaleLanguageId = nullptr);
