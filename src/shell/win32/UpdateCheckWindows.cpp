/*
 * Gives the update checker its screen side: a wait window, a download of the version file that can
 * be cancelled, the offer of a newer version, and message boxes. RunUpdateCheckNow and
 * RunUpdateCheckAuto each build a host on the stack and pass it to UpdateChecker, which calls back
 * into it. The wait window in FWait links the steps: ReadVersionFile takes it as the proxy
 * dialog's owner and polls it for a cancel, so ShowWait has to come first for either to work.
 */
#include "shell/win32/UpdateCheckWindows.h"

#include "common/Format.h"
#include "engine/win32/ShellRoutines.h"
#include "shell/win32/ProgramVersion.h"
#include "ui/HighDPI.h"
#include "ui/win32/Application.h"
#include "ui/win32/MessageBox.h"
#include "ui/win32/ModalJob.h"
#include "ui/win32/ProgressWindow.h"

// Check is kept by reference and read again in FormCreate, so it must outlive the form; the
// versions and the page are the form's own strings.
TUpdateFoundForm::TUpdateFoundForm(HWND Owner, const TUpdateCheck& Check, std::string Local, std::string Remote,
                                   std::string Page)
    : FOwner(Owner), FCheck(Check), FLocal(std::move(Local)), FRemote(std::move(Remote)), FPage(std::move(Page)) {
  OpenPage = [](const std::string& P) { LaunchFile(P, ""); };
  DialogKeys = true;
}

void TUpdateFoundForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // Plain assignment, not |=, so the styles chosen by TForm are replaced as a whole.
  Params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  Params.ExStyle = WS_EX_DLGMODALFRAME;
  Params.WndParent = FOwner;
}

void TUpdateFoundForm::FormCreate() {
  SetCaption(FCheck.FLangUpdateFoundTitle);
  SetWindowPos(Handle(), nullptr, 0, 0, ScaleByDPI(300), ScaleByDPI(190), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The frame and caption take part of the 300 x 190, so the layout starts from the client area.
  // If ScaleByDPI(96) is 144, a client 432 pixels wide gives a Width of 288.
  RECT Client;
  GetClientRect(Handle(), &Client);
  // Back in 96-dpi units, the unit of the controls' bounds.
  const int Width = MulDiv(Client.right, 96, ScaleByDPI(96)), Height = MulDiv(Client.bottom, 96, ScaleByDPI(96));
  const int Border = 10, BoxWidth = Width - 2 * Border;
  // The controls are the form's own children, over the frame, so their clicks reach the form.
  Box.Create(Handle(), "", Border, Border, BoxWidth, Height - 2 * Border);
  Icon.Create(Handle(), Application().Icon(), Border + 10, Border + 18, 32);
  const int TextLeft = Border + 10 + 32 + 15;
  const std::string Text = Format(FCheck.FLangUpdateFoundBody, Application().Title) + "\r\n\r\n" +
                           FCheck.FLangUpdateFoundLocalVersion + ": " + FLocal + "\r\n" +
                           FCheck.FLangUpdateFoundRemoteVersion + ": " + FRemote;
  // With a Width of 280, BoxWidth is 260 and TextLeft 67, so the text is 10 + 260 - 8 - 67 = 195
  // wide and ends 8 units inside the box.
  Info.Create(Handle(), Text, TextLeft, Border + 14, Border + BoxWidth - 8 - TextLeft, 80);
  FBold.ApplyTo(Info);
  Download.Create(Handle(), FCheck.FLangUpdateFoundDownloadButton, Border + 30, Border + 100, BoxWidth - 60, 25);
  Download.SetDefault();
  Download.OnClick = [this] {
    OpenPage(FPage);
    ModalResult = mrOk;
  };
  // The box covers the area of the icon, the text and the button; at the bottom of the z-order it
  // cannot take the button's clicks.
  SetWindowPos(Box.Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  CenterOn(FOwner);
}

TWin32UpdateCheckHost::TWin32UpdateCheckHost(TForm* Owner, const TUpdateCheck& Check) : FOwner(Owner), FCheck(Check) {}
// Defined here, where TProgressWindow is a complete type, as the unique_ptr needs to delete it.
TWin32UpdateCheckHost::~TWin32UpdateCheckHost() = default;

TProgramVersion TWin32UpdateCheckHost::ReadProgramVersion() {
  return GetProgramVersion();
}

void TWin32UpdateCheckHost::ShowWait(const std::string& Text) {
  // Centred on the screen while the owner is hidden in the tray.
  FWait = std::make_unique<TProgressWindow>(FOwner && FOwner->Visible() ? FOwner : nullptr, true);
  FWait->SetLabelText(Text);
}

TVersionFile TWin32UpdateCheckHost::ReadVersionFile(const std::string& Address) {
  auto Fetch = std::make_shared<TInternetFetch>();
  Fetch->NoProxyText = FCheck.FLangErrorCommNoProxySpecified;
  Fetch->TimeoutMs = TimeoutMs;
  const HWND DialogOwner = FWait ? FWait->Form().Handle() : nullptr;
  // Holds a plain pointer to the fetch: a shared_ptr stored in the fetch's own member would keep
  // it alive for ever.
  Fetch->ProxyDialog = ProxyDialog ? ProxyDialog : [F = Fetch.get(), DialogOwner](HINTERNET Request) {
    return ShowProxyPasswordDialog(DialogOwner, Request, *F);
  };
  auto File = std::make_shared<TVersionFile>();
  // The worker's lambda shares Fetch and File and copies Address, so none of them depends on this
  // stack frame. When the job did not end, File is left unread and EAbort leaves the check.
  const bool Ended = RunModalJob([Fetch, File, Address] { *File = Fetch->Get(Address); },
                                 [this] { return FWait && FWait->CancelAsked(); }, [Fetch] { Fetch->Cancel(); });
  if (!Ended) throw EAbort();
  return *File;
}

void TWin32UpdateCheckHost::HideWait() {
  FWait.reset();
}

void TWin32UpdateCheckHost::ShowUpdateFound(const std::string& Local, const std::string& Remote,
                                            const std::string& Page) {
  TUpdateFoundForm Form(FOwner && FOwner->Visible() ? FOwner->Handle() : nullptr, FCheck, Local, Remote, Page);
  Form.Create();
  Form.ShowModal();
}

void TWin32UpdateCheckHost::ShowMessage(const std::string& Text, TMsgDlgType Type) {
  ShowMessageBox(FOwner && FOwner->Visible() ? FOwner->Handle() : nullptr, Text, Type);
}

void RunUpdateCheckNow(TForm* Owner) {
  if (!UpdateChecker) return;
  TWin32UpdateCheckHost Host(Owner, *UpdateChecker);
  UpdateChecker->CheckNow(Host, false);
}

void RunUpdateCheckAuto(TForm* Owner) {
  if (!UpdateChecker) return;
  TWin32UpdateCheckHost Host(Owner, *UpdateChecker);
  UpdateChecker->CheckAuto(Host);
}
