#pragma once
// The name of the user the process runs as.
#include <string>

// False when the system cannot say.
bool SystemUserName(std::string& Name);
