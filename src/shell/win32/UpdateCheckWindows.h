#pragma once
// The update check's windows: the wait window, the update window that offers the download page,
// and its message boxes, all over an owner form (centred on the screen while the owner is hidden).
#include <functional>
#include <memory>
#include <string>

#include "shell/UpdateCheck.h"
#include "shell/win32/InternetFetch.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/LinkLabel.h"

class TProgressWindow;

// Offers a newer version; the button opens the download page and closes with mrOk.
class TUpdateFoundForm : public TForm {
public:
  TUpdateFoundForm(HWND Owner, const TUpdateCheck& Check, std::string Local, std::string Remote, std::string Page);
  TGroupBox Box;
  TImage Icon;
  TLabel Info;
  TButton Download;
  // Runs the download page through the shell; the tests replace it.
  std::function<void(const std::string& Page)> OpenPage;

protected:
  void CreateParams(TCreateParams& Params) override;
  void FormCreate() override;

private:
  HWND FOwner;
  const TUpdateCheck& FCheck;
  std::string FLocal, FRemote, FPage;
  TDerivedFont FBold{true, false};
};

class TWin32UpdateCheckHost : public IUpdateCheckHost {
public:
  explicit TWin32UpdateCheckHost(TForm* Owner, const TUpdateCheck& Check);
  ~TWin32UpdateCheckHost() override;
  TProgramVersion ReadProgramVersion() override;
  void ShowWait(const std::string& Text) override;
  void HideWait() override;
  // On a worker behind the wait window, which the user may close to cancel.
  TVersionFile ReadVersionFile(const std::string& Address) override;
  void ShowUpdateFound(const std::string& Local, const std::string& Remote, const std::string& Page) override;
  void ShowMessage(const std::string& Text, TMsgDlgType Type) override;

  // For the connection and each wait for data.
  DWORD TimeoutMs = 90000;
  // Answers a 407 on the worker; the system's proxy password dialog unless a test sets its own.
  std::function<DWORD(HINTERNET Request)> ProxyDialog;
  // The wait window while it shows.
  TProgressWindow* Wait() const { return FWait.get(); }

private:
  TForm* FOwner;
  const TUpdateCheck& FCheck;
  std::unique_ptr<TProgressWindow> FWait;
};

// UpdateChecker's checks with their windows over Owner (may be nullptr): on demand with every
// outcome shown, and the weekly automatic one.
void RunUpdateCheckNow(TForm* Owner);
void RunUpdateCheckAuto(TForm* Owner);
