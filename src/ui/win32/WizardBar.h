#pragma once
// The button bar of a wizard: Help, Back, Next and an end button (Cancel, or Finish on the last
// page) at the bottom of its parent, stepping through a notebook's pages and reporting each step.
#include <functional>
#include <string>

#include "ui/WizardSteps.h"
#include "ui/win32/Control.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Notebook.h"

class TWizardBar : public TWinControl {
public:
  static constexpr int BarHeight = 44;  // 96-dpi units

  // Across the bottom of Parent's client area.
  void Create(HWND Parent);
  TButton BackButton, NextButton, EndButton, HelpButton;

  // The notebook stepped through (it must outlive the bar, or be set back to none first): its first
  // page is shown.
  void SetNoteBook(TNotebook* Value);
  TNotebook* NoteBook() const { return FNoteBook; }
  void SetEnableHelp(bool Value);
  bool EnableHelp() const { return FEnableHelp; }
  void SetBackCaption(const std::string& Value);
  void SetNextCaption(const std::string& Value);
  void SetAbortCaption(const std::string& Value);
  void SetReadyCaption(const std::string& Value);
  void SetHelpCaption(const std::string& Value);
  const std::string& BackCaption() const { return FBackCaption; }
  const std::string& NextCaption() const { return FNextCaption; }
  const std::string& AbortCaption() const { return FAbortCaption; }
  const std::string& ReadyCaption() const { return FReadyCaption; }
  const std::string& HelpCaption() const { return FHelpCaption; }
  // The name of the page shown, and whether it is the last one.
  const std::string& PageName() const { return FPageName; }
  bool Ready() const { return FReady; }

  // Before a step shows its page: the handler may change the page about to be shown.
  std::function<void(TWizDirection Direction, int& ShowPage)> OnPageChanging;
  std::function<void()> OnBackClick, OnNextClick, OnEndClick, OnHelpClick, OnPageChange;

  void BackClick();
  void NextClick();
  void EndClick();
  void HelpClick();
  void PaintTo(TCanvas& Target) override;

protected:
  const wchar_t* WindowClassName() const override { return L"TrafnixWizardBar"; }
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
  void Step(TWizDirection Direction);
  void UpdateButtons();
  void PlaceButtons();
  TNotebook* FNoteBook = nullptr;
  bool FEnableHelp = true;
  std::string FBackCaption = "< &Back", FNextCaption = "&Next >", FAbortCaption = "&Cancel",
              FReadyCaption = "&Finish", FHelpCaption = "&Help";
  std::string FPageName;
  bool FReady = false;
};
