#pragma once
// The settings password is stored only as a salted one-way hash: PBKDF2 with SHA-256 over a random
// salt, kept as "$pbkdf2-sha256$" iterations "$" salt "$" hash (base64). A stored text in any other
// form is a clear password written by an earlier version, accepted once and then replaced.
#include <string>

constexpr int PasswordHashIterations = 100000;

std::string HashSettingsPassword(const std::string& Password, int Iterations = PasswordHashIterations);
bool IsPasswordHash(const std::string& Stored);
// Whether Password matches Stored (a hash, or an old clear value); compared in constant time.
bool CheckSettingsPassword(const std::string& Stored, const std::string& Password);
