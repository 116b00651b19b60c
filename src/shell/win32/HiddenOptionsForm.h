#pragma once
// "Hidden Options": the name/value grid over a THiddenOptions working copy. A value is edited in
// place (a pick list of "True" and "False" for the Boolean rows, a one-line edit for the others),
// taken on Enter or when the editor loses the focus, and checked as it is taken. The texts of this
// window are English in every language.
#include <windows.h>

#include <functional>
#include <string>

#include "shell/HiddenOptions.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Frames.h"
#include "ui/win32/LinkLabel.h"
#include "ui/win32/ListView.h"

class TMainTrafnixForm;

// The name column is drawn in the tooltip colours, in bold where the row differs from its default.
class THiddenOptionsGrid : public TListView {
public:
  const THiddenOptions* Options = nullptr;
  std::function<void(int Row)> OnEditRequest;
  bool Notify(NMHDR& Header, LRESULT& Result) override;
  // The value cell of Row in the client coordinates of the grid's parent.
  RECT ValueCell(int Row) const;

private:
  TDerivedFont FBold{true, false};
};

class THiddenOptionsForm : public TDialogForm {
public:
  THiddenOptionsForm(HWND Owner, THiddenOptions& Options) : TDialogForm(Owner), FOptions(Options) {}
  THiddenOptionsGrid ListEditor;
  TModalControlFrame ModalControlFrame;
  TEdit ValueEdit;
  TComboBox PickList;

  // The editor of Row over its value cell, focused.
  void BeginEdit(int Row);
  // Takes the editor's text. A refused text is reported; KeepOpen then leaves the editor open for
  // another try, otherwise the row keeps its value and the editor closes. False when refused.
  bool EndEdit(bool KeepOpen);
  void CancelEdit();
  int EditingRow() const { return FEditRow; }
  // Checks and takes Text into the row; the message of a refusal goes to ShowError.
  bool ListEditorValidate(int Row, const std::string& Text);
  std::function<void(const std::string& Message)> ShowError;

protected:
  void FormCreate() override;
  void WndProc(TMessage& Message) override;

private:
  static LRESULT CALLBACK EditorProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id, DWORD_PTR Data);
  TControl& Editor();
  void ShowRowValue(int Row);
  THiddenOptions& FOptions;
  int FEditRow = -1;
};

// The settings window's "hidden options" command (Ctrl+O, or a double-click on its background).
void ShowHiddenOptions(TMainTrafnixForm& Main);
