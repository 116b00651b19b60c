#pragma once
// The colour lists: a drop-down list of the named palette (ui/ColorBoxColors.h) followed by the
// standard and extended colours, each entry drawn as a plain swatch without its name. A colour that
// none of them holds gets an entry of its own at the end, so that it is shown and kept.
#include "ui/Graphics.h"
#include "ui/win32/Control.h"
#include "ui/win32/Controls.h"

class TColorBox : public TControl {
public:
  void Create(HWND Parent, int X, int Y, int Width);
  int Count() const;
  TColor Colors(int Index) const;
  int ItemIndex() const;
  void SetItemIndex(int Index);
  // The selected entry's colour; black when none is selected.
  TColor Selected() const;
  // Selects the first entry of Color.
  void SetSelected(TColor Color);
  // After the user picked an entry.
  std::function<void()> OnChange;
  void Command(WORD Code) override;
  bool DrawItem(DRAWITEMSTRUCT& Item) override;

private:
  void AddEntry(const std::string& Name, TColor Color);
  int FCustomIndex = -1;
};

// A panel filled with one colour and a centred caption; a double click asks for a new colour.
class TColorPanel : public TWinControl {
public:
  void Create(HWND Parent, int X, int Y, int Width, int Height);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  void SetCaption(const std::string& Value);
  const std::string& Caption() const { return FCaption; }
  std::function<void()> OnDblClick;
  void PaintTo(TCanvas& Target) override;

protected:
  const wchar_t* WindowClassName() const override { return L"TColorPanel"; }
  LRESULT WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) override;

private:
  TColor FColor = clWhite;
  std::string FCaption;
};

// The system's colour dialogue, fully open; true with the choice on OK.
bool PickColor(HWND Owner, TColor& Color);
