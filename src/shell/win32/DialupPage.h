#pragma once
// The Dial-up page of the settings window: the connection dialled at start-up with buttons to dial
// it now and to edit it, the redial check box, and the programs launched after a dial.
#include <functional>
#include <string>
#include <vector>

#include "engine/RasApi.h"
#include "ui/win32/Controls.h"
#include "ui/win32/ListView.h"

// The launch list: one line a row with its program's icon; a line is edited in place.
class TLaunchListView : public TListView {
public:
  std::function<void(int Index, const std::string& Text)> OnEdited;
  std::function<void()> OnSelectionChanged;
  bool Notify(NMHDR& Header, LRESULT& Result) override;
};

class TDialupPage {
public:
  // The controls on Parent (a blank page the settings window gives); the phone book is read now.
  TDialupPage(HWND Parent, std::function<void()> OnChange, const IRasApi& Ras = SystemRasApi());
  TDialupPage(const TDialupPage&) = delete;
  TDialupPage& operator=(const TDialupPage&) = delete;

  void LoadFromSettings();
  void SaveToSettings();
  // Nothing on this page is refused.
  bool Validate(std::string& Error);
  // The caller translates the captions through these names (TTranslatedTexts).
  void RegisterTexts(class TTranslatedTexts& Texts, const std::string& Prefix);

  // The launch lines as the page holds them until saved.
  const std::vector<std::string>& LaunchLines() const { return FLines; }
  void AddLaunchProgram(const std::string& FileName);
  void DeleteSelectedLine();
  void EditLine(int Index, const std::string& Text);
  // The program dialog of Add; the tests put their own choice here.
  std::function<bool(std::string& FileName)> ChooseProgram;
  // Dial now: the dial and the launch list (the main window's).
  std::function<void(const std::string& Entry)> OnDialNow;

  TPanel Page;
  TGroupBox DialUpGroupBox, DialupRunGroupBox;
  TLabel lblDialConnection;
  TComboBox DialUpComboBox;
  TButton DialNowButton, DialPropButton;
  TCheckBox cbRedialIfFrozen;
  TLaunchListView DialupLaunchListView;
  TButton ActionDialupLaunchAdd, ActionDialupLaunchDel;

  // The selected entry, empty for "None".
  std::string SelectedEntry() const;

private:
  void Changed();
  void FillDialupCombo();
  void UpdateControlState();
  void RefreshList();
  std::function<void()> FOnChange;
  const IRasApi& FRas;
  std::vector<std::string> FLines;
  HIMAGELIST FSystemImages = nullptr;  // the shell's, shared
};
