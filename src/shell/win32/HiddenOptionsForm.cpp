/*
 * Shows a modal grid of option names and values that are edited in place, and links it to the
 * command that runs it. BeginEdit lays a text box or a True/False list over a value cell, EndEdit
 * passes the text through ListEditorValidate into FOptions, and CancelEdit drops it. FEditRow ties
 * them together: it is the row under edit, or -1 with no editor open. Keys and focus changes in
 * the editors arrive through EditorProc. ShowHiddenOptions gives RunHiddenOptions a host that
 * answers its requests through the main window.
 */
#include "shell/win32/HiddenOptionsForm.h"

#include <commctrl.h>

#include "common/Exceptions.h"
#include "common/win32/Wide.h"
#include "engine/ConfigStore.h"
#include "engine/win32/ShellRoutines.h"
#include "shell/HiddenOptionsCommand.h"
#include "shell/win32/MainForm.h"
#include "ui/win32/MessageBox.h"

namespace {

// Posted when an editor lost the focus: the value is taken once the focus has settled.
constexpr UINT WM_EDITORLEFT = WM_APP + 41;

}  // namespace

bool THiddenOptionsGrid::Notify(NMHDR& Header, LRESULT& Result) {
  if (Header.code == NM_DBLCLK) {
    const auto& Click = reinterpret_cast<NMITEMACTIVATE&>(Header);
    // A double click beside the rows reports item -1 and opens nothing.
    if (Click.iItem >= 0 && OnEditRequest) OnEditRequest(Click.iItem);
    Result = 0;
    return true;
  }
  if (Header.code == LVN_KEYDOWN && reinterpret_cast<NMLVKEYDOWN&>(Header).wVKey == VK_F2) {
    if (SelectedIndex() >= 0 && OnEditRequest) OnEditRequest(SelectedIndex());
    Result = 0;
    return true;
  }
  if (Header.code != NM_CUSTOMDRAW || !Options) return TListView::Notify(Header, Result);
  auto& Draw = reinterpret_cast<NMLVCUSTOMDRAW&>(Header);
  switch (Draw.nmcd.dwDrawStage) {
    // Custom drawing comes in stages, and the next finer one must be asked for: first the rows,
    // then the cells, where the colours are set.
    case CDDS_PREPAINT: Result = CDRF_NOTIFYITEMDRAW; return true;
    case CDDS_ITEMPREPAINT: Result = CDRF_NOTIFYSUBITEMDRAW; return true;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const int Row = static_cast<int>(Draw.nmcd.dwItemSpec);
      const bool Name = Draw.iSubItem == 0 && Row >= 0 && Row < THiddenOptions::RowCount;
      // The font and colours carry over to the next cell, so the value column sets its own again.
      Draw.clrText = GetSysColor(Name ? COLOR_INFOTEXT : COLOR_WINDOWTEXT);
      Draw.clrTextBk = GetSysColor(Name ? COLOR_INFOBK : COLOR_WINDOW);
      // A name is bold while its option differs from the default. CDRF_NEWFONT tells the list view
      // that the font in the device context was swapped.
      SelectObject(Draw.nmcd.hdc, Name && !Options->IsDefault(Row) ? FBold.Handle() : ControlFont());
      Result = CDRF_NEWFONT;
      return true;
    }
    default: return false;
  }
}

// LVM_GETSUBITEMRECT takes its input in the rectangle it fills: top is the column, 1 for the
// value, and left the kind of bounds. The result is in the grid's coordinates and is mapped to the
// parent's, where the editors live.
RECT THiddenOptionsGrid::ValueCell(int Row) const {
  RECT R{};
  R.top = 1;
  R.left = LVIR_BOUNDS;
  SendMessageW(Handle(), LVM_GETSUBITEMRECT, Row, reinterpret_cast<LPARAM>(&R));
  MapWindowPoints(Handle(), GetParent(Handle()), reinterpret_cast<POINT*>(&R), 2);
  return R;
}

void THiddenOptionsForm::FormCreate() {
  const HWND H = Handle();
  SetClientSize(490, 410);
  SetCaption("Hidden Options");
  ListEditor.Create(H, 10, 10, 470, 355);
  // The editors lie over the grid; the grid must not paint over them.
  SetWindowLongPtrW(ListEditor.Handle(), GWL_STYLE, GetWindowLongPtrW(ListEditor.Handle(), GWL_STYLE) | WS_CLIPSIBLINGS);
  ListEditor.SetGridLines(true);
  ListEditor.AddColumn("Parameter", 230);
  ListEditor.AddColumn("Value", 230);
  ListEditor.Options = &FOptions;
  ListEditor.OnEditRequest = [this](int Row) { BeginEdit(Row); };
  for (int Row = 0; Row < THiddenOptions::RowCount; ++Row)
    ListEditor.AddItem({THiddenOptions::Name(Row), {FOptions.ValueText(Row)}});
  // The values take the rest of the width, so no sideways scrolling is needed.
  ListEditor.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);

  // Position and size are provisional; BeginEdit fits the editor to its cell.
  ValueEdit.Create(H, "", 0, 0, 10);
  PickList.Create(H, 0, 0, 10, 80);
  PickList.SetItems({"True", "False"});
  PickList.OnChange = [this] { EndEdit(true); };
  for (TControl* E : {static_cast<TControl*>(&ValueEdit), static_cast<TControl*>(&PickList)}) {
    E->SetVisible(false);
    // Both editors share one procedure, which gets the form back from the last argument.
    SetWindowSubclass(E->Handle(), EditorProc, 1, reinterpret_cast<DWORD_PTR>(this));
  }

  ModalControlFrame.Create(H, 480 - ModalControlFrame.FrameWidth(), 375);
  ModalControlFrame.TranslateUI();
  ModalControlFrame.OKButton.SetDefault();
  ModalControlFrame.OKButton.ModalResult = mrNone;  // only once an open editor's value is taken
  ModalControlFrame.OKButton.OnClick = [this] {
    // With no editor open OK closes at once; otherwise a refused value leaves ModalResult alone
    // and the dialog stays.
    if (FEditRow < 0 || EndEdit(true)) ModalResult = mrOk;
  };
  if (!ShowError) ShowError = [this](const std::string& M) { ShowMessageBox(Handle(), M, mtError); };
  CenterOn(FOwner);
}

// Needs a valid FEditRow, so callers fetch the editor before they set that field to -1.
TControl& THiddenOptionsForm::Editor() {
  if (THiddenOptions::Kind(FEditRow) == hkBool) return PickList;
  return ValueEdit;
}

void THiddenOptionsForm::BeginEdit(int Row) {
  // A refused value keeps its editor open, and the new row is not opened.
  if (FEditRow >= 0 && !EndEdit(true)) return;
  if (Row < 0 || Row >= THiddenOptions::RowCount) return;
  FEditRow = Row;
  ListEditor.SetSelectedIndex(Row);
  // Scrolled into view before the cell is measured, or the editor could land outside the grid.
  SendMessageW(ListEditor.Handle(), LVM_ENSUREVISIBLE, Row, FALSE);
  const RECT Cell = ListEditor.ValueCell(Row);
  const int W = Cell.right - Cell.left, H = Cell.bottom - Cell.top;
  TControl& E = Editor();
  if (&E == &PickList) {
    PickList.SetItemIndex(FOptions.ValueText(Row) == "True" ? 0 : 1);
    // A combo box's height includes its drop-down list, hence the extra 120 pixels.
    SetWindowPos(E.Handle(), HWND_TOP, Cell.left, Cell.top - 2, W, H + 120, SWP_SHOWWINDOW);
  } else {
    E.SetText(FOptions.ValueText(Row));
    SetWindowPos(E.Handle(), HWND_TOP, Cell.left, Cell.top, W, H + 1, SWP_SHOWWINDOW);
    // Selects the whole text, so typing replaces it.
    SendMessageW(E.Handle(), EM_SETSEL, 0, -1);
  }
  E.SetFocus();
}

bool THiddenOptionsForm::ListEditorValidate(int Row, const std::string& Text) {
  try {
    FOptions.SetValueText(Row, Text);
  } catch (const EConvertError& E) {
    ShowError(E.Message());
    return false;
  }
  // Shows the value as FOptions now gives it back, which need not be the text as typed.
  ShowRowValue(Row);
  return true;
}

// Returns whether the value was taken; with no editor open that is true. On a refused value
// KeepOpen decides: true returns to the editor with its text, false closes it and the option keeps
// its old value.
bool THiddenOptionsForm::EndEdit(bool KeepOpen) {
  if (FEditRow < 0) return true;
  const int Row = FEditRow;
  TControl& E = Editor();
  const std::string Text = &E == &PickList ? PickList.Item(PickList.ItemIndex()) : E.Text();
  // The message box takes the focus: the editor must not report that as leaving.
  FEditRow = -1;
  const bool Taken = ListEditorValidate(Row, Text);
  if (!Taken && KeepOpen) {
    FEditRow = Row;
    E.SetFocus();
    return false;
  }
  E.SetVisible(false);
  // The grid gets the focus only if it was left nowhere or in the hidden editor; a control the
  // user clicked keeps it.
  if (GetFocus() == nullptr || GetFocus() == E.Handle()) ListEditor.SetFocus();
  return Taken;
}

void THiddenOptionsForm::CancelEdit() {
  if (FEditRow < 0) return;
  TControl& E = Editor();
  // Cleared before hiding: the lost focus posts WM_EDITORLEFT, which is ignored once no row is
  // under edit.
  FEditRow = -1;
  E.SetVisible(false);
  ListEditor.SetFocus();
}

void THiddenOptionsForm::ShowRowValue(int Row) {
  ListEditor.SetItemText(Row, 1, FOptions.ValueText(Row));
  InvalidateRect(ListEditor.Handle(), nullptr, FALSE);  // the name's weight may have changed
}

void THiddenOptionsForm::WndProc(TMessage& Message) {
  TDialogForm::WndProc(Message);
  if (Message.Msg != WM_EDITORLEFT || FEditRow < 0) return;
  const HWND Focus = GetFocus();
  // The focus may be back in the editor or in a child window of it by now; then the edit goes on.
  if (Focus == Editor().Handle() || IsChild(Editor().Handle(), Focus)) return;
  // The user has already moved on, so a refused value is reported but does not pull the focus
  // back.
  EndEdit(false);
}

LRESULT CALLBACK THiddenOptionsForm::EditorProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id,
                                                DWORD_PTR Data) {
  auto* Form = reinterpret_cast<THiddenOptionsForm*>(Data);
  switch (Msg) {
    case WM_GETDLGCODE:
      // Enter and Escape belong to the editor, not to the dialog's buttons.
      return DefSubclassProc(Wnd, Msg, WParam, LParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (WParam == VK_RETURN) {
        Form->EndEdit(true);
        return 0;
      }
      if (WParam == VK_ESCAPE) {
        Form->CancelEdit();
        return 0;
      }
      break;
    case WM_CHAR:
      if (WParam == VK_RETURN || WParam == VK_ESCAPE) return 0;  // no beep
      break;
    case WM_KILLFOCUS: PostMessageW(Form->Handle(), WM_EDITORLEFT, 0, 0); break;
    // A subclass has to be taken off before its window is gone; the message still travels on
    // below.
    case WM_NCDESTROY: RemoveWindowSubclass(Wnd, EditorProc, Id); break;
    default: break;
  }
  return DefSubclassProc(Wnd, Msg, WParam, LParam);
}

namespace {

class TMainHiddenOptionsHost : public IHiddenOptionsHost {
public:
  explicit TMainHiddenOptionsHost(TMainTrafnixForm& Main) : FMain(Main) {}
  bool IsSettingsWindowVisible() override { return FMain.Visible(); }
  bool EditOptions(THiddenOptions& Options) override {
    THiddenOptionsForm Form(FMain.Handle(), Options);
    Form.Create();
    // Cancelling or closing the dialog gives something other than mrOk and counts as no edit.
    return Form.ShowModal() == mrOk;
  }
  void ApplyDisplayOptions() override {
    FMain.ApplyDisplayOptions();
    FMain.UpdateGraphConstraints();
  }
  // The :: picks the global function; without it the method would call itself without end.
  bool IsUserAdmin() override { return ::IsUserAdmin(); }
  bool ConfirmWarning(const std::string& Text) override {
    return MessageBoxW(FMain.Handle(), ToWide(Text).c_str(), L"Trafnix", MB_ICONWARNING | MB_OKCANCEL) == IDOK;
  }
  void ShowError(const std::string& Text) override { FMain.ShowErrorMessage(Text); }
  void OpenFolder(const std::string& Folder) override { LaunchFile(Folder, ""); }
  void ShutdownAndExit() override { FMain.ShutdownAndExit(); }

private:
  TMainTrafnixForm& FMain;
};

}  // namespace

void ShowHiddenOptions(TMainTrafnixForm& Main) {
  // Host lives on the stack and refers to Main, so it must not be kept beyond this call.
  TMainHiddenOptionsHost Host(Main);
  RunHiddenOptions(Host, ConfigIniPath());
}
