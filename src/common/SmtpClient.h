#pragma once
// A small SMTP client for sending one message per connection: greeting, EHLO (HELO for old servers),
// STARTTLS (required when asked for) or TLS from the start, AUTH PLAIN or LOGIN (a password set for
// a server that offers neither fails the login), the envelope, the data and QUIT. Each step
// answers whether the server accepted it; network, TLS and protocol failures count as refusals, and
// LastError tells what happened.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/Socket.h"

class TTlsStream;

enum TSmtpSecurity : uint8_t {
  ssNone,      // plain text
  ssStartTls,  // plain greeting, then STARTTLS when the server offers it
  ssTls,       // TLS from the connection's start
};

class TSmtpClient {
public:
  std::string Host;
  uint16_t Port = 25;
  std::string UserName;  // no login when empty
  std::string Password;
  TSmtpSecurity Security = ssNone;
  // Whether the password may go over a connection that is not encrypted. Off, a login that could
  // not be secured fails instead.
  bool AllowPlainLogin = true;
  std::string HeloName;  // the address literal of this end of the connection when empty
  int TimeoutMs = 60000;  // for the connection and for each reply

  TSmtpClient();
  ~TSmtpClient();
  TSmtpClient(const TSmtpClient&) = delete;
  TSmtpClient& operator=(const TSmtpClient&) = delete;

  // Connects and goes up to a logged-in session; false (and the connection closed) on failure.
  bool Login();
  // Size is announced only to servers that take it; 0 announces nothing.
  bool MailFrom(const std::string& Address, size_t Size);
  bool MailTo(const std::string& Address);
  // Message: the whole text, every line ending in CR LF; lines starting with "." are doubled here.
  bool MailData(const std::string& Message);
  // QUIT and close; nothing is raised.
  void Logout() noexcept;

  bool Encrypted() const { return FTls != nullptr; }
  // The server's extension keywords from the last EHLO, upper-case, without their parameters.
  const std::vector<std::string>& Extensions() const { return FExtensions; }
  // The last reply code (0 before any, or when the connection failed) and the reason of the last
  // failure, without the password.
  int ResultCode() const { return FCode; }
  const std::string& LastError() const { return FLastError; }

private:
  void Open();
  void Hello();
  void StartTls();
  void Authenticate();
  void Command(const std::string& Line, int Expected);
  // The reply must be Expected (any of its hundred when it ends in 00), or Also when that is set.
  void Expect(int Expected, const std::string& What, int Also = 0);
  int Send(const std::string& Line);
  int ReadReply();
  std::string ReadLine();
  void Write(const std::string& Data);
  bool HasExtension(const std::string& Name) const;
  std::vector<std::string> AuthMechanisms() const;
  // Runs Step, turning any network, TLS or protocol failure into false.
  template <typename F>
  bool Guard(F Step);
  void Disconnect() noexcept;

  TSocket FSocket;
  std::unique_ptr<TTlsStream> FTls;
  std::string FBuffer;  // received, not yet read as lines
  int FCode = 0;
  std::vector<std::string> FReplyLines;
  std::vector<std::string> FExtensions;
  std::vector<std::string> FAuthLines;  // the parameters of the AUTH keywords
  std::string FLastError;
  bool FLoggedIn = false;
};
