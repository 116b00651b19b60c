/*
 * Builds the mail account dialog in code, fills its controls from the stored account and reads
 * them back when a button needs them. OK checks the fields, stores them and ends the dialog; Test
 * sends with the fields as they stand and stores nothing. Which rows and buttons exist depends on
 * the use the form was made for, so code that reads a control has to allow for a missing recipient
 * field. Commands from the controls arrive in the window procedure, which hands them to the
 * handlers.
 */
#include "stats/win32/EmailSettingsForm.h"

#include <commctrl.h>

#include "common/Language.h"
#include "common/OpenSSL.h"
#include "common/win32/Wide.h"
#include "engine/SharedRoutines.h"
#include "engine/win32/ShellRoutines.h"
#include "stats/EmailSettings.h"
#include "ui/HighDPI.h"
#include "ui/win32/MessageBox.h"
#include "ui/win32/ModalJob.h"

namespace {

// Layout at 96 dots per inch: a label column and a field column.
constexpr int Margin = 10, LabelWidth = 110, FieldWidth = 230, RowHeight = 30, FieldHeight = 22;
constexpr int ButtonWidth = 80, ButtonHeight = 25;

// The buffer has room for the terminating null that GetWindowTextW writes; the second resize cuts
// it off again. For "abc" the buffer is 4 long, the call returns 3 and the text ends up 3 long.
std::string WindowText(HWND Wnd) {
  std::wstring Text(static_cast<size_t>(GetWindowTextLengthW(Wnd)) + 1, L'\0');
  Text.resize(static_cast<size_t>(GetWindowTextW(Wnd, Text.data(), static_cast<int>(Text.size()))));
  return FromWide(Text);
}

}  // namespace

TfmEmailSettings::TfmEmailSettings(TEmailDialogUse Use) : FUse(Use) {
  DialogKeys = true;
  OnMessage = [this](const std::string& Text, TMsgDlgType Type) { ShowMessageBox(Handle(), Text, Type); };
}

void TfmEmailSettings::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  Params.ClassName = L"TfmEmailSettings";
  Params.Caption = ToWide(Translate("Configure e-mail settings"));
  Params.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
  Params.ExStyle = WS_EX_DLGMODALFRAME;
  // The size wanted for the client area, 370 x 235 at 96 dots per inch (30 + 110 + 230 by 30 + 180
  // + 25); AdjustWindowRectEx then adds the frame and the caption.
  RECT R{0, 0, ScaleByDPI(Margin * 3 + LabelWidth + FieldWidth), ScaleByDPI(Margin * 3 + RowHeight * 6 + ButtonHeight)};
  AdjustWindowRectEx(&R, Params.Style, FALSE, Params.ExStyle);
  Params.Width = R.right - R.left;
  Params.Height = R.bottom - R.top;
  Params.X = (GetSystemMetrics(SM_CXSCREEN) - Params.Width) / 2;
  Params.Y = (GetSystemMetrics(SM_CYSCREEN) - Params.Height) / 2;
}

// Position and size are given at 96 dots per inch and scaled here, so callers must not scale them
// first. For a child window the menu argument carries the control's identifier, by which Control
// finds it later.
HWND TfmEmailSettings::AddControl(const wchar_t* Class, int Id, DWORD Style, int X, int Y, int W, int H,
                                  const std::string& Text) {
  const HWND C = CreateWindowExW(0, Class, ToWide(Text).c_str(), WS_CHILD | WS_VISIBLE | Style, ScaleByDPI(X),
                                 ScaleByDPI(Y), ScaleByDPI(W), ScaleByDPI(H), Handle(),
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(Id)), GetModuleHandleW(nullptr), nullptr);
  SendMessageW(C, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return C;
}

void TfmEmailSettings::AddLabel(const std::string& Text, int Y) {
  // Three units lower than the field, to bring the label's text level with the text inside the
  // edit's border.
  AddControl(L"STATIC", -1, SS_LEFT, Margin, Y + 3, LabelWidth, FieldHeight, Text);
}

// The controls are created in the order in which Tab visits them, so moving a call here also
// changes the keyboard order.
void TfmEmailSettings::FormCreate() {
  const TEmailAccount A = ReadEmailAccount();
  const int FieldX = Margin * 2 + LabelWidth;
  int Y = Margin;
  // Makes one label and edit pair and moves Y to the next row: 10, 40, 70 and so on. When the
  // recipient row is left out, the rows after it move up.
  const auto Field = [&](const char* Label, int Id, DWORD Style, const std::string& Value, const wchar_t* Hint) {
    AddLabel(Translate(Label), Y);
    const HWND E = AddControl(L"EDIT", Id, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | Style, FieldX, Y, FieldWidth,
                              FieldHeight, Value);
    if (Hint) SendMessageW(E, EM_SETCUEBANNER, FALSE, reinterpret_cast<LPARAM>(Hint));
    Y += RowHeight;
  };
  Field("SMTP server", idServer, 0, A.Server, L"smtp.example.com");
  if (RecipientShown(FUse)) Field("E-mail address", idRecipient, 0, A.Recipient, L"name@example.com");
  Field("User name", idUserName, 0, A.UserName, nullptr);
  Field("Password", idPassword, ES_PASSWORD, A.Password, nullptr);

  AddLabel(Translate("Connection"), Y);
  // The height of a drop-down list box includes its open list, hence five field heights.
  const HWND Combo = AddControl(L"COMBOBOX", idConnection, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, FieldX, Y,
                                FieldWidth, FieldHeight * 5);
  // The index of an entry is stored as the account's Connection, so the order of these three is
  // part of the stored setting: 0 regular, 1 STARTTLS, 2 TLS.
  for (const char* Item : {"Regular", "Secure to regular port (STARTTLS)", "Secure to dedicated port (TLS)"})
    SendMessageW(Combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(ToWide(Translate(Item)).c_str()));
  SendMessageW(Combo, CB_SETCURSEL, static_cast<WPARAM>(A.Connection), 0);  // -1 selects nothing
  Y += RowHeight;
  // Without OpenSSL the choice is locked but still shows the stored value, which OK then stores
  // unchanged. The notice goes right under the box; a static control reports clicks only with
  // SS_NOTIFY.
  if (!OpenSSLLoaded()) {
    EnableWindow(Combo, FALSE);
    FLink = AddControl(L"STATIC", idOpenSSLLink, SS_LEFT | SS_NOTIFY, FieldX, Y - RowHeight + FieldHeight + 5,
                       FieldWidth, FieldHeight * 2, Translate("OpenSSL libraries are required for a secure connection"));
  }

  // Fixed at 200, below six rows, whether or not the recipient row and the notice are there; this
  // matches the height set in CreateParams.
  const int ButtonY = Margin * 2 + RowHeight * 6;
  const int Right = Margin * 2 + LabelWidth + FieldWidth;
  if (TestButtonShown(FUse))
    AddControl(L"BUTTON", idTest, WS_TABSTOP | BS_PUSHBUTTON, Margin, ButtonY, ButtonWidth, ButtonHeight,
               Translate("Test"));
  AddControl(L"BUTTON", IDOK, WS_TABSTOP | BS_DEFPUSHBUTTON, Right - ButtonWidth * 2 - Margin, ButtonY, ButtonWidth,
             ButtonHeight, Translate("OK"));
  AddControl(L"BUTTON", IDCANCEL, WS_TABSTOP | BS_PUSHBUTTON, Right - ButtonWidth, ButtonY, ButtonWidth, ButtonHeight,
             Translate("Cancel"));
}

TEmailAccount TfmEmailSettings::Fields() const {
  TEmailAccount A;
  A.Server = WindowText(Control(idServer));
  // The recipient edit does not exist in every use; the address then stays empty.
  if (const HWND R = Control(idRecipient)) A.Recipient = WindowText(R);
  A.UserName = WindowText(Control(idUserName));
  A.Password = WindowText(Control(idPassword));
  A.Connection = static_cast<int>(SendMessageW(Control(idConnection), CB_GETCURSEL, 0, 0));
  return A;
}

void TfmEmailSettings::Message(const std::string& Text, TMsgDlgType Type) {
  if (OnMessage) OnMessage(Text, Type);
}

void TfmEmailSettings::ConnectionChange() {
  const int Choice = static_cast<int>(SendMessageW(Control(idConnection), CB_GETCURSEL, 0, 0));
  // The server text is rewritten at once, so the user sees the address that Test and OK will use.
  SetWindowTextW(Control(idServer), ToWide(ServerWithConnectionPort(WindowText(Control(idServer)), Choice)).c_str());
}

void TfmEmailSettings::OKButtonClick() {
  const TEmailAccount A = Fields();
  // An incomplete account leaves ModalResult alone, so the dialog stays open for correction.
  if (EmailAccountIncomplete(A.Server, A.Recipient, RecipientShown(FUse))) {
    Message(Translate("Please specify your SMTP server and an e-mail address"), mtError);
    return;
  }
  StoreEmailAccount(A, FUse);
  // Set after storing: if the store throws, the dialog does not end as if OK had succeeded.
  ModalResult = mrOk;
}

void TfmEmailSettings::TestButtonClick() {
  const TEmailAccount A = Fields();
  if (!CanSendTestEmail(A.Server, A.Recipient)) {
    Message(Translate("Please specify your SMTP server and an e-mail address"), mtInformation);
    return;
  }
  bool Sent;
  {
    const TWaitCursor Hourglass;
    Sent = SendTestEmail(A);
  }
  if (Sent) Message(Translate("E-mail sent successfully"), mtInformation);
  else Message(Translate("E-mail sending failed"), mtError);
}

void TfmEmailSettings::WndProc(TMessage& M) {
  // The base class goes first; the text colour below is set on the device context after its
  // handling, and the message result stays the one it gave.
  TForm::WndProc(M);
  if (M.Msg == WM_COMMAND) {
    const int Id = LOWORD(M.WParam), Code = HIWORD(M.WParam);
    if (Id == IDOK) OKButtonClick();
    else if (Id == IDCANCEL) ModalResult = mrCancel;
    else if (Id == idTest && Code == BN_CLICKED) TestButtonClick();
    else if (Id == idConnection && Code == CBN_SELCHANGE) ConnectionChange();
    else if (Id == idOpenSSLLink && Code == STN_CLICKED) LaunchFile(MakerSiteURL("/contact/knowledgebase.php?article=14"), "");
  } else if (M.Msg == WM_CTLCOLORSTATIC && FLink && reinterpret_cast<HWND>(M.LParam) == FLink) {
    SetTextColor(reinterpret_cast<HDC>(M.WParam), RGB(0, 0, 255));  // drawn as a link
  }
}

bool ShowEmailSettingsDialog(TEmailDialogUse Use) {
  TfmEmailSettings Form(Use);
  Form.Create();
  return Form.ShowModal() == mrOk;
}
