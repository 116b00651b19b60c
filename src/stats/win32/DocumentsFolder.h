#pragma once
// The user's documents folder, where a report file is suggested to go.
#include <string>

// Empty when the system cannot say.
std::string DocumentsFolder();
