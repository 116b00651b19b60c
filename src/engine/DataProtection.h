#pragma once
// The user's data protection seam: on Windows CryptProtectData, which ties the bytes to the user
// account and computer; on the host a stand-in. Stored secrets are kept as ProtectedValueMarker
// followed by the base64 of the protected bytes.
#include <optional>
#include <string>

class IDataProtector {
public:
  virtual ~IDataProtector() = default;
  virtual std::string Protect(const std::string& Clear) = 0;
  // Nothing when the bytes were not protected by this user (another account, another computer).
  virtual std::optional<std::string> Unprotect(const std::string& Protected) = 0;
};

IDataProtector& DataProtector();
// Installs Override (not owned); nullptr restores the system's.
void SetDataProtector(IDataProtector* Override);
IDataProtector& SystemDataProtector();

// Begins with a character no password typed in a text box holds.
extern const char ProtectedValueMarker[];

// The text to store for a secret; an empty secret is stored empty.
std::string ProtectForStore(const std::string& Clear);
// Unmarked text is an old clear value and comes back unchanged; a marked value that cannot be
// unprotected gives nothing.
std::optional<std::string> UnprotectFromStore(const std::string& Stored);
