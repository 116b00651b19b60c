#pragma once
// Frames placed on other windows: a file name with a "..." button, a number with an up-down control,
// and the OK and Cancel buttons side by side or stacked. Create them on their holder, then set their
// callbacks, filters and ranges.
#include <functional>
#include <string>

#include "ui/win32/Controls.h"

class TFrameFileChooser : public TPanel {
public:
  void Create(HWND Parent, int X, int Y, int Width = 245);
  TEdit EditFileName;
  TButton ButtonChooseFileName;

  std::string GetFileName() const { return EditFileName.Text(); }
  void SetFileName(const std::string& Name) { EditFileName.SetText(Name); }
  void SetFilter(const std::string& Description, const std::string& Mask);
  // Whether the edit's text names an existing file.
  bool FileExists() const;
  // A picked name holding a blank is put in double quotes.
  bool QuoteNames = false;
  // After an edit and after a pick, with the edit or the button as sender.
  std::function<void(TControl& Sender)> OnChange;

  // The open-file dialog, then ChooseFileName with the picked name.
  void ButtonChooseFileNameClick();
  // What a pick does: the name (quoted as set) into the edit, then OnChange.
  void ChooseFileName(const std::string& Name);

private:
  std::string FDescription, FMask;
};

// Values are 16-bit signed: a value, minimum or maximum outside that is held at its end.
class TFrameSpinEditor : public TPanel {
public:
  // Width takes the up-down arrows too: 46 fits three digits.
  void Create(HWND Parent, int X, int Y, int Width = 46);
  TEdit EditValue;
  TUpDown UpDownValue;

  int GetValue() const { return UpDownValue.Position(); }
  void SetValue(int Value);
  void SetMin(int Value);
  void SetMax(int Value);
  void SetIncrement(int Value);
  std::function<void()> OnChange;
  std::function<void(bool& AllowChange)> OnChanging;
};

class TModalControlFrame : public TPanel {
public:
  void Create(HWND Parent, int X, int Y);
  TButton OKButton;
  TButton CancelButton;
  void TranslateUI();
  // The frame's size at 96 dpi.
  virtual int FrameWidth() const { return 163; }
  virtual int FrameHeight() const { return 25; }

protected:
  virtual bool Stacked() const { return false; }
};

class TModalControlVerticalFrame : public TModalControlFrame {
public:
  int FrameWidth() const override { return 75; }
  int FrameHeight() const override { return 59; }

protected:
  bool Stacked() const override { return true; }
};
