/*
 * Supplies Windows system colours, by GetSysColor index, to the drawing code.
 */
#include <windows.h>

#include "ui/Graphics.h"

TColor SystemColorRGB(int Index) { return GetSysColor(Index); }
