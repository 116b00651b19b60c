#pragma once
// Pixel sizes that the program sets in code are given for 96 dots per inch and scaled to the
// screen's resolution.
#include <cstdint>

// Number × Numerator ÷ Denominator in 64 bits, rounded to the nearest integer with halves away from
// zero, as the system's MulDiv; -1 for a zero Denominator or a result beyond 32 bits.
int32_t MulDivRound(int32_t Number, int32_t Numerator, int32_t Denominator);

// The screen's pixels per inch, read once.
int ScreenPixelsPerInch();
// Replaces the screen's value for the tests; 0 restores it.
void SetScreenPixelsPerInch(int Value);

int32_t ScaleByDPI(int32_t Value);
int32_t ScaleByDPIAt(int32_t Value, int PixelsPerInch);

// Where an image of the old size is drawn so that it sits centred in a cell of the new size.
struct TImageOffset {
  int X = 0, Y = 0;
};
TImageOffset CentredImageOffset(int OldWidth, int OldHeight, int NewWidth, int NewHeight);
