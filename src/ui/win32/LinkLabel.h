#pragma once
// A label that reads as a link (underlined, navy blue, the hand pointer) and is clicked like a
// button; and the control font made bold, for labels that stand out.
#include <windows.h>

#include <functional>
#include <string>

#include "ui/win32/Controls.h"

// A font derived from the control font, freed with its holder.
class TDerivedFont {
public:
  TDerivedFont(bool Bold, bool Underline);
  ~TDerivedFont();
  TDerivedFont(const TDerivedFont&) = delete;
  TDerivedFont& operator=(const TDerivedFont&) = delete;
  HFONT Handle() const { return FFont; }
  void ApplyTo(const TControl& Control) const;

private:
  HFONT FFont;
};

class TLinkLabel : public TLabel {
public:
  TLinkLabel() : FFont(false, true) {}
  void Create(HWND Parent, const std::string& Caption, int X, int Y, int Width, int Height);
  std::function<void()> OnClick;
  void Click();
  void Command(WORD Code) override;

private:
  static LRESULT CALLBACK SubclassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id,
                                       DWORD_PTR Data);
  TDerivedFont FFont;
};
