/*
 * Shows applications and their connections as a tree flattened into the rows of a list view.
 * RefreshIfVisible asks FReader for a snapshot, which comes back through ShowSnapshot and is
 * merged into Tree, sorted, rendered and given its old selection again. FRows holds the nodes
 * behind the visible rows, index for index, and points into Tree, so it must be emptied before
 * Tree changes. FCells remembers the texts last written so that unchanged cells are left alone.
 * Copying and saving read from Tree and not from the visible rows.
 */
#include "tools/win32/NetStatForm.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "common/FormatDateTime.h"
#include "common/Language.h"
#include "common/Stream.h"
#include "common/win32/Wide.h"
#include "engine/PacketCapture.h"
#include "engine/Settings.h"
#include "engine/UnitFormat.h"
#include "platform/win32/OSError.h"
#include "ui/HighDPI.h"
#include "ui/win32/Application.h"
#include "ui/win32/Clipboard.h"
#include "ui/win32/FileDialogs.h"
#include "ui/win32/MessageBox.h"

namespace {
// The commands start at 1 because TrackPopupMenu returns 0 when the menu is closed without a
// choice.
enum : UINT_PTR { CmdTerminate = 1, CmdCopyRow = 2 };
constexpr int Border = 4;
constexpr int ButtonWidth = 80, ButtonHeight = 25;
constexpr int GroupTop = 33, GroupHeight = 44;
// 33 + 44 + 4 puts the list 81 units below the top at 96 dpi.
constexpr int ListTop = GroupTop + GroupHeight + Border;
constexpr int HintHeight = 17;
// Column widths at 96 dpi, in column order.
constexpr int ColumnWidths[ncCount] = {178, 60, 124, 124, 96, 64, 64};

using TNodeKey = TNetStatForm::TNodeKey;

// Copies the values that identify a row instead of keeping pointers, so the key outlives a refresh
// that frees the node. A null node gives a key with Valid false, which matches nothing.
TNodeKey KeyOf(const TNetStatNode* Node) {
  TNodeKey K;
  if (!Node) return K;
  K.Valid = true;
  K.PID = Node->App->PID;
  K.IsApp = Node->IsApp();
  if (!K.IsApp) {
    K.Detail.Protocol = Node->Detail->Protocol;
    K.Detail.LocalAddr = Node->Detail->LocalAddr;
    K.Detail.RemoteAddr = Node->Detail->RemoteAddr;
    K.Detail.LocalPort = Node->Detail->LocalPort;
    K.Detail.RemotePort = Node->Detail->RemotePort;
  }
  return K;
}

// An application is recognised by its PID alone. A connection also needs the same protocol,
// addresses and ports, so anything else in its row may change without losing the selection.
bool Matches(const TNodeKey& K, const TNetStatNode& N) {
  if (!K.Valid || N.App->PID != K.PID || N.IsApp() != K.IsApp) return false;
  if (K.IsApp) return true;
  const TNetStatDetailItem& D = *N.Detail;
  return D.Protocol == K.Detail.Protocol && D.LocalAddr == K.Detail.LocalAddr && D.RemoteAddr == K.Detail.RemoteAddr &&
         D.LocalPort == K.Detail.LocalPort && D.RemotePort == K.Detail.RemotePort;
}

// The index has meaning only in the system's small image list, the one FormCreate gives to the
// list view. -1 means the shell gave no icon.
int SystemIconIndex(const std::wstring& Path) {
  SHFILEINFOW Info{};
  if (!SHGetFileInfoW(Path.c_str(), 0, &Info, sizeof Info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON)) return -1;
  return Info.iIcon;
}
}  // namespace

bool TNetStatListView::Notify(NMHDR& Header, LRESULT& Result) {
  switch (Header.code) {
    case LVN_COLUMNCLICK:
      if (OnColumnClick) OnColumnClick(reinterpret_cast<NMLISTVIEW&>(Header).iSubItem);
      Result = 0;
      return true;
    case NM_DBLCLK:
      // A double click below the last row arrives with item -1 and is ignored.
      if (OnToggle && reinterpret_cast<NMITEMACTIVATE&>(Header).iItem >= 0)
        OnToggle(reinterpret_cast<NMITEMACTIVATE&>(Header).iItem);
      Result = 0;
      return true;
    case LVN_KEYDOWN: {
      const WORD Key = reinterpret_cast<NMLVKEYDOWN&>(Header).wVKey;
      if ((Key == VK_LEFT || Key == VK_RIGHT || Key == VK_ADD || Key == VK_SUBTRACT) && OnToggle &&
          SelectedIndex() >= 0)
        OnToggle(SelectedIndex());
      Result = 0;
      return true;
    }
    default: return TListView::Notify(Header, Result);
  }
}

// Sets the text, image and indent of column 0 in one message. The indent counts in image widths,
// so 1 moves a connection one icon to the right of its application.
void TNetStatListView::SetRow(int Index, const std::string& Caption, int Image, int Indent) {
  // The structure wants a writable buffer, and this string must live until SendMessageW has
  // returned.
  std::wstring Text = ToWide(Caption);
  LVITEMW I{};
  I.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_INDENT;
  I.iItem = Index;
  I.pszText = Text.data();
  I.iImage = Image;
  I.iIndent = Indent;
  SendMessageW(Handle(), LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&I));
}

void TNetStatListView::SetSortGlyph(int Column, bool Ascending) {
  const HWND HeaderWnd = reinterpret_cast<HWND>(SendMessageW(Handle(), LVM_GETHEADER, 0, 0));
  if (!HeaderWnd) return;
  // Every column is visited so that the arrow of the former sort column goes away. The format is
  // read first and only its arrow bits change, which keeps the alignment.
  for (int C = 0, N = ColumnCount(); C < N; ++C) {
    HDITEMW H{};
    H.mask = HDI_FORMAT;
    SendMessageW(HeaderWnd, HDM_GETITEMW, C, reinterpret_cast<LPARAM>(&H));
    H.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (C == Column) H.fmt |= Ascending ? HDF_SORTUP : HDF_SORTDOWN;
    SendMessageW(HeaderWnd, HDM_SETITEMW, C, reinterpret_cast<LPARAM>(&H));
  }
}

// Members are built in the order of their declaration, so FTables must stay declared ahead of
// FReader, which is built from it.
TNetStatForm::TNetStatForm(std::shared_ptr<const INetStatTables> Tables, INetStatNames& Names)
    : Texts(Names, HostNameCache()),
      FTables(Tables),
      FReader(FTables, [this](const TNetStatSnapshot& S, bool OnlyEstablished) { ShowSnapshot(S, OnlyEstablished); }) {
  // No ticks until FormCreate has made the controls and set the handler.
  Timer.SetEnabled(false);
}

// Dropped before the members are destroyed, so that a tick cannot call into a form that is going
// away.
TNetStatForm::~TNetStatForm() { Timer.OnTimer = nullptr; }

void TNetStatForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // A button of its own on the task bar.
  Params.ExStyle |= WS_EX_APPWINDOW;
}

void TNetStatForm::FormCreate() {
  const HWND H = Handle();
  ToolButtonSave.Create(H, "", Border, Border, ButtonWidth, ButtonHeight);
  ToolButtonSave.OnClick = [this] { ActionSaveExecute(); };
  ToolButtonCopyAll.Create(H, "", Border + ButtonWidth + Border, Border, ButtonWidth, ButtonHeight);
  ToolButtonCopyAll.OnClick = [this] { ActionCopyAllExecute(); };
  GroupBoxPreferences.Create(H, "", Border, GroupTop, 705, GroupHeight);
  cbResolveAddresses.Create(H, "", Border + 10, GroupTop + 18, 300);
  cbResolveAddresses.OnClick = [this] { cbResolveAddressesClick(); };
  cbOnlyEstablished.Create(H, "", Border + 320, GroupTop + 18, 300);
  cbOnlyEstablished.OnClick = [this] { cbOnlyEstablishedClick(); };
  vstApps.Create(H, Border, ListTop, 705, 300);
  // The system's image list is shared with the shell: the list must never destroy it.
  SetWindowLongPtrW(vstApps.Handle(), GWL_STYLE, GetWindowLongPtrW(vstApps.Handle(), GWL_STYLE) | LVS_SHAREIMAGELISTS);
  for (int C = 0; C < ncCount; ++C) vstApps.AddColumn("", ColumnWidths[C]);
  SHFILEINFOW Info{};
  const auto SystemImages = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoW(L"", 0, &Info, sizeof Info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  if (SystemImages) vstApps.SetSmallImages(SystemImages);
  vstApps.OnColumnClick = [this](int Column) {
    // The same column again reverses the order and another column starts ascending: two clicks on
    // column 2 give ascending, then descending.
    SortBy(Column, Column == FSortColumn ? !FSortAscending : true);
  };
  vstApps.OnToggle = [this](int Row) { ToggleExpanded(Row); };
  vstApps.OnContextPopup = [this](POINT At) { ShowPopupMenu(At); };
  lblCaptureHint.Create(H, "", Border, 0, 705, HintHeight);
  FBoldFont.ApplyTo(lblCaptureHint);
  lblCaptureHint.SetVisible(false);

  TranslateUI();
  vstApps.SetGridLines(EnableGridLines);
  LoadOptions();
  // Comes before Layout, which reserves room for the hint according to FHintShown.
  ShowCaptureHint();
  SetClientSize(713, 401);
  CenterOn(nullptr);
  Layout();
  UpdateButtons();
  Timer.OnTimer = [this] { TimerTimer(); };
  Timer.SetInterval(1000);
  // Started last, when the controls, options and handlers are in place.
  Timer.SetEnabled(true);
}

void TNetStatForm::TranslateUI() {
  SetCaption(Translate("Netstat"));
  ToolButtonSave.SetText(Translate("&Save"));
  ToolButtonCopyAll.SetText(Translate("&Copy All"));
  GroupBoxPreferences.SetText(Translate("Display Preferences"));
  cbResolveAddresses.SetText(Translate("Resolve Addresses to Host Names"));
  cbOnlyEstablished.SetText(Translate("Only Established Connections"));
  const auto& Captions = NetStatColumnCaptions();
  // The captions must stay in column order, with at least ncCount of them.
  for (int C = 0; C < ncCount; ++C) vstApps.SetColumnCaption(C, Translate(Captions[C]));
  Texts.SystemText = Translate("System");
  lblCaptureHint.SetText(
      Translate("To enable application usage tracking you need to turn the Ignore LAN traffic option on."));
}

void TNetStatForm::LoadOptions() {
  cbResolveAddresses.SetChecked(NetStatResolveHost);
  cbOnlyEstablished.SetChecked(NetStatOnlyEstablished);
  // Texts keeps its own copy of this option, so it is set here as well as in
  // cbResolveAddressesClick.
  Texts.ResolveHostNames = NetStatResolveHost;
}

void TNetStatForm::SaveOptions() {
  NetStatResolveHost = cbResolveAddresses.Checked();
  NetStatOnlyEstablished = cbOnlyEstablished.Checked();
}

void TNetStatForm::ShowCaptureHint() {
  // Without the capture every rate stays 0; the capture needs the LAN traffic left out.
  FHintShown = !IgnoreLAN && !(PacketCapture && PacketCapture->IsRunning());
  lblCaptureHint.SetVisible(FHintShown);
}

// The list gets the height between the preferences and the bottom edge or hint. At 96 dpi and a
// client height of 401, Bottom is 397 and the list is 397 - 81 = 316 high; with the hint, Bottom
// becomes 376 and the list 295.
void TNetStatForm::Layout() {
  if (!vstApps.Handle()) return;
  RECT R;
  GetClientRect(Handle(), &R);
  const int B = ScaleByDPI(Border), Top = ScaleByDPI(ListTop), HintH = ScaleByDPI(HintHeight);
  const int Width = std::max<int>(0, R.right - 2 * B);
  int Bottom = R.bottom - B;
  if (FHintShown) {
    MoveWindow(lblCaptureHint.Handle(), B, Bottom - HintH, Width, HintH, TRUE);
    Bottom -= HintH + B;
  }
  MoveWindow(GroupBoxPreferences.Handle(), B, ScaleByDPI(GroupTop), Width, ScaleByDPI(GroupHeight), TRUE);
  // The frame leaves its inside to the window: a wider frame must not keep its old edge there.
  const RECT Frame{0, ScaleByDPI(GroupTop), R.right, ScaleByDPI(GroupTop + GroupHeight)};
  InvalidateRect(Handle(), &Frame, TRUE);
  MoveWindow(vstApps.Handle(), B, Top, Width, std::max<int>(0, Bottom - Top), TRUE);
  // Column 0 takes the spare width.
  int Others = 0;
  for (int C = 1; C < ncCount; ++C) Others += vstApps.ColumnWidth(C);
  // Room for a vertical scroll bar is always kept, so its appearance does not force a horizontal
  // one. With a width of 705, a bar of 17 and the initial columns adding up to 532, column 0 gets
  // 705 - 17 - 4 - 532 = 152.
  const int Spare = Width - GetSystemMetrics(SM_CXVSCROLL) - 4 - Others;
  // In a narrow window column 0 stops at half its initial width, 89 at 96 dpi, and the list
  // scrolls sideways.
  vstApps.SetColumnWidth(0, std::max(Spare, ScaleByDPI(ColumnWidths[0] / 2)));
}

void TNetStatForm::WndProc(TMessage& M) {
  TForm::WndProc(M);
  if (M.Msg == WM_SIZE) Layout();
  // The low word holds the activation state; the high word tells whether the window is minimised
  // and must be masked off.
  if (M.Msg == WM_ACTIVATE && LOWORD(M.WParam) != WA_INACTIVE) FormActivate();
}

void TNetStatForm::FormActivate() {
  RefreshIfVisible();
  // The applications in name order until the user picks a column of his own.
  if (FSortColumn < 0) {
    Tree.Sort(ncApplication, true, &TNetStatTexts::CompareNodes, &Texts);
    Render();
  }
}

void TNetStatForm::FormClose(TCloseAction& Action) {
  Timer.SetEnabled(false);
  SaveOptions();
  Action = caFree;
}

void TNetStatForm::cbResolveAddressesClick() {
  // Takes effect for the texts at once; the rows follow when the requested snapshot is rendered.
  Texts.ResolveHostNames = cbResolveAddresses.Checked();
  RefreshIfVisible();
}

void TNetStatForm::RefreshIfVisible() {
  // A hidden window or a system without tables causes no reading. The result arrives through
  // ShowSnapshot.
  if (Visible() && FTables->Available()) FReader.Request(cbOnlyEstablished.Checked());
}

// The filter comes with the snapshot as it was when requested, so rows and filter agree even if
// the box was clicked meanwhile. The selection is saved by value first, because the nodes behind
// it may not survive Apply.
void TNetStatForm::ShowSnapshot(const TNetStatSnapshot& Snapshot, bool OnlyEstablished) {
  const TNodeKey Selected = KeyOf(SelectedNode());
  FRows.clear();  // the refresh may free the nodes they point to
  Tree.Apply(Snapshot, OnlyEstablished, TcpConnections.get(), UdpConnections.get());
  // The refreshed values may have changed the order, so a picked column is sorted again each time.
  if (FSortColumn >= 0) Tree.Sort(FSortColumn, FSortAscending, &TNetStatTexts::CompareNodes, &Texts);
  Render();
  Reselect(Selected);
}

void TNetStatForm::Reselect(const TNodeKey& Key) {
  for (const TNetStatNode& N : FRows)
    if (Matches(Key, N)) {
      SelectNode(N);
      return;
    }
  // The selected row is gone. Item -1 addresses all rows, and the zero state under this mask
  // clears selection and focus, so that another node that moved to the old index does not appear
  // selected.
  LVITEMW None{};
  None.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(vstApps.Handle(), LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&None));
  UpdateButtons();
}

void TNetStatForm::SortBy(int Column, bool Ascending) {
  // Render replaces FRows, so the selection is carried over as a key and not as a pointer or row
  // number.
  const TNodeKey Selected = KeyOf(SelectedNode());
  FSortColumn = Column;
  FSortAscending = Ascending;
  Tree.Sort(Column, Ascending, &TNetStatTexts::CompareNodes, &Texts);
  vstApps.SetSortGlyph(Column, Ascending);
  Render();
  Reselect(Selected);
}

// Makes the list view match Tree's current nodes: surplus rows are cut from the end, missing ones
// are appended and the rest are rewritten in place. Keeping rows instead of clearing the list
// avoids flicker and leaves the scroll position alone. The unit settings are read anew, so a
// change of them shows at the next call.
void TNetStatForm::Render() {
  Texts.Format = CurrentUnitFormat();
  Texts.Unit = Unit;
  FRows = Tree.Nodes(false);
  const HWND List = vstApps.Handle();
  SendMessageW(List, WM_SETREDRAW, FALSE, 0);
  const int Count = static_cast<int>(FRows.size());
  while (vstApps.ItemCount() > Count) SendMessageW(List, LVM_DELETEITEM, vstApps.ItemCount() - 1, 0);
  // Rows go and come at the end only, so the remembered texts of the remaining rows still belong
  // to the same index.
  FCells.resize(FRows.size());
  for (int I = 0; I < Count; ++I) {
    const TNetStatNode& N = FRows[I];
    std::vector<std::string> Cells;
    for (int C = 0; C < ncCount; ++C) Cells.push_back(Texts.GetCellText(C, N));
    if (I >= vstApps.ItemCount()) {
      vstApps.AddItem(TListItemModel{Cells[0], {}});
      // The new list row has only its first text, so nothing may count as already written.
      FCells[I].clear();
    }
    // Written each time, because another node may have taken this row and its image and indent are
    // not remembered in FCells.
    vstApps.SetRow(I, Cells[0], ImageIndex(N), N.IsApp() ? 0 : 1);
    // An empty FCells entry differs in size, so columns 1 to 6 are all written for a new row;
    // otherwise only changed texts are.
    for (int C = 1; C < ncCount; ++C)
      if (FCells[I].size() != Cells.size() || FCells[I][C] != Cells[C]) vstApps.SetItemText(I, C, Cells[C]);
    FCells[I] = std::move(Cells);
  }
  SendMessageW(List, WM_SETREDRAW, TRUE, 0);
  // Turning redraw on again does not repaint by itself.
  InvalidateRect(List, nullptr, FALSE);
  UpdateButtons();
}

// The result points into FRows and goes stale as soon as Render or ShowSnapshot replaces the rows.
// Null means that no valid row is selected.
const TNetStatNode* TNetStatForm::SelectedNode() const {
  const int I = vstApps.Handle() ? vstApps.SelectedIndex() : -1;
  return I >= 0 && I < static_cast<int>(FRows.size()) ? &FRows[I] : nullptr;
}

void TNetStatForm::SelectNode(const TNetStatNode& Node) {
  for (size_t I = 0; I < FRows.size(); ++I)
    if (FRows[I] == Node) {
      vstApps.SetSelectedIndex(static_cast<int>(I));
      // FALSE asks for the whole row to be visible, not just a part of it.
      SendMessageW(vstApps.Handle(), LVM_ENSUREVISIBLE, I, FALSE);
    }
  UpdateButtons();
}

// A toggle on a connection row acts on the application that owns it. Collapsing hides that row, so
// the selection moves to the application, whose item stays valid because Render does not change
// the tree.
void TNetStatForm::ToggleExpanded(int Row) {
  if (Row < 0 || Row >= static_cast<int>(FRows.size())) return;
  TNetStatItem* App = FRows[Row].App;
  App->Expanded = !App->Expanded;
  Render();
  SelectNode(TNetStatNode{App, nullptr});
}

void TNetStatForm::UpdateButtons() {
  ToolButtonSave.SetEnabled(AvailableNonEmpty());
  ToolButtonCopyAll.SetEnabled(AvailableNonEmpty());
}

// Looks up each path once and remembers the result, including the fallback to the temporary
// folder's icon. A file that turns up later therefore keeps the fallback while the window is open.
int TNetStatForm::GetIconIndex(const std::string& Path) {
  // -2 means not looked up yet, while -1 is a finished lookup without an icon and is not repeated.
  if (FTempFolderIcon == -2) {
    wchar_t Temp[MAX_PATH + 1] = {};
    FTempFolderIcon = GetTempPathW(MAX_PATH, Temp) ? SystemIconIndex(Temp) : -1;
  }
  if (Path.empty()) return FTempFolderIcon;
  if (const auto It = FIcons.find(Path); It != FIcons.end()) return It->second;
  const std::wstring Wide = ToWide(Path);
  int Index = -1;
  if (GetFileAttributesW(Wide.c_str()) != INVALID_FILE_ATTRIBUTES) Index = SystemIconIndex(Wide);
  if (Index < 0) Index = FTempFolderIcon;
  FIcons[Path] = Index;
  return Index;
}

int TNetStatForm::ImageIndex(const TNetStatNode& Node) {
  if (!Node.IsApp()) return I_IMAGENONE;
  // System processes are given the empty path and so the fallback icon, whatever their module path
  // says.
  return GetIconIndex(IsSystemProcess(Node.App->PID) ? std::string() : Node.App->ModulePath);
}

void TNetStatForm::ActionCopyAllExecute() {
  if (AvailableNonEmpty()) SetClipboardText(Handle(), Texts.NodesToText(Tree.Nodes(true)));
}

void TNetStatForm::ActionCopyRowExecute() {
  if (const TNetStatNode* N = SelectedNode()) SetClipboardText(Handle(), Texts.NodesToText({*N}));
}

void TNetStatForm::ActionSaveExecute() {
  if (!AvailableNonEmpty()) return;
  // The chosen index counts from 1, so CSV is 3. The order of these pairs must match the numbers
  // CreateNetStatWriter expects.
  const std::string Filter =
      "HTML (*.htm)|*.htm|" + Translate("Plain text") + " (*.txt)|*.txt|CSV (*.csv)|*.csv";
  TFileDialogOptions O;
  O.Save = true;
  O.Filter = Filter;
  O.DefaultExt = ".htm";
  std::string FileName;
  if (!PromptForFile(Handle(), O, FileName)) return;
  SaveToFile(FileName, O.FilterIndex);
}

void TNetStatForm::SaveToFile(const std::string& FileName, int FilterIndex) {
  TFX_ASSERT(FilterIndex >= 1 && FilterIndex <= 3);
  TLocalTime T = Clock().LocalNow();
  const auto F = Locale().Formats();
  const std::string When = FormatDateTimePicture(F->ShortDateFormat, T, *F) + " " +
                           FormatDateTimePicture(F->LongTimeFormat, T, *F);
  const std::string Title = TranslateFormat("%s %s at %s", "Trafnix", Translate("Netstat"), When);
  std::vector<std::string> Captions;
  for (const std::string& C : NetStatColumnCaptions()) Captions.push_back(Translate(C));
  // Declared before the writer, so that the writer is destroyed first, while its stream still
  // exists.
  TFileStream Stream(FileName);
  std::unique_ptr<IReportWriter> Writer = CreateNetStatWriter(FilterIndex, Stream);
  Texts.WriteReport(*Writer, Title, Captions, Tree.Nodes(true));
}

// Ends a process only if it still runs the expected image. The open handle keeps the identifier
// from being reused, so the process checked is the one terminated. Each refusal or system error is
// thrown, and nothing has been terminated then.
void TerminateApplication(uint32_t PID, const std::string& ImagePath) {
  if (PID == GetCurrentProcessId()) throw Exception(Translate("Trafnix cannot terminate itself."));
  // The second right is needed for reading the image name below.
  const HANDLE Process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, PID);
  if (!Process) RaiseLastOSError();
  // Closes the handle on every way out, the exceptions included.
  struct TClose {
    HANDLE H;
    ~TClose() { CloseHandle(H); }
  } Close{Process};
  // The identifier was read up to a second ago and may belong to another program by now.
  wchar_t Image[MAX_PATH * 4];
  DWORD Size = static_cast<DWORD>(std::size(Image));
  // An unknown path or a failed query counts as a different program. Case is ignored, as Windows
  // paths may differ in it.
  const bool Same = !ImagePath.empty() && QueryFullProcessImageNameW(Process, 0, Image, &Size) &&
                    _wcsicmp(Image, ToWide(ImagePath).c_str()) == 0;
  if (!Same) throw Exception(TranslateFormat("Process %u is not %s any more; nothing was terminated.", PID, ImagePath));
  if (!TerminateProcess(Process, 0)) RaiseLastOSError();
}

void TNetStatForm::ActionTerminateApplicationExecute() {
  const TNetStatNode* N = SelectedNode();
  if (!CanTerminateApplication(N)) return;
  const uint32_t PID = N->App->PID;
  const std::string Question =
      TranslateFormat("Terminate %s? Unsaved work in it is lost.", Texts.GetCellText(ncApplication, *N));
  const bool Yes = OnConfirm ? OnConfirm(Question)
                             : ShowMessageBox(Handle(), Question, mtConfirmation, MB_YESNO) == IDYES;
  if (!Yes) return;
  TerminateApplication(PID, N->App->ModulePath);
  // Asks for a new snapshot at once instead of leaving the ended application in the list until a
  // later refresh.
  RefreshIfVisible();
}

void TNetStatForm::ShowPopupMenu(POINT At) {
  HMENU Menu = CreatePopupMenu();
  if (!Menu) return;
  AppendMenuW(Menu, MF_STRING | (ActionTerminateApplicationUpdate() ? 0 : MF_GRAYED), CmdTerminate,
              ToWide(Translate("&Terminate Application")).c_str());
  AppendMenuW(Menu, MF_STRING | (AvailableRowSelected() ? 0 : MF_GRAYED), CmdCopyRow,
              ToWide(Translate("&Copy Row")).c_str());
  // With these flags the choice is returned and no WM_COMMAND is sent, so the commands are run by
  // the comparisons below.
  const UINT_PTR Cmd = TrackPopupMenu(Menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, At.x, At.y, 0, Handle(), nullptr);
  // Freed before the command runs, since that may open a message box or throw.
  DestroyMenu(Menu);
  if (Cmd == CmdTerminate) ActionTerminateApplicationExecute();
  if (Cmd == CmdCopyRow) ActionCopyRowExecute();
}

// Keeps to one window of this kind. It frees itself on closing, so callers must not hold on to the
// pointer.
TNetStatForm* ShowNetStatForm() {
  if (TNetStatForm* Open = Screen().FindForm<TNetStatForm>()) {
    Open->BringToFrontAndFlash();
    return Open;
  }
  return ShowSelfFreeingForm<TNetStatForm>();
}
