#pragma once
// A "please wait" window with a changeable text. While it is up the program's other windows are
// disabled, and the user cannot close it: it goes when its TProgressWindow is destroyed. A window
// made cancellable records the user's Escape or close instead, for the work it waits for.
#include <memory>
#include <string>
#include <vector>

#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"

class TWaitForm : public TForm {
public:
  explicit TWaitForm(HWND Owner) : FOwner(Owner) {}
  TImage Image;
  TLabel Info;
  bool Cancellable = false;
  bool CancelAsked = false;

protected:
  void CreateParams(TCreateParams& Params) override;
  void FormCreate() override;
  void FormClose(TCloseAction& Action) override { Action = caNone; }
  void WndProc(TMessage& Message) override;

private:
  HWND FOwner;
};

class TProgressWindow {
public:
  // Shows the wait window centred on Owner when Owner is visible, else on the screen.
  explicit TProgressWindow(TForm* Owner, bool Cancellable = false);
  ~TProgressWindow();
  TProgressWindow(const TProgressWindow&) = delete;
  TProgressWindow& operator=(const TProgressWindow&) = delete;

  // The text, then Update.
  void SetLabelText(const std::string& Text);
  // Handles the messages waiting now: callers change only their own window's state meanwhile.
  void Update();
  TWaitForm& Form() { return *FForm; }
  // The user asked to stop waiting (a cancellable window only).
  bool CancelAsked() const { return FForm->CancelAsked; }

private:
  std::unique_ptr<TWaitForm> FForm;
  std::vector<HWND> FDisabled;
};
