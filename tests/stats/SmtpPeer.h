#pragma once
// The SMTP servers that smtp/run_with_peer.sh starts on 127.0.0.1, and the mail they received. The
// tests that use them skip when the suite runs without the script.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct TPeerMail {
  std::string Kind, From, Login, Helo;
  std::vector<std::string> To, Options;
  bool Tls = false;
  std::string Data;  // as received, dot-stuffing removed
};

class TSmtpPeer {
public:
  // Empty when the script did not start the servers.
  static std::string Folder() {
    const char* F = std::getenv("TRAFNIX_SMTP_PEER");
    if (!F || !*F) return {};
#ifdef _WIN32
    return std::string("Z:") + F;  // Wine's drive for the Unix root
#else
    return F;
#endif
  }
  static bool Running() { return !Folder().empty(); }

  // "127.0.0.1:port" of one server kind: plain, plainlogin, noauth, starttls, tls, untrusted,
  // wrongname.
  static std::string Server(const std::string& Kind) { return "127.0.0.1:" + std::to_string(Port(Kind)); }
  static int Port(const std::string& Kind) {
    std::ifstream In(Folder() + "/ports");
    for (std::string Line; std::getline(In, Line);)
      if (Line.rfind(Kind + "=", 0) == 0) return std::stoi(Line.substr(Kind.size() + 1));
    ADD_FAILURE() << "no server " << Kind;
    return 0;
  }

  // How many messages all servers accepted so far.
  static int Count() {
    int N = 0;
    while (std::ifstream(Folder() + "/mail/" + std::to_string(N + 1) + ".env")) ++N;
    return N;
  }
  // Message N, counted from 1.
  static TPeerMail Mail(int N) {
    TPeerMail M;
    const std::string Base = Folder() + "/mail/" + std::to_string(N);
    std::ifstream Env(Base + ".env");
    for (std::string Line; std::getline(Env, Line);) {
      const std::string Key = Line.substr(0, Line.find('=')), Value = Line.substr(Line.find('=') + 1);
      if (Key == "kind") M.Kind = Value;
      if (Key == "from") M.From = Value;
      if (Key == "to") M.To.push_back(Value);
      if (Key == "login") M.Login = Value;
      if (Key == "helo") M.Helo = Value;
      if (Key == "tls") M.Tls = Value == "1";
      if (Key == "option") M.Options.push_back(Value);
    }
    std::ifstream Eml(Base + ".eml", std::ios::binary);
    std::ostringstream S;
    S << Eml.rdbuf();
    M.Data = S.str();
    return M;
  }
};

#define SKIP_WITHOUT_SMTP_PEER() \
  if (!TSmtpPeer::Running()) GTEST_SKIP() << "runs under smtp/run_with_peer.sh"
