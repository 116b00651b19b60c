/*
 * Drives one ping or trace run from a window. A click on Start records the host, gets a worker
 * thread from the derived window and hands it to FRun; rows come back through AddRow, and a run
 * that ends by itself comes back through RunFinished. A stop by the user or by closing goes
 * through StopRun, where RunFinished is not called, so the click handler resets the button's
 * caption. FormCreate calls the derived window's virtual methods while it builds the controls, so
 * these can use only what was created before them.
 */
#include "tools/win32/EchoToolForm.h"

#include <commctrl.h>

#include <algorithm>

#include "common/Language.h"
#include "common/win32/Wide.h"
#include "engine/Settings.h"
#include "engine/win32/ShellRoutines.h"
#include "ui/HighDPI.h"
#include "ui/ListViewExport.h"
#include "ui/win32/Application.h"
#include "ui/win32/Clipboard.h"
#include "ui/win32/MessageBox.h"
#include "ui/win32/ProgressWindow.h"

namespace {
// The ids start at 1 because TrackPopupMenu returns 0 when nothing was chosen.
enum : UINT_PTR { CmdCopyLine = 1, CmdCopyAll = 2 };

// The list's pictures by their index: trace complete, reply, (unused), error.
HIMAGELIST CreateRowImages() {
  const int W = GetSystemMetrics(SM_CXSMICON), H = GetSystemMetrics(SM_CYSMICON);
  HIMAGELIST List = ImageList_Create(W, H, ILC_COLOR32 | ILC_MASK, 4, 0);
  if (!List) return nullptr;
  // A row's ImageIndex picks from this order, so a picture that is not used still has to hold its
  // place.
  for (LPCWSTR Id : {IDI_INFORMATION, IDI_APPLICATION, IDI_WARNING, IDI_ERROR}) {
    HICON Icon = static_cast<HICON>(LoadImageW(nullptr, Id, IMAGE_ICON, W, H, LR_SHARED));
    ImageList_ReplaceIcon(List, -1, Icon);
  }
  return List;
}

constexpr int Border = 10;
constexpr int ButtonWidth = 75, ButtonHeight = 25;
}  // namespace

TEchoToolForm::~TEchoToolForm() {
  // The run goes first: its rows reach this window.
  FRun.Stop();
  if (FImages) ImageList_Destroy(FImages);
}

void TEchoToolForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  Params.Style = WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX;
  Params.ExStyle = WS_EX_TOOLWINDOW;
}

void TEchoToolForm::FormCreate() {
  DialogKeys = true;
  const HWND H = Handle();
  AnimImage.Create(H, Application().Icon(), Border, Border, 32);
  lblInfo.Create(H, "", 52, Border, 332, 44);
  // A combo box counts its dropped-down list in its height, here 20 * 16 = 320; Layout has to pass
  // the same.
  cmbHostName.Create(H, Border, 62, 374, 20 * 16, true);
  lblWait.Create(H, "", Border, 94, 200, 17);
  SpinTimeOut.Create(H, 220, 90, 64);  // five digits
  CreateOptions(120);
  // Leaves the derived window's options the 28 units from 120 to 148.
  FListTop = 148;
  ListView.Create(H, Border, FListTop, 374, 180);
  for (const auto& [Caption, Width] : Columns()) ListView.AddColumn(Caption, Width);
  FImages = CreateRowImages();
  ListView.SetSmallImages(FImages);
  ListView.OnContextPopup = [this](POINT At) { ShowPopupMenu(At); };
  StartButton.Create(H, "", 0, 0);
  StartButton.SetDefault();
  StartButton.OnClick = [this] { StartButtonClick(); };
  CloseButton.Create(H, "", 0, 0);
  CloseButton.SetCancel();
  CloseButton.OnClick = [this] { CloseButtonClick(); };

  // The limits are in place before SettingsToControls puts the stored time-out into the box.
  SpinTimeOut.SetMin(100);
  SpinTimeOut.SetMax(10000);
  SpinTimeOut.SetIncrement(1000);
  ListView.SetGridLines(EnableGridLines);
  // Needs the columns added above, as it works on existing ones.
  LoadListViewColumns(ListView, FormName(), "ListView");
  SettingsToControls();
  SetClientSize(394, 378);
  CenterOn(nullptr);
  TranslateUI();
  Layout();
}

void TEchoToolForm::TranslateUI() {
  lblWait.SetText(Translate("Wait timeout, milliseconds"));
  CloseButton.SetText(Translate("Close"));
  StartButton.SetText(Translate(Running() ? "Stop" : "Start"));
}

void TEchoToolForm::Layout() {
  // WM_SIZE can arrive before the list is made.
  if (!ListView.Handle()) return;
  RECT R;
  GetClientRect(Handle(), &R);
  const int B = ScaleByDPI(Border), BW = ScaleByDPI(ButtonWidth), BH = ScaleByDPI(ButtonHeight);
  const int Top = ScaleByDPI(FListTop);
  const int ButtonsTop = R.bottom - B - BH;
  MoveWindow(ListView.Handle(), B, Top, std::max<int>(0, R.right - 2 * B), std::max<int>(0, ButtonsTop - B - Top), TRUE);
  MoveWindow(CloseButton.Handle(), R.right - B - BW, ButtonsTop, BW, BH, TRUE);
  // At 96 dpi and a client width of 394, Close starts at 394 - 10 - 75 = 309 and Start at 394 - 20
  // - 150 = 224. Start thus ends at 299, one border before Close.
  MoveWindow(StartButton.Handle(), R.right - 2 * B - 2 * BW, ButtonsTop, BW, BH, TRUE);
  MoveWindow(cmbHostName.Handle(), B, ScaleByDPI(62), std::max<int>(0, R.right - 2 * B), ScaleByDPI(20 * 16), TRUE);
  MoveWindow(lblInfo.Handle(), ScaleByDPI(52), B, std::max<int>(0, R.right - ScaleByDPI(52) - B), ScaleByDPI(44), TRUE);
}

void TEchoToolForm::WndProc(TMessage& M) {
  if (M.Msg == WM_SIZE) Layout();
  if (M.Msg == WM_GETMINMAXINFO) {
    const SIZE Min = MinTrackSize();
    auto* Info = reinterpret_cast<MINMAXINFO*>(M.LParam);
    // A 0 from MinTrackSize leaves the system's own minimum in that direction.
    if (Min.cx > 0) Info->ptMinTrackSize.x = ScaleByDPI(Min.cx);
    if (Min.cy > 0) Info->ptMinTrackSize.y = ScaleByDPI(Min.cy);
  }
  TForm::WndProc(M);
}

std::vector<std::string> TEchoToolForm::HostHistory() const {
  std::vector<std::string> History;
  for (int I = 0; I < cmbHostName.Count(); ++I) History.push_back(cmbHostName.Item(I));
  return History;
}

void TEchoToolForm::SetHostHistory(const std::vector<std::string>& History) {
  // Filling a combo box anew can clear its edit field, so what the user typed is kept and put
  // back.
  const std::string Text = cmbHostName.Text();
  cmbHostName.SetItems(History);
  cmbHostName.SetText(Text);
}

void TEchoToolForm::StartButtonClick() {
  if (Running()) {
    StopRun();
    StartButton.SetText(Translate("Start"));
    return;
  }
  const std::string Host = cmbHostName.Text();
  if (Host.empty()) {
    ShowMessageBox(Handle(), Translate("Please enter a host name or address"), mtInformation);
    return;
  }
  std::vector<std::string> History = HostHistory();
  AddToHostHistory(History, Host);
  SetHostHistory(History);
  ListView.Clear();
  // The history keeps the text as typed; only the run gets what ExtractURLHost makes of it.
  std::unique_ptr<TToolThread> Thread = CreateRunThread(ExtractURLHost(Host));
  // Has to be set before FRun.Start, since the first row may come as soon as the thread runs. Both
  // handlers capture this, which is why the run must be stopped before the window goes.
  Thread->OnRow = [this](const TToolRow& Row) { AddRow(Row); };
  FRun.Start(std::move(Thread), [this](TToolRunResult Result) { RunFinished(Result); });
  StartButton.SetText(Translate("Stop"));
}

void TEchoToolForm::AddRow(const TToolRow& Row) { ListView.AddItemFollowing(Row.Item, Row.ImageIndex); }

void TEchoToolForm::RunFinished(TToolRunResult Result) {
  if (Result == trUnresolved) ShowMessageBox(Handle(), Translate("Unable to resolve the host name"), mtWarning);
  if (Result == trNoIcmp) ShowMessageBox(Handle(), Translate("Unable to create a socket"), mtError);
  StartButton.SetText(Translate("Start"));
}

void TEchoToolForm::StopRun() {
  if (!Running()) return;
  // Lives until the end of the method, so the notice stays up while FRun.Stop waits. Stop still
  // serves rows meanwhile, so the list may grow behind it.
  TProgressWindow Wait(this);
  Wait.SetLabelText(Translate("Stopping, please wait..."));
  FRun.Stop();
}

void TEchoToolForm::FormClose(TCloseAction& Action) {
  StopRun();
  ControlsToSettings();
  SaveListViewColumns(ListView, FormName(), "ListView");
  Action = caFree;
}

void TEchoToolForm::ActionCopyAllExecute() { SetClipboardText(Handle(), ListViewToText(ListView.Model())); }

void TEchoToolForm::ActionCopyLineExecute() {
  const int Index = ListView.SelectedIndex();
  // SelectedIndex is negative when no row is selected.
  if (Index >= 0) SetClipboardText(Handle(), ListItemToText(ListView.Item(Index)));
}

void TEchoToolForm::ShowPopupMenu(POINT At) {
  HMENU Menu = CreatePopupMenu();
  if (!Menu) return;
  AppendMenuW(Menu, MF_STRING | (ActionCopyLineUpdate() ? 0 : MF_GRAYED), CmdCopyLine,
              ToWide(Translate("&Copy Row")).c_str());
  AppendMenuW(Menu, MF_STRING | (ActionCopyAllUpdate() ? 0 : MF_GRAYED), CmdCopyAll,
              ToWide(Translate("&Copy All")).c_str());
  // TPM_RETURNCMD gives the chosen id back as the result and no WM_COMMAND has to be handled. The
  // menu is no longer needed by then and is destroyed before the command runs.
  const UINT_PTR Cmd = TrackPopupMenu(Menu, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, At.x, At.y, 0, Handle(), nullptr);
  DestroyMenu(Menu);
  if (Cmd == CmdCopyLine) ActionCopyLineExecute();
  if (Cmd == CmdCopyAll) ActionCopyAllExecute();
}
