#include "ui/Graphics.h"

// The host has no colour scheme: every system colour reads as the window background.
TColor SystemColorRGB(int) { return clWhite; }
