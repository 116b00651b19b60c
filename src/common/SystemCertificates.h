#pragma once
// The certificates the system trusts as roots, for TLS layers that do not read the system's store
// themselves: on Windows the user's "ROOT" store; on the host nothing (OpenSSL finds its own).
#include <string>
#include <vector>

// Each certificate in DER form.
std::vector<std::string> SystemRootCertificates();
