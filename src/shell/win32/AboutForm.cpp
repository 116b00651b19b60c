/*
 * Builds the About box in code and reacts to its buttons and links. FormCreate first makes the
 * controls, mostly with empty texts, then fills in the translated captions and the version, and
 * centers the box. The links go through the replaceable OpenLink, while the update button closes
 * the box and leaves the check to the main window. Closing frees the form, so nothing may use it
 * afterwards.
 */
#include "shell/win32/AboutForm.h"

#include "common/Language.h"
#include "engine/MainWindowPost.h"
#include "engine/PrivateMessages.h"
#include "engine/win32/ShellRoutines.h"
#include "shell/win32/ProgramVersion.h"
#include "ui/win32/Application.h"

const char* const MakerWebSite = "https://www.trafnix.com/";
const char* const MakerContactPage = "https://www.trafnix.com/contact/";

namespace {

constexpr const char* MakerLine = "Copyright \xC2\xA9 2026 The Trafnix developers";

#ifdef _WIN64
constexpr const char* BuildKind = "64-bit";
#else
constexpr const char* BuildKind = "32-bit";
#endif

// A panel with a border: raised for the outer one, sunken for the frame of the notice.
void SetPanelEdge(TPanel& Panel, DWORD ExStyle) {
  const HWND H = Panel.Handle();
  SetWindowLongPtrW(H, GWL_EXSTYLE, GetWindowLongPtrW(H, GWL_EXSTYLE) | ExStyle);
  // Windows keeps the old frame until SWP_FRAMECHANGED makes it recalculate; the other flags keep
  // position, size, order and activation, so the zeros are ignored.
  SetWindowPos(H, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

}  // namespace

std::string AboutVersionInfo(const TProgramVersion& Version) {
  // The translated word is joined, never used as a format: a stray "%" in it stays text.
  return Translate("Version") + " " + VersionTextOf(Version) + " " + BuildKind + "\r\n" + MakerLine;
}

TAboutForm::TAboutForm() {
  OpenLink = [](const std::string& Address) { LaunchFile(Address, ""); };
  DialogKeys = true;
}

void TAboutForm::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // Assigned after the inherited call, so these styles replace the inherited ones instead of
  // adding to them.
  Params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  Params.ExStyle = WS_EX_DLGMODALFRAME;
}

void TAboutForm::FormCreate() {
  // The panel leaves a margin of 5 on each side: 5 + 443 + 5 = 453 wide and 5 + 311 + 5 = 321
  // high. Change both sizes together.
  SetClientSize(453, 321);
  Panel.Create(Handle(), 5, 5, 443, 311);
  // The controls below are children of the panel, so their positions count from its corner and it
  // has to be created first.
  const HWND P = Panel.Handle();
  SetPanelEdge(Panel, WS_EX_DLGMODALFRAME);
  imgLogo.Create(P, Application().Icon(), 14, 12, 48);
  lblProdName.Create(P, "Trafnix", 76, 12, 340, 24);
  FNameFont.ApplyTo(lblProdName);
  lblVerInfo.Create(P, "", 76, 40, 340, 34);
  PanelReg.Create(P, 14, 84, 409, 48);
  SetPanelEdge(PanelReg, WS_EX_STATICEDGE);
  lblRegInfo.Create(PanelReg.Handle(), "", 6, 14, 393, 18, TLabel::taCenter);
  lblWww.Create(P, "", 14, 144, 200, 17);
  // Capturing this is sound because the label is a member and goes with the form.
  lblWww.OnClick = [this] { lblWwwClick(); };
  lblContact.Create(P, "", 14, 164, 200, 17);
  lblContact.OnClick = [this] { lblContactClick(); };
  LabelCopy.Create(P, "", 14, 192, 409, 66);
  bbCheckUpdates.Create(P, "", 14, 268, 110, 25);
  bbCheckUpdates.OnClick = [this] { bbCheckUpdatesClick(); };
  // The right edge, 348 + 75 = 423, lines up with that of the notice frame, 14 + 409.
  btOk.Create(P, "", 348, 268, 75, 25);
  btOk.SetDefault();
  btOk.SetCancel();
  btOk.OnClick = [this] { btOkClick(); };

  SetCaption(Translate("About") + " Trafnix [" + Translate("PORTABLE BUILD") + "]");
  TProgramVersion Version;
  try {
    Version = GetProgramVersion();
  } catch (const ECannotReadLocal&) {
    // Every build carries its version block; a copy without one shows 0.0.0 rather than no box.
  }
  lblVerInfo.SetText(AboutVersionInfo(Version));
  lblRegInfo.SetText(Translate("Free for personal and business use"));
  LabelCopy.SetText(Translate("This program is provided \"as is\", without warranty of any kind. Traffic is counted "
                              "on this computer and may differ from the figures of your provider."));
  lblWww.SetText(Translate("Our Web-site"));
  lblContact.SetText(Translate("Contact us"));
  bbCheckUpdates.SetText(Translate("Check Updates"));
  btOk.SetText(Translate("&OK"));
  CenterOn(nullptr);
}

void TAboutForm::FormShow() {
  btOk.SetFocus();
}

void TAboutForm::FormClose(TCloseAction& Action) {
  // The form was made by ShowAboutBox with no owner to delete it, so closing has to free it.
  Action = caFree;
}

void TAboutForm::btOkClick() {
  Close();
}

void TAboutForm::bbCheckUpdatesClick() {
  Close();
  // Posted, so the check runs after this box is gone, and reaches the main window when it is hidden.
  PostToMainWindowByClass(TM_CHECKUPDATESNOW);
}

void TAboutForm::lblWwwClick() {
  OpenLink(MakerWebSite);
}

void TAboutForm::lblContactClick() {
  OpenLink(MakerContactPage);
}

TAboutForm* ShowAboutBox() {
  // The caller must not delete the form, nor keep the pointer past its closing.
  return ShowSelfFreeingForm<TAboutForm>();
}
