#pragma once
// The dialog that edits the shared mail account ("Configure e-mail settings").
#include <windows.h>

#include <functional>
#include <string>

#include "stats/EmailAccount.h"
#include "ui/Dialogs.h"
#include "ui/win32/Forms.h"

class TfmEmailSettings : public TForm {
public:
  // Control identifiers, for the tests.
  enum : int {
    idServer = 101,
    idRecipient,
    idUserName,
    idPassword,
    idConnection,
    idTest,
    idOpenSSLLink,
  };

  explicit TfmEmailSettings(TEmailDialogUse Use);

  // Shows the boxes of OK and Test; a test replaces it to answer without a window.
  std::function<void(const std::string& Text, TMsgDlgType Type)> OnMessage;

  // The fields as they stand; Connection -1 with no choice selected.
  TEmailAccount Fields() const;
  HWND Control(int Id) const { return GetDlgItem(Handle(), Id); }

protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void FormCreate() override;

private:
  void AddLabel(const std::string& Text, int Y);
  HWND AddControl(const wchar_t* Class, int Id, DWORD Style, int X, int Y, int W, int H,
                  const std::string& Text = {});
  void ConnectionChange();
  void OKButtonClick();
  void TestButtonClick();
  void Message(const std::string& Text, TMsgDlgType Type);

  TEmailDialogUse FUse;
  HWND FLink = nullptr;
};

// Opens the dialog modally; true when the user chose OK (the settings are then stored).
bool ShowEmailSettingsDialog(TEmailDialogUse Use);
