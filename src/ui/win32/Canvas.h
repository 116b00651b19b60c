#pragma once
// A small canvas over GDI: a device context with the pen, font and colours the program draws with,
// and off-screen 32-bit bitmaps (DIB sections) whose pixels can also be read and written directly.
// Colours are TColor (0x00BBGGRR, system colours resolved at use).
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/Graphics.h"

inline RECT ToRECT(const TRect& R) { return {R.Left, R.Top, R.Right, R.Bottom}; }
// The plain RGB value of a system colour by its COLOR_ index.
inline TColor SystemColor(int Index) { return ColorToRGB(clSystemColor | static_cast<TColor>(Index)); }

class TDIBBitmap;

class TCanvas {
public:
  // Draws on DC, which stays the caller's; the pen and font this canvas made are freed with it.
  explicit TCanvas(HDC DC);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;
  HDC Handle() const { return FDC; }

  void SetPen(TColor Color, int Width);
  void MoveTo(int X, int Y);
  // Up to, not including, (X, Y).
  void LineTo(int X, int Y);
  void Polyline(const std::vector<POINT>& Points);

  void FillRect(const TRect& R, TColor Color);
  // A one-pixel frame just inside R.
  void FrameRect(const TRect& R, TColor Color);
  // Row by row from Top at the first row to Bottom at the last.
  void VerticalGradient(const TRect& R, TColor Top, TColor Bottom);
  // Column by column from Left at the first column to Right at the last.
  void HorizontalGradient(const TRect& R, TColor Left, TColor Right);

  void SetFont(const TFontSpec& Font);
  const TFontSpec& Font() const { return FFontSpec; }
  SIZE TextExtent(const std::string& Text) const;
  void SetTextColor(TColor Color);
  // Text drawn over what is there, or on a box of Color.
  void SetTransparentText();
  void SetTextBackground(TColor Color);
  void TextOut(int X, int Y, const std::string& Text);
  // DrawTextW with its DT_ flags; returns the text's height.
  int DrawText(TRect& R, const std::string& Text, UINT Flags);

  void Draw(int X, int Y, const TDIBBitmap& Source);
  void StretchDraw(const TRect& R, const TDIBBitmap& Source);

private:
  HDC FDC;
  HGDIOBJ FOriginalPen, FOriginalFont;
  HPEN FPen = nullptr;
  HFONT FFont = nullptr;
  TFontSpec FFontSpec;
};

// An off-screen top-down 32-bit bitmap with its own memory DC and canvas.
class TDIBBitmap {
public:
  TDIBBitmap();
  ~TDIBBitmap();
  TDIBBitmap(const TDIBBitmap&) = delete;
  TDIBBitmap& operator=(const TDIBBitmap&) = delete;

  // A new size gives new, black pixels; the same size keeps them. Raises when GDI cannot make it.
  void SetSize(int Width, int Height);
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  bool Empty() const { return FWidth == 0 || FHeight == 0; }
  // A copy of Source's size and pixels.
  void Assign(const TDIBBitmap& Source);

  TCanvas& Canvas() { return *FCanvas; }
  const TCanvas& Canvas() const { return *FCanvas; }
  HDC DC() const { return FDC; }
  HBITMAP Handle() const { return FBitmap; }

  // Rows top down, each pixel 0xAARRGGBB; GDI's pending drawing is finished first.
  uint32_t* Pixels();
  const uint32_t* Pixels() const;
  TColor PixelColor(int X, int Y) const;
  uint8_t PixelAlpha(int X, int Y) const;
  // One-pixel dots 4 pixels apart from (X0, Y0) toward, not including, (X1, Y1), on a horizontal or
  // vertical line; written directly, as GDI's dash styles differ between systems.
  void DottedLine(int X0, int Y0, int X1, int Y1, TColor Color);
  // The pixels of column X from Top down to, not including, Bottom, written directly: what a
  // one-pixel pen draws from (X, Bottom - 1) to (X, Top - 1), without a GDI call per column. GDI's
  // pending drawing is not finished first: call Pixels() once before a run of these.
  void VerticalLine(int X, int Top, int Bottom, TColor Color);
  // Every alpha byte 255; the pixels then count as premultiplied.
  void SetOpaqueAlpha();
  bool Premultiplied() const { return FPremultiplied; }

  // As a 32-bit BMP file. Raises on failure.
  void SaveToFile(const std::string& FileName) const;

private:
  HDC FDC;
  HBITMAP FBitmap = nullptr;
  HGDIOBJ FOriginalBitmap = nullptr;
  uint32_t* FBits = nullptr;
  int FWidth = 0, FHeight = 0;
  bool FPremultiplied = false;
  std::unique_ptr<TCanvas> FCanvas;
};
