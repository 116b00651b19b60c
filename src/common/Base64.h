#pragma once
// Base64 of bytes held in a std::string (RFC 4648 alphabet, with padding).
#include <optional>
#include <string>

std::string EncodeBase64(const std::string& Bytes);
// Nothing for text that is not base64.
std::optional<std::string> DecodeBase64(const std::string& Text);
