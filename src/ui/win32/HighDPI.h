#pragma once
// Image lists rebuilt for the screen's resolution: the images keep their pixel size and sit centred
// in the larger cells, not stretched.
#include <windows.h>
#include <commctrl.h>

// Replaces List by a rebuilt list (the old one is destroyed); assign it to controls afterwards.
// Nothing happens at 96 pixels per inch.
void ScaleImageListForDPI(HIMAGELIST& List);
void ScaleImageListForDPIAt(HIMAGELIST& List, int PixelsPerInch);
