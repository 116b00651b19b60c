#pragma once
// The program file's own version: the four numbers of its fixed version information.
#include "shell/UpdateCheck.h"

// Raises ECannotReadLocal with the system's message when the file has no readable version block.
TProgramVersion GetProgramVersion();
