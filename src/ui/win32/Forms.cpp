/*
 * Ties the life of a C++ form object to that of a top-level window. Create lists the form with the
 * screen and makes the window; StdWndProc finds the object through the window's user data and
 * hands messages to the virtual WndProc. A close asks FormClose for an action, either in Close
 * itself or, for a modal form, in ShowModal's loop. Freeing goes through a posted CM_RELEASE, so
 * the handler that asked for it can return before the object is deleted.
 */
#include "ui/win32/Forms.h"

#include <algorithm>

#include "common/Barrier.h"
#include "common/win32/Wide.h"
#include "platform/win32/OSError.h"
#include "ui/win32/Application.h"
#include "ui/win32/Controls.h"
#include "ui/HighDPI.h"

namespace {
constexpr UINT CM_RELEASE = WM_APP + 2;
}

TScreen& Screen() {
  static TScreen S;
  return S;
}

TForm* TScreen::ActiveForm() const {
  const HWND Active = GetActiveWindow();
  for (TForm* F : FForms)
    if (F->Handle() == Active) return F;
  return nullptr;
}

TForm::~TForm() {
  if (FHandle) {
    // Detached first, so that the messages DestroyWindow sends go to DefWindowProcW: the derived
    // parts are already gone here, and their overrides can no longer be called.
    SetWindowLongPtrW(FHandle, GWLP_USERDATA, 0);
    DestroyWindow(FHandle);
  }
  auto& Forms = Screen().FForms;
  Forms.erase(std::remove(Forms.begin(), Forms.end(), this), Forms.end());
  Application().FormFreed(this);
}

void TForm::CreateParams(TCreateParams& Params) {
  Params.ClassName = L"TrafnixForm";
  // The main form must not become its own owner. Owned windows stay above their owner and by
  // default get no taskbar button of their own.
  if (TForm* Main = Application().MainForm; Main && Main != this && Application().MainFormOnTaskbar)
    Params.WndParent = Main->Handle();
}

void TForm::Create() {
  TCreateParams P;
  CreateParams(P);
  const HINSTANCE Instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW Existing{};
  Existing.cbSize = sizeof Existing;
  // Forms with the same ClassName share one registration, so the ClassStyle of the first one
  // created holds for the later ones too.
  if (!GetClassInfoExW(Instance, P.ClassName.c_str(), &Existing)) {
    WNDCLASSEXW C{};
    C.cbSize = sizeof C;
    C.style = P.ClassStyle;
    C.lpfnWndProc = StdWndProc;
    C.hInstance = Instance;
    C.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    C.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    C.hIcon = Application().Icon();
    C.lpszClassName = P.ClassName.c_str();
    if (!RegisterClassExW(&C)) RaiseLastOSError();
  }
  // Listed before the window is made, since messages already arrive during CreateWindowExW and
  // their handlers may look the form up. If creation fails, the destructor takes it off the list.
  Screen().FForms.push_back(this);
  // WS_VISIBLE is masked out so that the form stays hidden through FormCreate and its first Show
  // still runs FormShow. The last argument carries the object to WM_NCCREATE.
  FHandle = CreateWindowExW(P.ExStyle, P.ClassName.c_str(), P.Caption.c_str(), P.Style & ~WS_VISIBLE, P.X, P.Y,
                            P.Width, P.Height, P.WndParent, nullptr, Instance, this);
  if (!FHandle) RaiseLastOSError();
  FormCreate();
}

LRESULT CALLBACK TForm::StdWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_NCCREATE) {
    auto* Form = static_cast<TForm*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
    // Handlers need FHandle while CreateWindowExW is still running, before its return value is
    // assigned in Create.
    Form->FHandle = Wnd;
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(Form));
  }
  auto* Form = reinterpret_cast<TForm*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
  // Some messages come before WM_NCCREATE, and others after the object was detached; they get the
  // default handling.
  if (!Form) return DefWindowProcW(Wnd, Msg, WParam, LParam);
  if (Msg == CM_RELEASE) {
    // DestroyHandle sends WM_NCDESTROY through this same procedure, which clears FHandle, so the
    // destructor finds no window left to destroy. After the delete nothing may touch Form, hence
    // the immediate return.
    Form->DestroyHandle();
    delete Form;
    return 0;
  }
  TMessage M{Msg, WParam, LParam};
  // After a failure the result stays what the handling had set so far.
  RunGuarded([&] { Form->WndProc(M); });
  // The last message of a window. Form is used again here after WndProc, so a handler must not
  // delete its own form directly. With FHandle null, later calls such as Show and Hide do nothing.
  if (Msg == WM_NCDESTROY) {
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
    Form->FHandle = nullptr;
  }
  return M.Result;
}

void TForm::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_CLOSE: Close(); M.Result = 0; return;
    default:
      if (!ReflectToControl(FHandle, M.Msg, M.WParam, M.LParam, M.Result))
        M.Result = DefWindowProcW(FHandle, M.Msg, M.WParam, M.LParam);
  }
}

void TForm::Show() {
  if (!FHandle) return;
  // FormShow runs on the change from hidden to visible, not when a visible form is shown again.
  if (!Visible()) FormShow();
  ShowWindow(FHandle, SW_SHOW);
  SetForegroundWindow(FHandle);
}

void TForm::Hide() {
  if (FHandle) ShowWindow(FHandle, SW_HIDE);
}

bool TForm::Visible() const { return FHandle && IsWindowVisible(FHandle); }

void TForm::Close() {
  if (FModal) {
    // A result already chosen, such as mrOk, is kept.
    if (ModalResult == mrNone) ModalResult = mrCancel;
    return;  // the modal loop asks FormClose
  }
  TCloseAction Action = caHide;
  FormClose(Action);
  if (Action == caNone) return;
  // For the main form each action but caNone ends the program, so caHide neither hides it nor
  // keeps the program running.
  if (Application().MainForm == this) {
    Application().Terminate();
    return;
  }
  switch (Action) {
    case caHide: Hide(); break;
    case caMinimize: ShowWindow(FHandle, SW_MINIMIZE); break;
    case caFree: Release(); break;
    default: break;
  }
}

namespace {
BOOL CALLBACK CollectEnabled(HWND Wnd, LPARAM List) {
  // Taking just the enabled windows makes nested modal forms work: a dialog A disables the main
  // form, then a dialog B opened from A collects A but not the main form, so closing B leaves the
  // main form disabled until A ends.
  if (IsWindowVisible(Wnd) && IsWindowEnabled(Wnd)) reinterpret_cast<std::vector<HWND>*>(List)->push_back(Wnd);
  return TRUE;
}
}  // namespace

std::vector<HWND> DisableOtherWindows(HWND Except) {
  std::vector<HWND> Disabled;
  EnumThreadWindows(GetCurrentThreadId(), CollectEnabled, reinterpret_cast<LPARAM>(&Disabled));
  Disabled.erase(std::remove(Disabled.begin(), Disabled.end(), Except), Disabled.end());
  for (HWND W : Disabled) EnableWindow(W, FALSE);
  return Disabled;
}

void EnableWindows(const std::vector<HWND>& Windows) {
  // A window may have been destroyed while it was disabled, so each handle is checked first.
  for (auto It = Windows.rbegin(); It != Windows.rend(); ++It)
    if (IsWindow(*It)) EnableWindow(*It, TRUE);
}

int TForm::ShowModal() {
  if (!FHandle || FModal) return mrNone;
  const std::vector<HWND> Disabled = DisableOtherWindows(FHandle);
  FModal = true;
  ModalResult = mrNone;
  TCloseAction Action = caHide;
  Show();
  // Terminating the program ends the loop without asking FormClose, and the result can then still
  // be mrNone.
  while (!Application().Terminated()) {
    Application().HandleMessage();
    if (ModalResult == mrNone) continue;
    Action = caHide;
    FormClose(Action);
    if (Action != caNone) break;
    // FormClose refused, so the result is cleared; otherwise the next message would ask it again
    // at once.
    ModalResult = mrNone;
  }
  // Enable the others before hiding, or Windows activates some other program's window.
  EnableWindows(Disabled);
  Hide();
  FModal = false;
  const int Result = ModalResult;
  if (Action == caFree) Release();
  return Result;
}

void TForm::Release() {
  // Without a window there is nowhere to post to, and the object stays with its owner. FReleased
  // limits a form to one CM_RELEASE.
  if (FReleased || !FHandle) return;
  FReleased = true;
  PostMessageW(FHandle, CM_RELEASE, 0, 0);
}

void TForm::DestroyHandle() {
  if (!FHandle || FDestroying) return;
  // Stops a second call from inside FormDestroy or DestroyWindow from starting over. FormDestroy
  // comes first, while the window and its children still exist.
  FDestroying = true;
  RunGuarded([this] { FormDestroy(); });
  DestroyWindow(FHandle);
}

void TForm::BringToFrontAndFlash() {
  if (!FHandle) return;
  if (IsIconic(FHandle)) ShowWindow(FHandle, SW_RESTORE);
  SetForegroundWindow(FHandle);
  FlashWindow(FHandle, TRUE);
}

void TForm::SetCaption(const std::string& Caption) {
  if (FHandle) SetWindowTextW(FHandle, ToWide(Caption).c_str());
}

void TForm::SetClientSize(int Width, int Height) {
  if (!FHandle) return;
  RECT R{0, 0, ScaleByDPI(Width), ScaleByDPI(Height)};
  // Grows R outwards from the client area, so left and top turn negative. With a frame of 8 and a
  // top of 31, {0, 0, 300, 200} becomes {-8, -31, 308, 208}, a window of 316 by 239.
  AdjustWindowRectEx(&R, static_cast<DWORD>(GetWindowLongPtrW(FHandle, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(FHandle, GWL_EXSTYLE)));
  SetWindowPos(FHandle, nullptr, 0, 0, R.right - R.left, R.bottom - R.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::CenterOn(HWND Other) {
  if (!FHandle) return;
  RECT Area;
  // A minimised window's rectangle lies off the screen, so the work area is used instead.
  if (Other && IsWindowVisible(Other) && !IsIconic(Other))
    GetWindowRect(Other, &Area);
  else
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &Area, 0);
  RECT Own;
  GetWindowRect(FHandle, &Own);
  const int W = Own.right - Own.left, H = Own.bottom - Own.top;
  // With Area from 100 to 900 and a form 300 wide, the left edge is 100 + (800 - 300) / 2 = 350.
  SetWindowPos(FHandle, nullptr, Area.left + (Area.right - Area.left - W) / 2, Area.top + (Area.bottom - Area.top - H) / 2,
               0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TForm* TForm::FromHandle(HWND Wnd) {
  for (TForm* F : Screen().FForms)
    if (F->FHandle == Wnd) return F;
  return nullptr;
}

void TDialogForm::CreateParams(TCreateParams& Params) {
  // The inherited call comes first: it sets the class name and the main form as owner, which stays
  // in force when FOwner is null.
  TForm::CreateParams(Params);
  Params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  Params.ExStyle = WS_EX_DLGMODALFRAME;
  if (FOwner) Params.WndParent = FOwner;
}
