#pragma once
// The program as wWinMain runs it; returns the exit code.
int RunTrafnix();
