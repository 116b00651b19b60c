#pragma once
// Child-window controls of a form. Each object owns its window. Positions and sizes are given for
// 96 dots per inch and scaled to the screen (ui/HighDPI.h). The parent (a form or a panel) hands
// the control its own notifications (WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR...), so a control's events
// are plain callbacks.
#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

class TControl {
public:
  TControl() = default;
  virtual ~TControl();
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  HWND Handle() const { return FHandle; }
  // The control behind a window, or nullptr.
  static TControl* FromHandle(HWND Wnd);

  void SetBounds(int X, int Y, int Width, int Height);  // 96-dpi units
  void SetText(const std::string& Text);
  std::string Text() const;
  void SetVisible(bool Value);
  bool Visible() const;
  void SetEnabled(bool Value);
  bool Enabled() const;
  void SetFocus();
  // The tool tip shown while the mouse rests on the control; empty: none.
  void SetHint(const std::string& Text);
  std::string Hint() const;

  // Notifications handed over by the parent.
  virtual void Command(WORD Code) {}
  virtual bool Notify(NMHDR& Header, LRESULT& Result) { return false; }
  // A brush for WM_CTLCOLOR..., or nullptr for the default colours.
  virtual HBRUSH CtlColor(HDC DC) { return nullptr; }
  // WM_DRAWITEM of an owner-drawn control; false leaves it to the system.
  virtual bool DrawItem(DRAWITEMSTRUCT& Item) { return false; }

protected:
  // Makes the window as a child of Parent; raises when it cannot be made.
  void CreateHandle(HWND Parent, const wchar_t* ClassName, DWORD Style, DWORD ExStyle, int X, int Y, int Width,
                    int Height, const std::string& Text, int Id = 0);

private:
  HWND FHandle = nullptr;
};

// Hands a parent's message to the control it concerns; true when the control handled it.
bool ReflectToControl(HWND Parent, UINT Msg, WPARAM WParam, LPARAM LParam, LRESULT& Result);
// Clicks the visible, enabled button with the identifier Id among Parent's descendants (what the
// dialog keys Enter and Escape ask for); false when there is none.
bool ClickButtonById(HWND Parent, int Id);

// The font of the program's controls: the system's message font.
HFONT ControlFont();

class TButton : public TControl {
public:
  void Create(HWND Parent, const std::string& Caption, int X, int Y, int Width = 75, int Height = 25);
  std::function<void()> OnClick;
  // Set on the form when clicked, as a modal result.
  int ModalResult = 0;
  // The button pressed by Enter, drawn as the default one.
  void SetDefault();
  // The button pressed by Escape.
  void SetCancel();
  void Click();
  void Command(WORD Code) override;
};

class TLabel : public TControl {
public:
  enum TAlignment { taLeft, taCenter, taRight };
  // Word-wrapped text.
  void Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height,
              TAlignment Alignment = taLeft);
  void SetFontColor(COLORREF Color);
  // The height the text needs at the label's width, in screen pixels.
  int TextHeight() const;
  HBRUSH CtlColor(HDC DC) override;

private:
  COLORREF FColor = CLR_INVALID;
};

class TEdit : public TControl {
public:
  // ExtraStyle ES_PASSWORD shows typed characters as round dots; ES_NUMBER takes digits only.
  void Create(HWND Parent, const std::string& Text, int X, int Y, int Width, int Height = 21, DWORD ExtraStyle = 0);
  std::function<void()> OnChange;
  void Command(WORD Code) override;
};

class TUpDown : public TControl {
public:
  // Placed at the right edge of Buddy, whose text shows the position.
  void Create(HWND Parent, TEdit& Buddy);
  int Position() const;
  void SetPosition(int Value);
  int Min() const;
  int Max() const;
  void SetRange(int Min, int Max);
  void SetIncrement(int Value);
  // Before the arrows change the position; clearing AllowChange keeps it.
  std::function<void(bool& AllowChange)> OnChanging;
  bool Notify(NMHDR& Header, LRESULT& Result) override;
};

class TCheckable : public TControl {
public:
  bool Checked() const;
  void SetChecked(bool Value);
  std::function<void()> OnClick;
  void Command(WORD Code) override;
};

class TRadioButton : public TCheckable {
public:
  // FirstOfGroup starts a new group of radio buttons.
  void Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height = 17,
              bool FirstOfGroup = false);
};

class TCheckBox : public TCheckable {
public:
  void Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height = 17);
};

class TComboBox : public TControl {
public:
  // A drop-down list, or with Editable a box the user may also type into; Height is the height of
  // the open list.
  void Create(HWND Parent, int X, int Y, int Width, int Height = 150, bool Editable = false);
  void SetItems(const std::vector<std::string>& Items);
  int Count() const;
  std::string Item(int Index) const;
  int ItemIndex() const;
  void SetItemIndex(int Index);
  std::function<void()> OnChange;
  // The list is about to open, and has closed.
  std::function<void()> OnDropDown;
  std::function<void()> OnCloseUp;
  void Command(WORD Code) override;
};

class TGroupBox : public TControl {
public:
  void Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height);
};

// An etched horizontal line.
class TBevel : public TControl {
public:
  void Create(HWND Parent, int X, int Y, int Width);
};

// An icon picture; the icon stays owned by whoever gave it.
class TImage : public TControl {
public:
  void Create(HWND Parent, HICON Icon, int X, int Y, int Size);
};

// A plain container: its children's notifications reach them through it.
class TPanel : public TControl {
public:
  void Create(HWND Parent, int X, int Y, int Width, int Height);
};
