/*
 * Runs two modal dialogs over a list of address ranges: a manager with one row per range and a
 * small editor for a single range. The list rows mirror Ranges by position, so a row index is also
 * an index into Ranges, and code that changes Ranges calls UpdateList afterwards to rebuild the
 * rows and button states. Adding and editing go through EditRange, which hands back new ends only
 * after the editor accepted them. ShowIPRangeManager copies IgnoreRanges in and writes it back
 * only on OK, so Cancel drops imports and deletions too.
 */
#include "shell/win32/ManageIPForm.h"

#include <algorithm>

#include "common/Language.h"
#include "common/FileBytes.h"
#include "common/Stream.h"
#include "common/win32/Wide.h"
#include "shell/IPRangeText.h"
#include "ui/win32/FileDialogs.h"
#include "ui/win32/MessageBox.h"

namespace {

TRangeMessage RangeMessage;

// An installed handler replaces the message box entirely; an empty std::function tests false, and
// then the real box appears.
void ShowRangeMessage(HWND Owner, const std::string& Text, TMsgDlgType Type) {
  if (RangeMessage) RangeMessage(Owner, Text, Type);
  else ShowMessageBox(Owner, Text, Type);
}

// The commands start at 1 because TrackPopupMenu returns 0 when the menu is dismissed without a
// choice.
enum : UINT { CmdAddIPv4 = 1, CmdAddIPv6, CmdEdit, CmdDel, CmdSelectAll };

// A pop-up menu at the mouse; the chosen command or 0.
UINT PopupAtCursor(HWND Owner, const std::vector<std::pair<UINT, std::string>>& Items,
                   const std::vector<bool>& Enabled) {
  HMENU Menu = CreatePopupMenu();
  // Enabled is read by the same index as Items, so it must have at least as many entries.
  for (size_t I = 0; I < Items.size(); ++I)
    AppendMenuW(Menu, MF_STRING | (Enabled[I] ? 0 : MF_GRAYED), Items[I].first, ToWide(Items[I].second).c_str());
  POINT At;
  GetCursorPos(&At);
  // TPM_RETURNCMD makes the call return the chosen identifier, which lets the callers switch on
  // the result directly.
  const UINT Cmd = static_cast<UINT>(TrackPopupMenu(Menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, At.x, At.y, 0, Owner, nullptr));
  DestroyMenu(Menu);
  return Cmd;
}

std::string AddIPText(const char* Version) { return Translate("IP Address") + Version; }

}  // namespace

void SetRangeMessageHandler(TRangeMessage Handler) { RangeMessage = std::move(Handler); }

// --- the editor of one range

void TManageIPEditForm::FormCreate() {
  const HWND H = Handle();
  SetClientSize(312, 150);
  SetCaption(Translate("Add/Edit"));
  RangeGroupBox.Create(H, Translate("IP Address Range"), 10, 8, 292, 92);
  LabelFrom.Create(H, Translate("IP Address From"), 22, 32, 130, 16);
  LabelTo.Create(H, Translate("IP Address To"), 164, 32, 130, 16);
  // Both edits exist from here on, because GetFromAddr and GetToAddr dereference them without a
  // check. The callers' own SetFromAddr and SetToAddr calls then replace them.
  SetFromAddr(TIPAddr());
  SetToAddr(TIPAddr());
  ModalCtrl.Create(H, 302 - ModalCtrl.FrameWidth(), 114);
  ModalCtrl.OKButton.SetDefault();
  ModalCtrl.OKButton.ModalResult = mrNone;  // set by the check
  ModalCtrl.OKButton.OnClick = [this] { ModalCtrlOKButtonClick(); };
  CenterOn(FOwner);
}

// The address family is fixed by the control's class, so showing a value means building a new
// edit, even when the family stays the same. Pointers or handles to the previous edit must not be
// kept across this call.
void TManageIPEditForm::PlaceEdit(std::unique_ptr<TIPEdit>& Edit, int X, const TIPAddr& Value) {
  TFX_ASSERT(Value.Ver == atIPv4 || Value.Ver == atIPv6);
  std::unique_ptr<TIPEdit> New;
  if (Value.Ver == atIPv4) New = std::make_unique<TIPv4Edit>();
  else New = std::make_unique<TIPv6Edit>();
  // 5 below the label; wide enough for four fields of three digits in the system's font
  New->Create(Handle(), X, 53, 130, 21);
  New->SetEditAddr(Value);
  // Inserting the new window directly behind the old one keeps its place in the z-order, which is
  // also the order the Tab key follows. The old edit must still exist at this point, so it is
  // released only by the move below.
  if (Edit) SetWindowPos(New->Handle(), Edit->Handle(), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Edit = std::move(New);
}

void TManageIPEditForm::SetFromAddr(const TIPAddr& Value) { PlaceEdit(FromEdit, 22, Value); }
void TManageIPEditForm::SetToAddr(const TIPAddr& Value) { PlaceEdit(ToEdit, 164, Value); }

void TManageIPEditForm::ModalCtrlOKButtonClick() {
  // Only recOk returns with a modal result. The other outcomes break out to the beep: an empty end
  // gets the focus, and a reversed range first shows its message.
  switch (CheckEditedRange(GetFromAddr(), GetToAddr())) {
    case recOk: ModalResult = mrOk; return;
    case recFromEmpty: FromEdit->SetFocus(); break;
    case recToEmpty: ToEdit->SetFocus(); break;
    case recReversed: ShowRangeMessage(Handle(), Translate("Incorrect IP address range entered"), mtError); break;
  }
  MessageBeep(MB_OK);
}

// --- the list

bool TRangeListView::Notify(NMHDR& Header, LRESULT& Result) {
  if (Header.code == LVN_ITEMCHANGED && OnSelectionChange) {
    const auto& Change = reinterpret_cast<NMLISTVIEW&>(Header);
    // LVN_ITEMCHANGED also reports changes of text or image, so only state changes are passed on.
    // The notification still reaches the base class afterwards.
    if (Change.uChanged & LVIF_STATE) OnSelectionChange();
  }
  if (Header.code == NM_DBLCLK && OnDblClick) {
    OnDblClick();
    Result = 0;
    return true;
  }
  return TListView::Notify(Header, Result);
}

std::vector<int> TRangeListView::SelectedIndexes() const {
  std::vector<int> Rows;
  for (int I = -1; (I = static_cast<int>(SendMessageW(Handle(), LVM_GETNEXTITEM, I, LVNI_SELECTED))) >= 0;)
    Rows.push_back(I);
  return Rows;
}

void TRangeListView::SelectAll() {
  LVITEMW Item{};
  Item.stateMask = LVIS_SELECTED;
  Item.state = LVIS_SELECTED;
  // An item index of -1 applies the state to every row, and the mask limits the change to the
  // selected bit.
  SendMessageW(Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&Item));
}

void TManageIPForm::FormCreate() {
  const HWND H = Handle();
  SetClientSize(435, 336);
  SetCaption(Translate("IP Address Range Manager"));
  LabelInfo.Create(H, Translate("Traffic between these IP address ranges is excluded from calculations"), 10, 10,
                   415, 16);
  ListView.Create(H, 10, 32, 320, 294);
  // Several rows may be selected, for Delete.
  SetWindowLongPtrW(ListView.Handle(), GWL_STYLE, GetWindowLongPtrW(ListView.Handle(), GWL_STYLE) & ~LVS_SINGLESEL);
  ListView.AddColumn(Translate("IP Address From"), 148);
  ListView.AddColumn(Translate("IP Address To"), 148);
  // The columns must have been added before their stored layout is loaded.
  LoadListViewColumns(ListView, "ManageIPForm", "ListView");
  ListView.OnSelectionChange = [this] { UpdateActions(); };
  // A double-click can also land on the empty area below the rows, so CanEdit has to confirm that
  // exactly one row is selected.
  ListView.OnDblClick = [this] {
    if (CanEdit()) ActionEditExecute();
  };
  ListView.OnContextPopup = [this](POINT) { ShowListMenu(); };
  ButtonAdd.Create(H, Translate("&Add..."), 340, 32, 85);
  ButtonAdd.OnClick = [this] { ButtonAddClick(); };
  ButtonDel.Create(H, Translate("&Delete"), 340, 64, 85);
  ButtonDel.OnClick = [this] { ActionDelExecute(); };
  // ButtonClear carries the import command, and nothing in its handler clears the list.
  ButtonClear.Create(H, Translate("&Import..."), 340, 96, 85);
  ButtonClear.OnClick = [this] { ActionImportExecute(); };
  ButtonExport.Create(H, Translate("&Export"), 340, 128, 85);
  ButtonExport.OnClick = [this] { ActionExportExecute(); };
  ModalControlFrame.Create(H, 425 - ModalControlFrame.FrameWidth(), 326 - ModalControlFrame.FrameHeight());
  ModalControlFrame.OKButton.SetDefault();
  CenterOn(FOwner);
  UpdateList();
}

// Both FormDestroy and the destructor come here, so the window check turns a call without a live
// list window into a no-op.
void TManageIPForm::SaveColumns() {
  if (ListView.Handle() && IsWindow(ListView.Handle())) SaveListViewColumns(ListView, "ManageIPForm", "ListView");
}

void TManageIPForm::UpdateList() {
  if (!ListView.Handle()) return;  // before the window: FormCreate fills it
  // Rebuilding the rows loses the selection. A caller that wants it back has to set it after
  // UpdateList, and the buttons are refreshed last to match the new state.
  ListView.Clear();
  for (const TIPAddrPair& R : Ranges) ListView.AddItem({R.FLo.ToString(), {R.FHi.ToString()}});
  UpdateActions();
}

bool TManageIPForm::CanEdit() const { return ListView.SelectedIndexes().size() == 1; }
bool TManageIPForm::CanDelete() const { return !ListView.SelectedIndexes().empty(); }

void TManageIPForm::UpdateActions() {
  ButtonDel.SetEnabled(CanDelete());
  ButtonExport.SetEnabled(CanExport());
}

void TManageIPForm::ShowListMenu() {
  switch (PopupAtCursor(Handle(),
                        {{CmdEdit, Translate("&Edit...")}, {CmdDel, Translate("&Delete")},
                         {CmdSelectAll, Translate("&Select All")}},
                        {CanEdit(), CanDelete(), true})) {
    case CmdEdit: ActionEditExecute(); break;
    case CmdDel: ActionDelExecute(); break;
    case CmdSelectAll: ActionSelectAllExecute(); break;
    default: break;
  }
}

void TManageIPForm::ButtonAddClick() {
  switch (PopupAtCursor(Handle(), {{CmdAddIPv4, AddIPText(" v4")}, {CmdAddIPv6, AddIPText(" v6")}}, {true, true})) {
    case CmdAddIPv4: ActionAddIPv4Execute(); break;
    case CmdAddIPv6: ActionAddIPv6Execute(); break;
    default: break;
  }
}

bool TManageIPForm::EditRange(TIPAddr& From, TIPAddr& To) {
  TManageIPEditForm Editor(Handle());
  // The window has to exist first: FormCreate puts in default edits, and the two setters below
  // then replace them with edits of the right family. On anything but OK, From and To keep their
  // values.
  Editor.Create();
  Editor.SetFromAddr(From);
  Editor.SetToAddr(To);
  if (Editor.ShowModal() != mrOk) return false;
  From = Editor.GetFromAddr();
  To = Editor.GetToAddr();
  return true;
}

void TManageIPForm::AddRange(const TIPAddr& Empty) {
  TIPAddr From = Empty, To = Empty;
  if (!EditRange(From, To)) return;
  Ranges.emplace_back(From, To);
  UpdateList();
}

void TManageIPForm::ActionAddIPv4Execute() { AddRange(TIPAddr()); }
// The zeroed TIn6_addr matters for its type: it makes an IPv6 address, and PlaceEdit picks the
// edit class from that family.
void TManageIPForm::ActionAddIPv6Execute() { AddRange(TIPAddr(TIn6_addr{})); }

void TManageIPForm::ActionEditExecute() {
  const std::vector<int> Selected = ListView.SelectedIndexes();
  if (Selected.size() != 1 || Selected[0] >= static_cast<int>(Ranges.size())) return;
  // R refers into Ranges while the editor is open, so nothing may add or remove ranges until
  // EditRange returns. The editor itself works on the copies below.
  TIPAddrPair& R = Ranges[static_cast<size_t>(Selected[0])];
  TIPAddr From = R.FLo, To = R.FHi;
  if (!EditRange(From, To)) return;
  R = TIPAddrPair(From, To);
  UpdateList();
  ListView.SetSelectedIndex(Selected[0]);
}

void TManageIPForm::ActionDelExecute() {
  const std::vector<int> Selected = ListView.SelectedIndexes();
  // Erasing from the highest index down keeps the remaining indexes valid. For rows 1 and 3 of
  // five, 3 goes first and then 1; the other way round, the old row 3 would have moved to 2 and
  // the old row 4 would be erased.
  for (auto I = Selected.rbegin(); I != Selected.rend(); ++I)
    if (*I < static_cast<int>(Ranges.size())) Ranges.erase(Ranges.begin() + *I);
  UpdateList();
}

void TManageIPForm::ActionSelectAllExecute() {
  ListView.SelectAll();
  UpdateActions();
}

void TManageIPForm::ActionImportExecute() {
  std::string Name;
  if (PromptForOpenFile(Handle(), Translate("Plain text") + "|*.txt", Name)) ImportFile(Name);
}

void TManageIPForm::ImportFile(const std::string& FileName) {
  const TIPRangeImport Result = ImportIPRangeText(DecodeRangeFile(ReadFileBytes(FileName)), Ranges);
  // The list is refreshed before either message, so it already shows the current Ranges behind the
  // box. A nonzero StopLine selects the error text instead of the report.
  UpdateList();
  if (Result.StopLine) ShowRangeMessage(Handle(), TranslateFormat("Line %u: %s", Result.StopLine, Result.StopError), mtError);
  else ShowRangeMessage(Handle(), ImportReport(Result), mtInformation);
}

void TManageIPForm::ActionExportExecute() {
  // The disabled button already blocks an empty list, but this method is public and can be called
  // without the button.
  if (!CanExport()) return;
  std::string Name;
  if (PromptForSaveFile(Handle(), Translate("Plain text") + "|*.txt", ".txt", Name)) ExportFile(Name);
}

void TManageIPForm::ExportFile(const std::string& FileName) {
  TFileStream File(FileName);
  File.Write(IPRangesToText(Ranges));
}

bool ShowIPRangeManager(HWND Owner) {
  TManageIPForm Form(Owner);
  Form.Create();
  Form.SetRanges(IgnoreRanges);
  if (Form.ShowModal() != mrOk) return false;
  Form.GetRanges(IgnoreRanges);
  return true;
}
