#pragma once
// Absolute http URLs: split into their parts, and relative references resolved against a base.
#include <cstdint>
#include <string>

struct THttpUrl {
  std::string Host;      // without brackets or port
  uint16_t Port = 80;
  std::string Target;    // path and query, "/" when empty
};

// False when Url is not an absolute "http://" URL with a host and a valid port.
bool ParseHttpUrl(const std::string& Url, THttpUrl& Parts);

// Reference resolved against the absolute URL Base as a relative reference: a full URL stays as it
// is, "//host/x" takes the base's scheme, "/x" the base's authority, "x" and "../x" merge with the
// base's path; dot segments are removed.
std::string ResolveUrlReference(const std::string& Base, const std::string& Reference);
