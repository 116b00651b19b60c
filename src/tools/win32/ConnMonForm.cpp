#include "tools/win32/ConnMonForm.h"

#include <algorithm>
#include <exception>

#include "common/CallQueue.h"
#include "common/Language.h"
#include "common/win32/Wide.h"
#include "engine/DiskDB.h"
#include "engine/UnitFormat.h"
#include "tools/ConnMonHosts.h"
#include "tools/ConnMonThread.h"
#include "tools/ConnMonView.h"
#include "ui/HighDPI.h"
#include "ui/win32/Application.h"
#include "ui/win32/InputQuery.h"
#include "ui/win32/MessageBox.h"

namespace {
constexpr int Border = 8;
constexpr int ButtonWidth = 75, ButtonHeight = 25;
constexpr int ListHeight = 200;

// Image 0 marks each host row, image 1 is the Ping Now button's.
HIMAGELIST CreateImages() {
  const int W = GetSystemMetrics(SM_CXSMICON), H = GetSystemMetrics(SM_CYSMICON);
  HIMAGELIST List = ImageList_Create(W, H, ILC_COLOR32 | ILC_MASK, 2, 0);
  if (!List) return nullptr;
  // The order of the identifiers fixes the image numbers, application 0 and information 1.
  // LR_SHARED icons belong to the system and are not destroyed here.
  for (LPCWSTR Id : {IDI_APPLICATION, IDI_INFORMATION}) {
    HICON Icon = static_cast<HICON>(LoadImageW(nullptr, Id, IMAGE_ICON, W, H, LR_SHARED));
    ImageList_ReplaceIcon(List, -1, Icon);
  }
  return List;
}

// A Windows edit wants CR LF between lines.
std::string JoinLines(const std::vector<std::string>& Lines) {
  std::string Text;
  for (const std::string& L : Lines) {
    // A break goes in only once there is text before it: "a" and "b" give "a\r\nb", and no lines
    // give an empty text.
    if (!Text.empty()) Text += "\r\n";
    Text += L;
  }
  return Text;
}
}  // namespace

// Colouring takes two steps: the answer at CDDS_PREPAINT asks the control for a notification per
// row, and only then does CDDS_ITEMPREPAINT arrive, where the text colour can be set.
// LVN_ITEMCHANGED also comes for changes other than selection, so OnSelectionChange must stand
// being called often.
bool TConnMonListView::Notify(NMHDR& Header, LRESULT& Result) {
  if (Header.code == LVN_ITEMCHANGED) {
    if (OnSelectionChange) OnSelectionChange();
    return false;
  }
  if (Header.code != NM_CUSTOMDRAW || !IsRowRed) return TListView::Notify(Header, Result);
  auto& Draw = reinterpret_cast<NMLVCUSTOMDRAW&>(Header);
  switch (Draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT: Result = CDRF_NOTIFYITEMDRAW; return true;
    case CDDS_ITEMPREPAINT:
      if (IsRowRed(static_cast<int>(Draw.nmcd.dwItemSpec))) Draw.clrText = RGB(255, 0, 0);
      Result = CDRF_DODEFAULT;
      return true;
    default: return false;
  }
}

TfmConnMon::~TfmConnMon() {
  FSelf.reset();
  tmMain.OnTimer = nullptr;
  // The list view keeps only the bare handle, so it is detached before the images are destroyed.
  lvHosts.SetSmallImages(nullptr);
  if (FImages) ImageList_Destroy(FImages);
  if (FButtonImages) ImageList_Destroy(FButtonImages);
}

void TfmConnMon::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // Replaces the style set by the base class: the window can be resized, which Layout follows, but
  // not maximised.
  Params.Style = WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX;
}

// Controls are created first, then filled, captioned and placed. The timer starts last, so that no
// tick meets a half-built window.
void TfmConnMon::FormCreate() {
  DialogKeys = true;
  const HWND H = Handle();
  lvHosts.Create(H, Border, Border, 504, ListHeight);
  for (int W : {188, 188, 105}) lvHosts.AddColumn("", W);
  FImages = CreateImages();
  lvHosts.SetSmallImages(FImages);
  lvHosts.IsRowRed = [](int Index) {
    TConnMonLock L(ConnMonHosts);
    // Painting can happen while the host list is already shorter than the rows, so the index is
    // checked under the same lock that covers the read.
    return Index >= 0 && static_cast<size_t>(Index) < ConnMonHosts.Count() &&
           ConnMonHosts[static_cast<size_t>(Index)].State == hstUnreachable;
  };
  lvHosts.OnSelectionChange = [this] { UpdateActions(); };
  const int ButtonsTop = Border + ListHeight + Border;
  btnAdd.Create(H, "", Border, ButtonsTop, ButtonWidth, ButtonHeight);
  btnAdd.OnClick = [this] { acAddExecute(); };
  btnDelete.Create(H, "", Border + ButtonWidth + 6, ButtonsTop, ButtonWidth, ButtonHeight);
  btnDelete.OnClick = [this] { acDeleteExecute(); };
  btPingNow.Create(H, "", Border + 2 * (ButtonWidth + 6), ButtonsTop, 100, ButtonHeight);
  btPingNow.OnClick = [this] { acPingNowExecute(); };
  // The button shows image 1 of the window's list through a one-image list of its own.
  FButtonImages = ImageList_Create(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                   ILC_COLOR32 | ILC_MASK, 1, 0);
  if (FButtonImages && FImages) {
    HICON Icon = ImageList_GetIcon(FImages, 1, ILD_NORMAL);
    ImageList_ReplaceIcon(FButtonImages, -1, Icon);
    // ImageList_GetIcon makes a new icon owned by the caller, and the image list keeps its own
    // copy, so this one is released here.
    DestroyIcon(Icon);
    BUTTON_IMAGELIST Image{};
    Image.himl = FButtonImages;
    Image.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
    SendMessageW(btPingNow.Handle(), BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&Image));
  }
  cbGoneOffline.Create(H, "", Border, ButtonsTop + ButtonHeight + 8, 504);
  cbGoneOffline.OnClick = [this] { cbGoneOfflineClick(); };
  mmLog.Create(H, "", Border, ButtonsTop + ButtonHeight + 32, 504, 140,
               ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL);
  btnClear.Create(H, "", 0, 0, ButtonWidth, ButtonHeight);
  btnClear.OnClick = [this] { btnClearClick(); };

  SetClientSize(520, 448);
  CenterOn(nullptr);
  UpdateHostCount();
  cbGoneOffline.SetChecked(ConnMonHosts.Enabled.load());
  LoadLog();
  TranslateUI();
  Layout();
  UpdateActions();
  tmMain.OnTimer = [this] { tmMainTimer(); };
  tmMain.SetInterval(2000);
  tmMain.SetEnabled(true);
}

void TfmConnMon::TranslateUI() {
  SetCaption(Translate("Connection Monitor"));
  btnAdd.SetText(Translate("&Add..."));
  btnDelete.SetText(Translate("&Delete"));
  btPingNow.SetText(Translate("Ping Now"));
  cbGoneOffline.SetText(Translate("Ping the above hosts periodically to monitor my connection status"));
  lvHosts.SetColumnCaption(0, Translate("Host Name"));
  lvHosts.SetColumnCaption(1, Translate("Status"));
  lvHosts.SetColumnCaption(2, Translate("Duration"));
  btnClear.SetText(Translate("Clear Log"));
}

// Places the controls from the client size, with the log taking the height left over. At 96 dpi
// and a client height of 448, ClearTop is 448 - 8 - 25 = 415, LogTop is 273 and the log gets 415 -
// 8 - 273 = 134.
void TfmConnMon::Layout() {
  // WM_SIZE can arrive before FormCreate has made the controls.
  if (!mmLog.Handle()) return;
  RECT R;
  GetClientRect(Handle(), &R);
  const int B = ScaleByDPI(Border), BW = ScaleByDPI(ButtonWidth), BH = ScaleByDPI(ButtonHeight);
  const int Width = std::max<int>(0, R.right - 2 * B);
  const int ClearTop = R.bottom - B - BH;
  const int LogTop = ScaleByDPI(Border + ListHeight + Border + ButtonHeight + 32);
  MoveWindow(lvHosts.Handle(), B, B, Width, ScaleByDPI(ListHeight), TRUE);
  MoveWindow(cbGoneOffline.Handle(), B, ScaleByDPI(Border + ListHeight + Border + ButtonHeight + 8), Width,
             ScaleByDPI(17), TRUE);
  MoveWindow(mmLog.Handle(), B, LogTop, Width, std::max<int>(0, ClearTop - B - LogTop), TRUE);
  MoveWindow(btnClear.Handle(), R.right - B - BW, ClearTop, BW, BH, TRUE);
}

void TfmConnMon::WndProc(TMessage& M) {
  // Windows asks for the cursor at each mouse move. Answering TRUE without the base class keeps
  // the hourglass from being replaced by the arrow.
  if (M.Msg == WM_SETCURSOR && Pinging()) {
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    M.Result = TRUE;
    return;
  }
  TForm::WndProc(M);
  if (M.Msg == WM_SIZE) Layout();
}

void TfmConnMon::FormClose(TCloseAction& Action) {
  // The monitor lives on after the window: only its switch is taken over.
  tmMain.SetEnabled(false);
  ConnMonHosts.Enabled = cbGoneOffline.Checked();
  Action = caFree;
}

// Rows are added and removed only at the end, and RefreshRows then rewrites the texts. Deleting
// the first of three hosts therefore drops row 2 and moves the other two hosts' texts up. The lock
// covers only the count, because RefreshRows and IsRowRed take it themselves.
void TfmConnMon::UpdateHostCount() {
  size_t Count;
  {
    TConnMonLock L(ConnMonHosts);
    Count = ConnMonHosts.Count();
  }
  const HWND List = lvHosts.Handle();
  SendMessageW(List, WM_SETREDRAW, FALSE, 0);
  while (lvHosts.ItemCount() > static_cast<int>(Count)) SendMessageW(List, LVM_DELETEITEM, lvHosts.ItemCount() - 1, 0);
  while (lvHosts.ItemCount() < static_cast<int>(Count)) lvHosts.AddItem(TListItemModel{"", {"", ""}}, 0);
  SendMessageW(List, WM_SETREDRAW, TRUE, 0);
  RefreshRows();
  UpdateActions();
}

void TfmConnMon::RefreshRows() {
  const TUnitFormat Format = CurrentUnitFormat();
  const bool Enabled = cbGoneOffline.Checked();
  TConnMonLock L(ConnMonHosts);
  // The host count may have changed since the rows were made, so only indexes valid on both sides
  // are touched.
  const int Count = std::min<int>(lvHosts.ItemCount(), static_cast<int>(ConnMonHosts.Count()));
  for (int I = 0; I < Count; ++I) {
    const TConnMonHostItem& Host = ConnMonHosts[static_cast<size_t>(I)];
    const std::string Texts[3] = {Host.HostName(), ConnMonStatusText(Host), ConnMonDurationText(Host, Enabled, Format)};
    // Unchanged texts are not written again, which spares the list needless repainting.
    for (int C = 0; C < 3; ++C)
      if (lvHosts.ItemText(I, C) != Texts[C]) lvHosts.SetItemText(I, C, Texts[C]);
  }
  // The red colour depends on the host's state and not on a text written above, so the rows are
  // repainted in any case.
  InvalidateRect(lvHosts.Handle(), nullptr, FALSE);
}

bool TfmConnMon::acPingNowUpdate() const { return ConnMonHosts.Count() > 0; }

void TfmConnMon::UpdateActions() {
  btnDelete.SetEnabled(acDeleteUpdate());
  btPingNow.SetEnabled(acPingNowUpdate());
}

void TfmConnMon::acAddExecute() {
  std::string Host;
  const bool Ok = OnInputHostName ? OnInputHostName(Host)
                                  : InputQuery(Handle(), Translate("Host Name"), Translate("Enter a host name"), Host);
  if (!Ok) return;
  {
    TConnMonLock L(ConnMonHosts);
    ConnMonHosts.AddHost(ConnMonHostFromInput(Host));
  }
  UpdateHostCount();
  // Pings the whole list, new host included. If a round is already under way this only notes that
  // another must follow.
  acPingNowExecute();
}

void TfmConnMon::acDeleteExecute() {
  const int Index = lvHosts.SelectedIndex();
  if (Index < 0) return;
  {
    TConnMonLock L(ConnMonHosts);
    // The index comes from the rows, so it is checked against the hosts under the lock.
    if (static_cast<size_t>(Index) < ConnMonHosts.Count()) ConnMonHosts.Delete(static_cast<size_t>(Index));
  }
  UpdateHostCount();
}

void TfmConnMon::acPingNowExecute() {
  if (!acPingNowUpdate()) return;
  // Requests during a round are merged: three clicks while one runs lead to a single further
  // round.
  if (FPingBusy) {
    FPingAgain = true;
    return;
  }
  // Name lookups and at most about a second of echoes: the window waits under the hourglass.
  FCursorBefore = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  FPingBusy = true;
  StartPing();
}

// The flag is cleared before the thread starts, so a request made from here on counts for the next
// round. The work function captures nothing of the window, because it may outlive it.
void TfmConnMon::StartPing() {
  FPingAgain = false;
  FPinging = TAbandonableThread(
      [] {
        TConnMonThread::ResolveAll();
        TConnMonThread::PingAll();
      },
      [Self = std::weak_ptr(FSelf)] {
        // The window is looked up inside the queued call, on the thread that also destroys it, so
        // it cannot vanish between the check and PingDone.
        Queue([Self] {
          if (const auto Window = Self.lock()) (*Window)->PingDone();
        });
      });
}

// Join passes on an exception from the worker. It is held back until the rows, the busy flag and
// the cursor are restored, since otherwise Ping Now would stay blocked after a failure.
void TfmConnMon::PingDone() {
  std::exception_ptr Error;
  try {
    FPinging.Join();  // it has queued this as its last step
  } catch (...) {
    Error = std::current_exception();
  }
  RefreshRows();
  // The next round starts with the busy flag and hourglass still in place; a failed round is not
  // followed by another.
  if (!Error && FPingAgain && acPingNowUpdate()) return StartPing();
  FPingBusy = false;
  SetCursor(FCursorBefore);
  if (Error) std::rethrow_exception(Error);  // shown as the button's error was
}

void TfmConnMon::cbGoneOfflineClick() {
  // The switch takes effect at once, and the rows follow because the duration text depends on it.
  ConnMonHosts.Enabled = cbGoneOffline.Checked();
  RefreshRows();
}

void TfmConnMon::btnClearClick() {
  const std::string Question = Translate("Clear the connection uptime log?");
  const bool Ok = OnConfirm ? OnConfirm(Question)
                            : MessageBoxW(Handle(), ToWide(Question).c_str(), ToWide(Translate("Connection Monitor")).c_str(),
                                          MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
  if (!Ok) return;
  ClearConnMonLog(*DiskDB);
  mmLog.SetText("");
  // Matches the emptied log, so the next tick sees no difference.
  FLogLines = 0;
}

void TfmConnMon::tmMainTimer() {
  RefreshRows();
  UpdateActions();
  CheckLog();
}

void TfmConnMon::CheckLog() {
  // Comparing counts avoids rewriting the memo at each tick, which would lose the user's scroll
  // position.
  if (DiskDB && CountConnMonLog(*DiskDB) != FLogLines) LoadLog();
}

void TfmConnMon::LoadLog() {
  mmLog.SetText("");
  FLogLines = 0;
  if (!DiskDB) return;
  const std::vector<std::string> Lines = LoadConnMonLog(*DiskDB, *Locale().Formats());
  mmLog.SetText(JoinLines(Lines));
  // Must count the same entries as CountConnMonLog; if the two differed, every tick would load the
  // log again.
  FLogLines = static_cast<int>(Lines.size());
}

// The window frees itself when closed, so the returned pointer is good only until then.
TfmConnMon* ShowConnMonForm() {
  if (TfmConnMon* Open = Screen().FindForm<TfmConnMon>()) {
    Open->BringToFrontAndFlash();
    return Open;
  }
  return ShowSelfFreeingForm<TfmConnMon>();
}
