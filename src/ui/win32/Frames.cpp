/*
 * Builds composite panels out of child controls and passes the children's events on to callbacks
 * of the frame. The file chooser reports edits and picks through one OnChange, told apart by the
 * sender, and the spin editor keeps its number in the up-down control. The children's callbacks
 * capture the frame's address, so a frame must not be moved or copied after Create.
 */
#include "ui/win32/Frames.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "common/Language.h"
#include "common/win32/Wide.h"
#include "ui/FileNames.h"
#include "ui/win32/FileDialogs.h"
#include "ui/win32/Forms.h"

namespace {
// Holds a value within -32768 to 32767, so 40000 becomes 32767.
int Clamp16(int Value) {
  return std::clamp<int>(Value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
}
}  // namespace

void TFrameFileChooser::Create(HWND Parent, int X, int Y, int Width) {
  TPanel::Create(Parent, X, Y, Width, 23);
  // At the default width of 245 the edit is 218 wide and the button starts at 220, leaving a gap
  // of 2.
  EditFileName.Create(Handle(), "", 0, 1, Width - 27, 21);
  ButtonChooseFileName.Create(Handle(), "...", Width - 25, 0, 25, 23);
  EditFileName.OnChange = [this] {
    // OnChange is looked up when the event comes, so it can be assigned or replaced after Create.
    if (OnChange) OnChange(EditFileName);
  };
  ButtonChooseFileName.OnClick = [this] { ButtonChooseFileNameClick(); };
}

void TFrameFileChooser::SetFilter(const std::string& Description, const std::string& Mask) {
  FDescription = Description;
  FMask = Mask;
}

bool TFrameFileChooser::FileExists() const {
  const std::string Name = GetFileName();
  if (Name.empty()) return false;
  const DWORD A = GetFileAttributesW(ToWide(Name).c_str());
  // A directory has attributes too, but does not count as a file.
  return A != INVALID_FILE_ATTRIBUTES && !(A & FILE_ATTRIBUTE_DIRECTORY);
}

void TFrameFileChooser::ButtonChooseFileNameClick() {
  // With neither part set the filter is empty rather than a lone "|".
  const std::string Filter = FDescription.empty() && FMask.empty() ? std::string() : FDescription + "|" + FMask;
  std::string Name;
  // The dialog is owned by the top-level window around the panel, so that whole window is blocked
  // meanwhile. Cancelling leaves the edit unchanged.
  if (PromptForOpenFile(GetAncestor(Handle(), GA_ROOT), Filter, Name)) ChooseFileName(Name);
}

void TFrameFileChooser::ChooseFileName(const std::string& Name) {
  EditFileName.SetText(ChosenFileNameText(Name, QuoteNames));
  if (OnChange) OnChange(ButtonChooseFileName);
}

void TFrameSpinEditor::Create(HWND Parent, int X, int Y, int Width) {
  TPanel::Create(Parent, X, Y, Width, 24);
  EditValue.Create(Handle(), "0", 0, 0, Width, 24, ES_NUMBER);
  UpDownValue.Create(Handle(), EditValue);
  EditValue.OnChange = [this] {
    if (OnChange) OnChange();
  };
  UpDownValue.OnChanging = [this](bool& Allow) {
    if (OnChanging) OnChanging(Allow);
  };
}

void TFrameSpinEditor::SetValue(int Value) { UpDownValue.SetPosition(Clamp16(Value)); }
// The range is set as a pair, so SetMin and SetMax read the other end back to keep it.
void TFrameSpinEditor::SetMin(int Value) { UpDownValue.SetRange(Clamp16(Value), UpDownValue.Max()); }
void TFrameSpinEditor::SetMax(int Value) { UpDownValue.SetRange(UpDownValue.Min(), Clamp16(Value)); }
void TFrameSpinEditor::SetIncrement(int Value) { UpDownValue.SetIncrement(Value); }

void TModalControlFrame::Create(HWND Parent, int X, int Y) {
  TPanel::Create(Parent, X, Y, FrameWidth(), FrameHeight());
  OKButton.Create(Handle(), "", 0, 0);
  OKButton.ModalResult = mrOk;
  // Side by side, 88 leaves 75 of the width of 163; stacked, 34 leaves 25 of the height of 59.
  // Both layouts thus have room for a button of 75 by 25.
  CancelButton.Create(Handle(), "", Stacked() ? 0 : 88, Stacked() ? 34 : 0);
  CancelButton.ModalResult = mrCancel;
  CancelButton.SetCancel();
  // The buttons are made without captions and get them here; calling TranslateUI again renews them
  // after a language change.
  TranslateUI();
}

void TModalControlFrame::TranslateUI() {
  OKButton.SetText(Translate("&OK"));
  CancelButton.SetText(Translate("&Cancel"));
}
