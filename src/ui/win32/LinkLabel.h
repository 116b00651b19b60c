#pragma once
// Label styles the program's own windows use beyond the plain control font: a font of its own
// (bold, larger), and a link label, blue and underlined with the hand pointer, that runs OnClick.
#include <functional>

#include "ui/win32/Controls.h"

// The control font with the given changes; owns the font and frees it.
class TDerivedFont {
public:
  // PointSize 0 keeps the control font's size.
  TDerivedFont(bool Bold, bool Underline, int PointSize = 0);
  ~TDerivedFont();
  TDerivedFont(const TDerivedFont&) = delete;
  TDerivedFont& operator=(const TDerivedFont&) = delete;
  HFONT Handle() const { return FFont; }
  // Sets the font on Control; the font must outlive the control's window.
  void ApplyTo(TControl& Control) const;

private:
  HFONT FFont = nullptr;
};

class TLinkLabel : public TLabel {
public:
  void Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height,
              TAlignment Alignment = taLeft);
  std::function<void()> OnClick;
  // What a click does: OnClick, unless the label is disabled.
  void Click();
  void Command(WORD Code) override;
};
