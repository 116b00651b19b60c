#pragma once
// A form: a C++ object behind one top-level window. Construct it, then Create() makes the window
// (CreateParams decides its class and styles) and runs FormCreate; the object outlives its window
// until its owner deletes it, or until Release() when it frees itself on close.
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

struct TCreateParams {
  std::wstring ClassName;
  std::wstring Caption;
  DWORD Style = WS_OVERLAPPEDWINDOW;
  DWORD ExStyle = 0;
  UINT ClassStyle = CS_DBLCLKS;
  int X = CW_USEDEFAULT, Y = CW_USEDEFAULT, Width = CW_USEDEFAULT, Height = CW_USEDEFAULT;
  HWND WndParent = nullptr;
};

struct TMessage {
  UINT Msg;
  WPARAM WParam;
  LPARAM LParam;
  LRESULT Result = 0;
};

class TForm {
public:
  TForm() = default;
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  // Makes the window and runs FormCreate. Raises when the window cannot be made.
  void Create();
  HWND Handle() const { return FHandle; }

  void Show();
  void Hide();
  bool Visible() const;
  // Asks FormClose: it may refuse (caNone), hide, minimise, or free the form.
  void Close();
  // Shows the form modally until ModalResult becomes non-zero (a close sets mrCancel) and FormClose
  // accepts; the program's other top-level windows are disabled meanwhile.
  int ShowModal();
  int ModalResult = mrNone;
  // Destroys the window and frees the form once the current message is done.
  void Release();
  // Brought to the front with its caption and taskbar button flashed once.
  void BringToFrontAndFlash();

  void SetCaption(const std::string& Caption);
  // The client area's size in 96-dpi units, scaled to the screen.
  void SetClientSize(int Width, int Height);
  // Centred on Other when it is visible, else on the work area of the screen.
  void CenterOn(HWND Other);
  // The open form behind a top-level window, or nullptr.
  static TForm* FromHandle(HWND Wnd);
  // Keyboard navigation between controls (IsDialogMessage) while this form is active.
  bool DialogKeys = false;
  // Key preview: sees the keys pressed in any of the active form's controls first; true takes the
  // key away from the control.
  std::function<bool(WPARAM Key)> OnKeyDown;
  bool IsModal() const { return FModal; }

protected:
  virtual void CreateParams(TCreateParams& Params);
  // The window procedure. An override calls the inherited one first, then handles its own messages.
  virtual void WndProc(TMessage& Message);
  virtual void FormCreate() {}
  virtual void FormShow() {}
  virtual void FormClose(TCloseAction& Action) {}
  virtual void FormDestroy() {}

private:
  friend class TApplication;
  static LRESULT CALLBACK StdWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  // FormDestroy, then the window goes; the object stays.
  void DestroyHandle();
  HWND FHandle = nullptr;
  bool FModal = false;
  bool FReleased = false;
  bool FDestroying = false;
};

// A dialog: a fixed frame with a caption and a close box, owned by Owner when given, with the dialog
// keys on.
class TDialogForm : public TForm {
public:
  explicit TDialogForm(HWND Owner) : FOwner(Owner) { DialogKeys = true; }

protected:
  void CreateParams(TCreateParams& Params) override;
  HWND FOwner;
};

// Creates a form that frees itself on close and shows it without waiting. The pointer is valid until
// the form closes.
template <class T, class... TArgs> T* ShowSelfFreeingForm(TArgs&&... Args) {
  auto* Form = new T(std::forward<TArgs>(Args)...);
  try {
    Form->Create();
  } catch (...) {
    delete Form;
    throw;
  }
  Form->Show();
  return Form;
}

// The program's visible, enabled top-level windows but Except are disabled (while a modal or wait
// window is up); EnableWindows gives them back, newest first.
std::vector<HWND> DisableOtherWindows(HWND Except);
void EnableWindows(const std::vector<HWND>& Windows);

// The open forms of the program, in creation order.
class TScreen {
public:
  const std::vector<TForm*>& Forms() const { return FForms; }
  // The first open form of class T, or nullptr.
  template <class T> T* FindForm() const {
    for (TForm* F : FForms)
      if (auto* Found = dynamic_cast<T*>(F)) return Found;
    return nullptr;
  }
  TForm* ActiveForm() const;

private:
  friend class TForm;
  std::vector<TForm*> FForms;
};
TScreen& Screen();
