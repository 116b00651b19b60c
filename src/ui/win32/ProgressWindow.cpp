#include "ui/win32/ProgressWindow.h"

#include "ui/win32/Application.h"

void TWaitForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  Params.Style = WS_POPUP | WS_DLGFRAME;
  Params.ExStyle = WS_EX_TOOLWINDOW;
  // An owned popup stays above its owner and is hidden when the owner is minimized.
  if (FOwner) Params.WndParent = FOwner;
}

void TWaitForm::FormCreate() {
  SetClientSize(286, 31);
  Image.Create(Handle(), Application().Icon(), 7, 7, 16);
  Info.Create(Handle(), "", 30, 8, 249, 16, TLabel::taCenter);
}

void TWaitForm::WndProc(TMessage& M) {
  const bool Escape = M.Msg == WM_KEYDOWN && M.WParam == VK_ESCAPE;
  const bool AltF4 = M.Msg == WM_SYSKEYDOWN && M.WParam == VK_F4;
  if (Cancellable && (Escape || AltF4 || M.Msg == WM_CLOSE)) {
    CancelAsked = true;
    M.Result = 0;
    return;
  }
  // Alt+F4 would ask the window to close.
  if (AltF4) return;
  TForm::WndProc(M);
}

TProgressWindow::TProgressWindow(TForm* Owner, bool Cancellable)
    : FForm(std::make_unique<TWaitForm>(Owner ? Owner->Handle() : nullptr)) {
  FForm->Cancellable = Cancellable;
  FForm->Create();
  const HWND H = FForm->Handle();
  FForm->CenterOn(Owner ? Owner->Handle() : nullptr);
  ShowWindow(H, SW_SHOWNOACTIVATE);
  FDisabled = DisableOtherWindows(H);
  if (!Cancellable) DeleteMenu(GetSystemMenu(H, FALSE), SC_CLOSE, MF_BYCOMMAND);
  UpdateWindow(H);
}

TProgressWindow::~TProgressWindow() {
  // The others come back before the window goes, or Windows activates another program.
  EnableWindows(FDisabled);
  FForm->Hide();
}

void TProgressWindow::SetLabelText(const std::string& Text) {
  FForm->Info.SetText(Text);
  Update();
}

void TProgressWindow::Update() {
  UpdateWindow(FForm->Handle());
  Application().ProcessMessages();
}
