#pragma once
// The texts of the internet functions' error codes (12001 and up), as the update check shows them.
#include <cstdint>
#include <string>

// "Unknown error: <code>" for a code the table does not hold.
std::string InternetErrorText(uint32_t Code);
