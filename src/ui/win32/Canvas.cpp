/*
 * Draws with GDI on a device context and on 32-bit DIB sections that can also be changed pixel by
 * pixel. Each bitmap keeps its section selected into a memory DC with a canvas over it, so canvas
 * calls and direct writes reach the same memory. GDI may hold calls back in a batch, so Pixels()
 * flushes before handing out the memory. Colours pass through ColorToRGB on their way in, and the
 * bitmap methods then swap red and blue, as pixels store them the other way round.
 */
#include "ui/win32/Canvas.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "common/Exceptions.h"
#include "common/win32/Wide.h"
#include "platform/win32/OSError.h"
#include "ui/HighDPI.h"

namespace {

COLORREF RGBOf(TColor C) { return ColorToRGB(C); }

}  // namespace

// --- TCanvas ---

TCanvas::TCanvas(HDC DC)
    : FDC(DC), FOriginalPen(GetCurrentObject(DC, OBJ_PEN)), FOriginalFont(GetCurrentObject(DC, OBJ_FONT)) {}

// The DC must still exist here. The original objects go back in first, because GDI does not delete
// a pen that is still selected into a DC.
TCanvas::~TCanvas() {
  SelectObject(FDC, FOriginalPen);
  SelectObject(FDC, FOriginalFont);
  if (FPen) DeleteObject(FPen);
  if (FFont) DeleteObject(FFont);
}

namespace {

// Selects New into DC in place of Old, which is freed.
template <class H> void Replace(HDC DC, H& Old, H New) {
  // Raised before anything changes, so after a failure the old object is still selected and owned.
  if (!New) RaiseLastOSError();
  SelectObject(DC, New);
  if (Old) DeleteObject(Old);
  Old = New;
}

}  // namespace

void TCanvas::SetPen(TColor Color, int Width) { Replace(FDC, FPen, CreatePen(PS_SOLID, Width, RGBOf(Color))); }

void TCanvas::MoveTo(int X, int Y) { MoveToEx(FDC, X, Y, nullptr); }
void TCanvas::LineTo(int X, int Y) { ::LineTo(FDC, X, Y); }

void TCanvas::Polyline(const std::vector<POINT>& Points) {
  if (!Points.empty()) ::Polyline(FDC, Points.data(), static_cast<int>(Points.size()));
}

void TCanvas::FillRect(const TRect& R, TColor Color) {
  // The stock DC brush paints in the colour set on the DC, so no brush has to be made and freed
  // for each fill.
  SetDCBrushColor(FDC, RGBOf(Color));
  const RECT W = ToRECT(R);
  ::FillRect(FDC, &W, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void TCanvas::FrameRect(const TRect& R, TColor Color) {
  SetDCBrushColor(FDC, RGBOf(Color));
  const RECT W = ToRECT(R);
  ::FrameRect(FDC, &W, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

namespace {

// Step I of Steps from A to B, each channel on its own.
TColor MixColor(TColor A, TColor B, int I, int Steps) {
  // Dividing by Steps - 1 makes the last step land exactly on To: from 0 to 255 in 5 steps gives
  // 0, 63, 127, 191, 255. A single step would divide by zero, so it yields From.
  auto Mix = [&](int From, int To) { return Steps > 1 ? From + (To - From) * I / (Steps - 1) : From; };
  return static_cast<TColor>(Mix(RedOf(A), RedOf(B)) | Mix(GreenOf(A), GreenOf(B)) << 8 |
                             Mix(BlueOf(A), BlueOf(B)) << 16);
}

}  // namespace

void TCanvas::VerticalGradient(const TRect& R, TColor Top, TColor Bottom) {
  // Resolved before mixing, since a system colour carries an index and not channels that could be
  // blended.
  const TColor A = RGBOf(Top), B = RGBOf(Bottom);
  for (int Y = 0; Y < R.Height(); ++Y) FillRect({R.Left, R.Top + Y, R.Right, R.Top + Y + 1}, MixColor(A, B, Y, R.Height()));
}

void TCanvas::HorizontalGradient(const TRect& R, TColor Left, TColor Right) {
  const TColor A = RGBOf(Left), B = RGBOf(Right);
  for (int X = 0; X < R.Width(); ++X) FillRect({R.Left + X, R.Top, R.Left + X + 1, R.Bottom}, MixColor(A, B, X, R.Width()));
}

void TCanvas::SetFont(const TFontSpec& Font) {
  // FFont is tested too: before the first call FFontSpec holds only its defaults, and a request
  // equal to them would otherwise leave the DC's own font in use.
  if (FFont && Font == FFontSpec) return;
  // Points are 1/72 inch, so size 9 at 96 dots per inch gives -12. The minus sign asks for
  // character height, without the internal leading that a positive cell height includes.
  const int Height = -MulDivRound(Font.Size, ScreenPixelsPerInch(), 72);
  Replace(FDC, FFont,
          CreateFontW(Height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, ToWide(Font.Name).c_str()));
  // Recorded only once the font is in place; after a failed creation the same request is tried
  // again.
  FFontSpec = Font;
}

SIZE TCanvas::TextExtent(const std::string& Text) const {
  const std::wstring W = ToWide(Text);
  SIZE S{0, 0};
  GetTextExtentPoint32W(FDC, W.c_str(), static_cast<int>(W.size()), &S);
  return S;
}

void TCanvas::SetTextColor(TColor Color) { ::SetTextColor(FDC, RGBOf(Color)); }
void TCanvas::SetTransparentText() { SetBkMode(FDC, TRANSPARENT); }

void TCanvas::SetTextBackground(TColor Color) {
  SetBkMode(FDC, OPAQUE);
  SetBkColor(FDC, RGBOf(Color));
}

void TCanvas::TextOut(int X, int Y, const std::string& Text) {
  const std::wstring W = ToWide(Text);
  ::TextOutW(FDC, X, Y, W.c_str(), static_cast<int>(W.size()));
}

int TCanvas::DrawText(TRect& R, const std::string& Text, UINT Flags) {
  std::wstring W = ToWide(Text);
  RECT WR = ToRECT(R);
  const int H = ::DrawTextW(FDC, W.data(), static_cast<int>(W.size()), &WR, Flags);
  // With DT_CALCRECT nothing is drawn and DrawTextW changes the rectangle to fit the text; copying
  // it back gives the caller that box.
  R = {WR.left, WR.top, WR.right, WR.bottom};
  return H;
}

void TCanvas::Draw(int X, int Y, const TDIBBitmap& Source) {
  if (!Source.Empty()) BitBlt(FDC, X, Y, Source.Width(), Source.Height(), Source.DC(), 0, 0, SRCCOPY);
}

void TCanvas::StretchDraw(const TRect& R, const TDIBBitmap& Source) {
  if (Source.Empty()) return;
  const int Old = SetStretchBltMode(FDC, HALFTONE);
  // Windows wants the brush origin set again after switching to HALFTONE, or the pattern may be
  // misaligned. The stretch mode is restored below, the origin stays at (0, 0).
  SetBrushOrgEx(FDC, 0, 0, nullptr);
  StretchBlt(FDC, R.Left, R.Top, R.Width(), R.Height(), Source.DC(), 0, 0, Source.Width(), Source.Height(), SRCCOPY);
  SetStretchBltMode(FDC, Old);
}

// --- TDIBBitmap ---

TDIBBitmap::TDIBBitmap() : FDC(CreateCompatibleDC(nullptr)) {
  if (!FDC) RaiseLastOSError();
  FCanvas = std::make_unique<TCanvas>(FDC);
}

TDIBBitmap::~TDIBBitmap() {
  // The canvas selects objects back into FDC as it goes, so it must be destroyed before DeleteDC;
  // left to member destruction it would come after.
  FCanvas.reset();
  if (FBitmap) {
    SelectObject(FDC, FOriginalBitmap);
    DeleteObject(FBitmap);
  }
  DeleteDC(FDC);
}

// Negative sizes count as 0, and a size with one side 0 empties the bitmap: SetSize(10, 0) ends as
// 0 by 0. When the size changes, pointers got from Pixels() are no longer valid.
void TDIBBitmap::SetSize(int Width, int Height) {
  Width = std::max(0, Width);
  Height = std::max(0, Height);
  if (Width == FWidth && Height == FHeight) return;
  HBITMAP New = nullptr;
  void* Bits = nullptr;
  if (Width > 0 && Height > 0) {
    BITMAPINFO Info{};
    Info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    Info.bmiHeader.biWidth = Width;
    Info.bmiHeader.biHeight = -Height;  // top down
    Info.bmiHeader.biPlanes = 1;
    Info.bmiHeader.biBitCount = 32;
    Info.bmiHeader.biCompression = BI_RGB;
    New = CreateDIBSection(nullptr, &Info, DIB_RGB_COLORS, &Bits, nullptr, 0);
    if (!New) RaiseLastOSError();
    const HGDIOBJ Old = SelectObject(FDC, New);
    // Only a selection made while no section is held returns the DC's own bitmap; later ones
    // return the section that is deleted below.
    if (!FBitmap) FOriginalBitmap = Old;
  } else if (FBitmap) {
    SelectObject(FDC, FOriginalBitmap);
  }
  if (FBitmap) DeleteObject(FBitmap);
  FBitmap = New;
  FBits = static_cast<uint32_t*>(Bits);
  FWidth = New ? Width : 0;
  FHeight = New ? Height : 0;
  FPremultiplied = false;
}

void TDIBBitmap::Assign(const TDIBBitmap& Source) {
  if (&Source == this) return;
  SetSize(Source.Width(), Source.Height());
  // Rows of 4-byte pixels need no padding, so the whole image is one run. An empty bitmap has no
  // memory to copy.
  if (!Empty()) std::copy(Source.Pixels(), Source.Pixels() + size_t(FWidth) * FHeight, Pixels());
  // Set last, because SetSize clears the flag when it changes the size.
  FPremultiplied = Source.FPremultiplied;
}

uint32_t* TDIBBitmap::Pixels() {
  GdiFlush();
  return FBits;
}

const uint32_t* TDIBBitmap::Pixels() const {
  GdiFlush();
  return FBits;
}

TColor TDIBBitmap::PixelColor(int X, int Y) const {
  TFX_ASSERT(X >= 0 && X < FWidth && Y >= 0 && Y < FHeight);
  const uint32_t P = Pixels()[size_t(Y) * FWidth + X];
  // Swaps red and blue and drops alpha: pixel 0xFF102030 becomes colour 0x00302010.
  return (P >> 16 & 0xFF) | (P & 0xFF00) | (P & 0xFF) << 16;
}

uint8_t TDIBBitmap::PixelAlpha(int X, int Y) const {
  TFX_ASSERT(X >= 0 && X < FWidth && Y >= 0 && Y < FHeight);
  return Pixels()[size_t(Y) * FWidth + X] >> 24;
}

void TDIBBitmap::DottedLine(int X0, int Y0, int X1, int Y1, TColor Color) {
  TFX_ASSERT(X0 == X1 || Y0 == Y1);
  const TColor C = ColorToRGB(Color);
  const uint32_t Pixel = BlueOf(C) | GreenOf(C) << 8 | RedOf(C) << 16;
  const int SX = X1 > X0 ? 1 : X1 < X0 ? -1 : 0, SY = Y1 > Y0 ? 1 : Y1 < Y0 ? -1 : 0;
  const int Length = std::abs(X1 - X0) + std::abs(Y1 - Y0);
  uint32_t* P = Pixels();
  // From (0, 0) to (10, 0) the dots fall at X = 0, 4 and 8. Each is clipped by itself, so a start
  // outside the bitmap does not shift the pattern.
  for (int I = 0; I < Length; I += 4) {
    const int X = X0 + SX * I, Y = Y0 + SY * I;
    if (X >= 0 && X < FWidth && Y >= 0 && Y < FHeight) P[size_t(Y) * FWidth + X] = Pixel;
  }
}

void TDIBBitmap::VerticalLine(int X, int Top, int Bottom, TColor Color) {
  // An empty bitmap also returns here, as its width is 0, so FBits is not null below.
  if (X < 0 || X >= FWidth) return;
  Top = std::max(Top, 0);
  Bottom = std::min(Bottom, FHeight);
  if (Top >= Bottom) return;
  const TColor C = ColorToRGB(Color);
  // The alpha byte is left 0; SetOpaqueAlpha fills it in afterwards where it matters.
  const uint32_t Pixel = BlueOf(C) | GreenOf(C) << 8 | RedOf(C) << 16;
  uint32_t* P = FBits + size_t(Top) * FWidth + X;
  for (int Y = Top; Y < Bottom; ++Y, P += FWidth) *P = Pixel;
}

void TDIBBitmap::SetOpaqueAlpha() {
  uint32_t* P = Pixels();
  // At alpha 255 plain and premultiplied channels are equal, so the colours can stay as they are.
  for (size_t I = 0, N = size_t(FWidth) * FHeight; I < N; ++I) P[I] |= 0xFF000000;
  FPremultiplied = true;
}

void TDIBBitmap::SaveToFile(const std::string& FileName) const {
  const uint32_t PixelBytes = uint32_t(FWidth) * FHeight * 4;
  BITMAPFILEHEADER File{};
  BITMAPINFOHEADER Info{};
  File.bfType = 0x4D42;  // "BM"
  File.bfOffBits = sizeof File + sizeof Info;
  File.bfSize = File.bfOffBits + PixelBytes;
  Info.biSize = sizeof Info;
  Info.biWidth = FWidth;
  // A negative height marks the rows as top down, so memory can be written out as it lies.
  Info.biHeight = -FHeight;
  Info.biPlanes = 1;
  Info.biBitCount = 32;
  Info.biCompression = BI_RGB;
  Info.biSizeImage = PixelBytes;
  FILE* F = _wfopen(ToWide(FileName).c_str(), L"wb");
  if (!F) throw Exception("Cannot create file " + FileName);
  bool Ok = fwrite(&File, sizeof File, 1, F) == 1 && fwrite(&Info, sizeof Info, 1, F) == 1;
  if (PixelBytes) Ok = Ok && fwrite(Pixels(), PixelBytes, 1, F) == 1;
  // fclose stands first so that the file is closed even after a failed write. Its result counts
  // too, as buffered data may only reach the disk then.
  Ok = fclose(F) == 0 && Ok;
  if (!Ok) throw Exception("Cannot write file " + FileName);
}
