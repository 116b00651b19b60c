#pragma once
// The bar control of the graph window's rate bars without its drawing: range, position, colours and
// where the filled and empty parts, the gradient lines and the position text go. The Windows control
// (ui/win32/ALProgressBar.h) paints what this lays out.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/Graphics.h"

enum TProgressDirection : uint8_t { pdLeftToRight, pdRightToLeft, pdBottomToTop, pdTopToBottom };
enum TBarColorStyle : uint8_t { cs1Color, cs2Colors, cs3Colors };

// System colours of the default scheme.
constexpr TColor clBtnFace = clSystemColor | 15, clBtnShadow = clSystemColor | 16,
                 clBtnHighlight = clSystemColor | 20;
// The colour that stands for "nothing drawn" in a transparent bar's paint image.
constexpr TColor clTransparentKey = 0xFF00FF;

// Line Index (1-based) of Count lines from A to B, each channel A + MulDiv(Index - 1, B - A, Count - 1).
// An Index outside 1..Count raises.
TColor GradientLineColor(TColor A, TColor B, int Index, int Count);

// One run of gradient lines along the bar, in image order (left to right, top to bottom).
struct TGradientPart {
  int Start = 0, Length = 0;
  TColor From = 0, To = 0;
  bool operator==(const TGradientPart&) const = default;
};
// The runs of a gradient bar Length pixels long; none for cs1Color.
std::vector<TGradientPart> GradientParts(TProgressDirection Direction, TBarColorStyle Style, TColor C1, TColor C2,
                                         TColor C3, int Length);

class TCustomALProgressBar {
public:
  virtual ~TCustomALProgressBar() = default;

  // Asked for whenever what is shown changes; the host repaints.
  std::function<void()> OnInvalidate;

  // A value equal to the current one or outside Min..Max is ignored; false then.
  bool SetPosition(uint64_t Value);
  uint64_t Position() const { return FPosition; }
  uint64_t Min() const { return FMin; }
  void SetMin(uint64_t V) { ChangeStyle(FMin, V); }
  uint64_t Max() const { return FMax; }
  void SetMax(uint64_t V) { ChangeStyle(FMax, V); }
  TProgressDirection Direction() const { return FDirection; }
  void SetDirection(TProgressDirection V) { ChangeStyle(FDirection, V); }
  TBarColorStyle BarColorStyle() const { return FBarColorStyle; }
  void SetBarColorStyle(TBarColorStyle V) { ChangeStyle(FBarColorStyle, V); }
  TColor BarColor1() const { return FBarColor1; }
  void SetBarColor1(TColor V) { ChangeStyle(FBarColor1, V); }
  TColor BarColor2() const { return FBarColor2; }
  void SetBarColor2(TColor V) { ChangeStyle(FBarColor2, V); }
  TColor BarColor3() const { return FBarColor3; }
  void SetBarColor3(TColor V) { ChangeStyle(FBarColor3, V); }
  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor V) { ChangeStyle(FBackgroundColor, V); }
  bool ShowBorder() const { return FShowBorder; }
  void SetShowBorder(bool V) { ChangeStyle(FShowBorder, V); }
  TColor BorderColor1() const { return FBorderColor1; }
  void SetBorderColor1(TColor V) { ChangeStyle(FBorderColor1, V); }
  TColor BorderColor2() const { return FBorderColor2; }
  void SetBorderColor2(TColor V) { ChangeStyle(FBorderColor2, V); }
  bool ShowPosText() const { return FShowPosText; }
  void SetShowPosText(bool V) { ChangeStyle(FShowPosText, V); }
  bool Percentage() const { return FPercentage; }
  void SetPercentage(bool V) { ChangeStyle(FPercentage, V); }
  const std::string& PosTextPrefix() const { return FPosTextPrefix; }
  void SetPosTextPrefix(const std::string& V) { ChangeStyle(FPosTextPrefix, V); }
  const std::string& PosTextSuffix() const { return FPosTextSuffix; }
  void SetPosTextSuffix(const std::string& V) { ChangeStyle(FPosTextSuffix, V); }
  bool ShowPrefixOnly() const { return FShowPrefixOnly; }
  void SetShowPrefixOnly(bool V) { ChangeStyle(FShowPrefixOnly, V); }
  // The empty part is left undrawn, so what lies behind the bar shows there.
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool V) { ChangeStyle(FTransparent, V); }
  const TFontSpec& Font() const { return FFont; }
  void SetFont(const TFontSpec& V) { ChangeStyle(FFont, V); }
  bool Visible = true;

  void SetSize(int Width, int Height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

  // Layout of one paint, in the control's own coordinates.
  // Pixels along the bar: the length less the border.
  int BarLength() const;
  int FilledPixels() const;
  TRect InnerRect() const;
  // The empty part at the end the bar grows toward.
  TRect UnfilledRect() const;
  // Empty without position text.
  std::string PosText() const;

  // The cached bar image must be made again before it is drawn; BarImageBuilt clears the request.
  bool BarImageStale() const { return FBarImageStale; }
  void BarImageBuilt() { FBarImageStale = false; }

private:
  template <class T> void ChangeStyle(T& Field, const T& Value) {
    Field = Value;
    FBarImageStale = true;
    Invalidate();
  }
  void Invalidate() const {
    if (OnInvalidate) OnInvalidate();
  }
  bool Horizontal() const { return FDirection == pdLeftToRight || FDirection == pdRightToLeft; }

  uint64_t FPosition = 0, FMin = 0, FMax = 100;
  TProgressDirection FDirection = pdLeftToRight;
  TBarColorStyle FBarColorStyle = cs3Colors;
  TColor FBarColor1 = 0x008000, FBarColor2 = 0x00FFFF, FBarColor3 = 0x0000FF;
  TColor FBackgroundColor = clBtnFace;
  bool FShowBorder = true;
  TColor FBorderColor1 = clBtnShadow, FBorderColor2 = clBtnHighlight;
  bool FShowPosText = true;
  bool FPercentage = false;
  std::string FPosTextPrefix, FPosTextSuffix;
  bool FShowPrefixOnly = false;
  bool FTransparent = false;
  TFontSpec FFont;
  int FWidth = 200, FHeight = 20;
  bool FBarImageStale = true;
};
