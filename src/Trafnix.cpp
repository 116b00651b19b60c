// The program entry.
#include <windows.h>

#include "shell/win32/ProgramEntry.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return RunTrafnix(); }
