#pragma once
// The running program's file.
#include <string>

// The full path of the process's main module, as the system reports it.
std::string ProgramPath();
