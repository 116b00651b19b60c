/*
 * Returns an empty list of root certificates on this platform.
 */
#include "common/SystemCertificates.h"

std::vector<std::string> SystemRootCertificates() { return {}; }
