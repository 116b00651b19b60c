// A mail server's replies, from the greeting to QUIT, read by the real client over a connection.
// Runs in a namespace that holds only the loopback interface.
#include "common/SmtpClient.h"
#include "FuzzPeer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static TFuzzPeer Peer(0);
  TFuzzInput In(Data, Size);
  const uint8_t Options = In.Byte();
  Peer.SetAnswer(In.Rest());
  TSmtpClient C;
  C.Host = "127.0.0.1";
  C.Port = Peer.Port();
  C.HeloName = "pc.example.org";
  if (Options & 1) {
    C.UserName = "user";
    C.Password = "secret";
  }
  // The handshake after STARTTLS is the TLS library's, and costs much: one run in four.
  C.Security = (Options & 0x30) == 0x30 ? ssStartTls : ssNone;
  C.AllowPlainLogin = Options & 4;
  C.TimeoutMs = 10000;
  if (C.Login() && C.MailFrom("meter@example.org", Options & 8 ? 1234 : 0) && C.MailTo("admin@example.org"))
    C.MailData("Subject: Usage\r\n\r\n.line\r\n");
  C.Logout();
  return 0;
}
