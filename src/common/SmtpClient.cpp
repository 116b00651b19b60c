#include "common/SmtpClient.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "common/Base64.h"
#include "common/IPAddr.h"
#include "common/Resolver.h"
#include "common/TlsStream.h"

namespace {

class ESmtpError : public Exception {
public:
  using Exception::Exception;
};

constexpr size_t MaxReplySize = 1 << 20;

std::string UpperAscii(std::string S) {
  // toupper is undefined for negative values, which a plain char above 127 can be, hence the cast.
  for (char& C : S) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  return S;
}

// A command argument with a line break would end the command early and start another.
void CheckArgument(const std::string& Text) {
  if (Text.find_first_of("\r\n") != std::string::npos) throw ESmtpError("Line break in a command argument");
}

// In SMTP a line holding just "." ends the message, so a dot at the start of a line is doubled:
// ".a" goes out as "..a". The closing CR LF puts the final "." of MailData on a line of its own;
// an empty message needs none, as that "." already starts a line.
std::string DotStuffed(const std::string& Message) {
  std::string Out;
  Out.reserve(Message.size() + 16);
  bool LineStart = true;
  for (char C : Message) {
    if (LineStart && C == '.') Out += '.';
    Out += C;
    LineStart = C == '\n';
  }
  if (!Out.empty() && !(Out.size() >= 2 && Out.compare(Out.size() - 2, 2, "\r\n") == 0)) Out += "\r\n";
  return Out;
}

}  // namespace

TSmtpClient::TSmtpClient() = default;
TSmtpClient::~TSmtpClient() { Disconnect(); }

// Exceptions of other types, such as running out of memory, pass through to the caller.
template <typename F>
bool TSmtpClient::Guard(F Step) {
  try {
    Step();
    return true;
  } catch (const ESocketError& E) {
    FLastError = E.Message();
  } catch (const ETlsError& E) {
    FLastError = E.Message();
  } catch (const ESmtpError& E) {
    FLastError = E.Message();
  }
  return false;
}

void TSmtpClient::Write(const std::string& Data) {
  if (FTls) FTls->SendAll(Data);
  else FSocket.SendAll(Data);
}

// One received chunk may hold part of a line or several lines, so whatever follows the line feed
// stays in FBuffer for the next call. The size check stops a line that never ends.
std::string TSmtpClient::ReadLine() {
  for (;;) {
    const size_t End = FBuffer.find('\n');
    if (End != std::string::npos) {
      std::string Line = FBuffer.substr(0, End);
      FBuffer.erase(0, End + 1);
      if (!Line.empty() && Line.back() == '\r') Line.pop_back();
      return Line;
    }
    if (FBuffer.size() > MaxReplySize) throw ESmtpError("Reply too long");
    char Chunk[4096];
    const size_t N = FTls ? FTls->Receive(Chunk, sizeof Chunk) : FSocket.Receive(Chunk, sizeof Chunk, TimeoutMs);
    if (N == 0) throw ESmtpError("The server closed the connection");
    FBuffer.append(Chunk, N);
  }
}

int TSmtpClient::ReadReply() {
  FReplyLines.clear();
  size_t Total = 0;
  for (;;) {
    const std::string Line = ReadLine();
    Total += Line.size();
    // ReadLine limits a single line; this total limits a reply made of endless short ones.
    if (Total > MaxReplySize) throw ESmtpError("Reply too long");
    if (Line.size() < 3 || !std::all_of(Line.begin(), Line.begin() + 3, [](char C) { return C >= '0' && C <= '9'; }))
      throw ESmtpError("Not an SMTP reply: " + Line.substr(0, 80));
    FReplyLines.push_back(Line.size() > 4 ? Line.substr(4) : std::string());
    // A hyphen after the code announces more lines: "250-SIZE" goes on, while "250 OK" or a bare
    // "250" ends the reply.
    if (Line.size() == 3 || Line[3] != '-') {
      FCode = std::stoi(Line.substr(0, 3));
      return FCode;
    }
  }
}

int TSmtpClient::Send(const std::string& Line) {
  Write(Line + "\r\n");
  return ReadReply();
}

void TSmtpClient::Expect(int Expected, const std::string& What, int Also) {
  if (ReadReply() == Also && Also != 0) return;
  if (FCode / 100 != Expected / 100 || (Expected % 100 != 0 && FCode != Expected))
    throw ESmtpError(What + " refused: " + std::to_string(FCode) + " " +
                     (FReplyLines.empty() ? std::string() : FReplyLines.back()));
}

void TSmtpClient::Command(const std::string& Line, int Expected) {
  Write(Line + "\r\n");
  // Named by the command word only: an AUTH line carries the encoded password.
  Expect(Expected, Line.substr(0, Line.find(' ')));
}

bool TSmtpClient::HasExtension(const std::string& Name) const {
  return std::find(FExtensions.begin(), FExtensions.end(), Name) != FExtensions.end();
}

void TSmtpClient::Hello() {
  // A bare computer name is no valid hello: the address of this end of the connection is.
  const std::string Name = HeloName.empty() ? "[" + IPv4ToStr(FSocket.LocalAddress().Addr) + "]" : HeloName;
  CheckArgument(Name);
  FExtensions.clear();
  FAuthLines.clear();
  if (Send("EHLO " + Name) / 100 == 2) {
    for (size_t I = 1; I < FReplyLines.size(); ++I) {
      const std::string Line = UpperAscii(FReplyLines[I]);
      const std::string Keyword = Line.substr(0, Line.find_first_of(" ="));
      FExtensions.push_back(Keyword);
      if (Keyword == "AUTH") FAuthLines.push_back(Line.substr(std::min(Line.size(), Keyword.size() + 1)));
    }
    return;
  }
  Command("HELO " + Name, 250);
}

std::vector<std::string> TSmtpClient::AuthMechanisms() const {
  std::vector<std::string> Result;
  for (const std::string& Line : FAuthLines) {
    std::istringstream In(Line);
    for (std::string M; In >> M;) Result.push_back(M);
  }
  return Result;
}

void TSmtpClient::StartTls() {
  Command("STARTTLS", 220);
  FBuffer.clear();  // nothing sent before the handshake may be taken as protected
  FTls = std::make_unique<TTlsStream>(FSocket, TimeoutMs);
  FTls->Handshake(Host);
  Hello();
}

void TSmtpClient::Authenticate() {
  if (UserName.empty()) return;
  const std::vector<std::string> Offered = AuthMechanisms();
  const auto Offers = [&](const char* M) { return std::find(Offered.begin(), Offered.end(), M) != Offered.end(); };
  const bool Plain = Offers("PLAIN"), Login = Offers("LOGIN");
  if (!Plain && !Login) {
    // Without a password a server that asks for no login gets none. With one, the user meant to
    // log in: sending anonymously instead could pass unnoticed, or be refused only later.
    if (Password.empty()) return;
    throw ESmtpError("The server offers neither AUTH PLAIN nor AUTH LOGIN: no login was possible");
  }
  if (!FTls && !AllowPlainLogin) throw ESmtpError("The connection is not encrypted; the password was not sent");
  if (Plain) {
    Command("AUTH PLAIN " + EncodeBase64(std::string(1, '\0') + UserName + '\0' + Password), 235);
    return;
  }
  Command("AUTH LOGIN", 334);
  Write(EncodeBase64(UserName) + "\r\n");
  Expect(334, "The user name");
  Write(EncodeBase64(Password) + "\r\n");
  Expect(235, "The password");
}

void TSmtpClient::Open() {
  CheckArgument(Host);
  TIPAddrList Addresses;
  if (!ResolveHostName(Host, atIPv4, Addresses)) throw ESmtpError("Host not found: " + Host);
  FSocket = TSocket(TSocket::skTcp);
  FSocket.Connect({Addresses.front().V4Addr, Port}, TimeoutMs);
  // With ssTls the handshake comes before any SMTP text, so even the greeting arrives encrypted.
  if (Security == ssTls) {
    FTls = std::make_unique<TTlsStream>(FSocket, TimeoutMs);
    FTls->Handshake(Host);
  }
  Expect(220, "The greeting");
}

bool TSmtpClient::Login() {
  Disconnect();
  FCode = 0;
  FLastError.clear();
  const bool Ok = Guard([&] {
    Open();
    Hello();
    if (Security == ssStartTls) {
      if (!HasExtension("STARTTLS"))
        throw ESmtpError("The server does not offer STARTTLS: the message was not sent unencrypted");
      StartTls();
    }
    Authenticate();
  });
  if (!Ok) {
    // Said politely when the server still listens; the session is over either way.
    if (FSocket.Valid()) Guard([&] { Write("QUIT\r\n"); });
    Disconnect();
    return false;
  }
  FLoggedIn = true;
  return true;
}

bool TSmtpClient::MailFrom(const std::string& Address, size_t Size) {
  return Guard([&] {
    CheckArgument(Address);
    std::string Line = "MAIL FROM:<" + Address + ">";
    if (Size > 0 && HasExtension("SIZE")) Line += " SIZE=" + std::to_string(Size);
    Command(Line, 250);
  });
}

bool TSmtpClient::MailTo(const std::string& Address) {
  return Guard([&] {
    CheckArgument(Address);
    Write("RCPT TO:<" + Address + ">\r\n");
    // 251: not local, but forwarded.
    Expect(250, "RCPT", 251);
  });
}

bool TSmtpClient::MailData(const std::string& Message) {
  return Guard([&] {
    Command("DATA", 354);
    Write(DotStuffed(Message));
    Command(".", 250);
  });
}

void TSmtpClient::Logout() noexcept {
  try {
    // The reply to QUIT replaces FCode, so a caller that needs ResultCode must read it before
    // logging out.
    if (FLoggedIn) Guard([&] { Send("QUIT"); });
  } catch (...) {
  }
  Disconnect();
}

void TSmtpClient::Disconnect() noexcept {
  // The order matters: Shutdown still sends through FSocket, and the stream refers to that socket,
  // so it closes last. A second call finds nothing left to do.
  if (FTls) FTls->Shutdown();
  FTls.reset();
  FSocket.Close();
  FBuffer.clear();
  FLoggedIn = false;
}
