#include "stats/AppDescription.h"

// Program files of the host carry no version information.
std::string ReadFileDescription(const std::string&) { return {}; }
