// Mail to real SMTP servers on 127.0.0.1 (see smtp/run_with_peer.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "SmtpPeer.h"
#include "common/Base64.h"
#include "common/OpenSSL.h"
#include "common/Resolver.h"
#include "common/SmtpClient.h"
#include "common/Socket.h"
#include "stats/EmailAccount.h"
#include "stats/EmailSettings.h"

namespace {

const char* const User = "mailer";
const char* const Password = "s3cret";

bool Contains(const std::string& Text, const std::string& Part) { return Text.find(Part) != std::string::npos; }

// Points a client at one of the peer's servers.
void Aim(TSmtpClient& C, const std::string& Kind, TSmtpSecurity Security = ssNone) {
  // Fills in the client directly instead of going through SendEmail, so that a test can read
  // LastError and ResultCode, which SendEmail's plain true or false does not carry.
  C.Host = "127.0.0.1";
  C.Port = static_cast<uint16_t>(TSmtpPeer::Port(Kind));
  C.Security = Security;
}

// Sends a one-line message and returns the mail the peers received for it (empty Kind when none).
struct TSent {
  bool Ok;
  TPeerMail Mail;
};
// Takes the mail count before and after the call to tell whether a server accepted the message.
// The count spans all peers, so nothing else may send meanwhile. When nothing arrived, Mail keeps
// its defaults: empty Kind and Login, and Tls false.
TSent Send(const std::string& Server, int Connection, const std::string& UserName = User,
           const std::string& Pass = Password, const std::string& To = "a@x.lan") {
  const int Before = TSmtpPeer::Count();
  TSent R{SendEmail({"hello"}, "test", To, Server, UserName, Pass, Connection), {}};
  const int After = TSmtpPeer::Count();
  EXPECT_LE(After, Before + 1);
  if (After > Before) R.Mail = TSmtpPeer::Mail(After);
  EXPECT_EQ(R.Ok, After > Before) << "true exactly when the server took the message";
  return R;
}

TEST(SmtpPeerSend, PlainWithLoginReachesEveryRecipient) {
  SKIP_WITHOUT_SMTP_PEER();
  TMemoryStream Csv("day;bytes\r\n1;2\r\n");
  // The comma inside the quoted name must not split the list: this is two recipients, not three.
  const std::string To = "\"Doe, John\" <john@x.lan>, jane@x.lan";
  const int Before = TSmtpPeer::Count();
  // The blanks around the server text check that it is trimmed before host and port are taken from
  // it.
  ASSERT_TRUE(SendEmail({"Daily", "Grüße"}, "Übersicht ✓", To, " " + TSmtpPeer::Server("plain") + " ", User, Password,
                        ecRegular, {{Csv, "usage.csv", "text/csv"}}));
  ASSERT_EQ(TSmtpPeer::Count(), Before + 1);
  const TPeerMail M = TSmtpPeer::Mail(Before + 1);
  // No sender is passed in; the address of the first recipient serves as one.
  EXPECT_EQ(M.From, "john@x.lan");
  EXPECT_EQ(M.To, (std::vector<std::string>{"john@x.lan", "jane@x.lan"}));
  EXPECT_EQ(M.Login, User);
  EXPECT_FALSE(M.Tls);
  EXPECT_TRUE(Contains(M.Data, "Subject: =?utf-8?B?" + EncodeBase64("[" + GetLocalComputerName() + "] Übersicht ✓") + "?=\r\n"));
  // The header keeps the list as typed, names and quotes included, while the envelope above holds
  // bare addresses.
  EXPECT_TRUE(Contains(M.Data, "\r\nTo: " + To + "\r\n"));
  EXPECT_TRUE(Contains(M.Data, "\r\nMIME-Version: 1.0\r\n"));
  // An address literal, as a computer without a domain name must greet.
  EXPECT_EQ(M.Helo, "[127.0.0.1]");
  EXPECT_TRUE(Contains(M.Data, "\r\n" + EncodeBase64("Daily\r\nGrüße\r\n\r\n" + GetLocalComputerName()) + "\r\n"));
  EXPECT_TRUE(Contains(M.Data, "\r\n" + EncodeBase64(Csv.Data()) + "\r\n"));
  // The declared size is the message as sent.
  EXPECT_NE(std::find(M.Options.begin(), M.Options.end(), "SIZE=" + std::to_string(M.Data.size())), M.Options.end());
}

TEST(SmtpPeerSend, LoginMechanismWhenPlainIsNotOffered) {
  SKIP_WITHOUT_SMTP_PEER();
  const TSent R = Send(TSmtpPeer::Server("plainlogin"), ecRegular);
  EXPECT_TRUE(R.Ok);
  // The recorded login shows that the client really logged in and did not just deliver without
  // one.
  EXPECT_EQ(R.Mail.Login, User);
}

TEST(SmtpPeerSend, ARecipientForwardedIsAccepted) {
  SKIP_WITHOUT_SMTP_PEER();
  // SMTP has a separate success reply, 251, for a recipient the server will forward. A client that
  // took only 250 would give up at this first address.
  const TSent R = Send(TSmtpPeer::Server("plain"), ecRegular, User, Password, "forward@x.lan, a@x.lan");
  EXPECT_TRUE(R.Ok);
  EXPECT_EQ(R.Mail.To, (std::vector<std::string>{"forward@x.lan", "a@x.lan"}));
}

TEST(SmtpPeerSend, RecipientsWithLineBreaksAreRefusedBeforeAnythingIsSent) {
  SKIP_WITHOUT_SMTP_PEER();
  const int Before = TSmtpPeer::Count();
  // Covers CR LF, LF alone and CR alone inside a quoted name. The text goes into the To header,
  // where a break would start a header line of its own. This case throws, unlike a server's
  // refusal, which returns false.
  for (const char* To : {"a@x.lan\r\nBcc: b@x.lan", "a@x.lan\nBcc: b@x.lan", "\"A\rB\" <a@x.lan>"}) {
    try {
      SendEmail({"hello"}, "test", To, TSmtpPeer::Server("plain"), User, Password, ecRegular);
      ADD_FAILURE() << "sent to " << To;
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), "The e-mail recipient holds a line break");
    }
  }
  EXPECT_EQ(TSmtpPeer::Count(), Before);
}

TEST(SmtpPeerSend, APasswordForAServerWithoutLoginFails) {
  SKIP_WITHOUT_SMTP_PEER();
  EXPECT_FALSE(Send(TSmtpPeer::Server("noauth"), ecRegular).Ok);
  // The same login once more through the client itself, to pin the reason for the failure.
  TSmtpClient C;
  Aim(C, "noauth");
  C.UserName = User;
  C.Password = Password;
  EXPECT_FALSE(C.Login());
  EXPECT_TRUE(Contains(C.LastError(), "neither AUTH PLAIN nor AUTH LOGIN")) << C.LastError();
  // Without a password it asks for no login, and the server takes the mail.
  const TSent R = Send(TSmtpPeer::Server("noauth"), ecRegular, User, "");
  EXPECT_TRUE(R.Ok);
  EXPECT_EQ(R.Mail.Login, "");
}

TEST(SmtpPeerSend, TestButtonMessage) {
  SKIP_WITHOUT_SMTP_PEER();
  const int Before = TSmtpPeer::Count();
  ASSERT_TRUE(SendTestEmail({TSmtpPeer::Server("plain"), "a@x.lan", User, Password, ecRegular}));
  ASSERT_EQ(TSmtpPeer::Count(), Before + 1);
  const std::string Data = TSmtpPeer::Mail(Before + 1).Data;
  const std::string Name = GetLocalComputerName();
  EXPECT_TRUE(Contains(Data, "Subject: =?utf-8?B?" + EncodeBase64("[" + Name + "] Trafnix") + "?="));
  // Base64 encodes groups of three bytes, so a text is found by its encoding only when the search
  // starts at the beginning of the encoded body, as here.
  EXPECT_TRUE(Contains(Data, EncodeBase64("Test message from Trafnix\r\n\r\n" + Name)));
}

TEST(SmtpPeerSend, FailuresReturnFalse) {
  SKIP_WITHOUT_SMTP_PEER();
  EXPECT_FALSE(Send(TSmtpPeer::Server("plain"), ecRegular, User, "wrong").Ok);
  // The first refused recipient ends the list: nothing is sent, whatever its place.
  EXPECT_FALSE(Send(TSmtpPeer::Server("plain"), ecRegular, User, Password, "a@x.lan, refused@x.lan").Ok);
  EXPECT_FALSE(Send(TSmtpPeer::Server("plain"), ecRegular, User, Password, "refused@x.lan, a@x.lan").Ok);
  // Nobody listens on a port just closed.
  uint16_t Closed;
  {
    // Port 0 lets the system pick a free port. The inner block ends the socket's life before the
    // send below, which needs the port to be closed again.
    TSocket S(TSocket::skTcp);
    S.Bind({LoopbackAddress(), 0});
    Closed = S.LocalAddress().Port;
  }
  EXPECT_FALSE(Send("127.0.0.1:" + std::to_string(Closed), ecRegular).Ok);
  // Items without an address after the first are passed over.
  const TSent R = Send(TSmtpPeer::Server("plain"), ecRegular, "", "", "a@x.lan, , b@x.lan");
  EXPECT_TRUE(R.Ok);
  EXPECT_EQ(R.Mail.To, (std::vector<std::string>{"a@x.lan", "b@x.lan"}));
  EXPECT_EQ(R.Mail.Login, "");
}

TEST(SmtpPeerSend, SecureChoiceNeverSendsThePasswordInPlain) {
  SKIP_WITHOUT_SMTP_PEER();
  // This server offers no STARTTLS. Without OpenSSL no secure choice can be kept at all: the message
  // goes in plain, but a login is refused rather than made in the clear.
  EXPECT_FALSE(Send(TSmtpPeer::Server("plain"), ecStartTls).Ok);
  const TSent R = Send(TSmtpPeer::Server("plain"), ecStartTls, "", "");
  // With OpenSSL the missing STARTTLS stops the message; without it the message goes in plain. Tls
  // is false either way, since a mail that never came keeps the default.
  EXPECT_EQ(R.Ok, !OpenSSLLoaded());
  EXPECT_FALSE(R.Mail.Tls);
}

TEST(SmtpPeerClient, StartTlsAskedButNotOfferedSendsNothing) {
  SKIP_WITHOUT_SMTP_PEER();
  if (!OpenSSLLoaded()) GTEST_SKIP() << "no OpenSSL libraries";
  TSmtpClient C;
  Aim(C, "plain", ssStartTls);
  EXPECT_FALSE(C.Login());
  EXPECT_TRUE(Contains(C.LastError(), "does not offer STARTTLS")) << C.LastError();
  // A failed login leaves no session to go on with, so a caller that ignores the result still
  // cannot send in plain.
  EXPECT_FALSE(C.MailFrom("a@x.lan", 0));
}

TEST(SmtpPeerSend, StartTlsAndTls) {
  SKIP_WITHOUT_SMTP_PEER();
  if (!OpenSSLLoaded()) GTEST_SKIP() << "no OpenSSL libraries";
  // The STARTTLS server offers a login only after TLS, so a login proves the switch.
  TSent R = Send(TSmtpPeer::Server("starttls"), ecStartTls);
  EXPECT_TRUE(R.Ok);
  EXPECT_TRUE(R.Mail.Tls);
  EXPECT_EQ(R.Mail.Login, User);
  R = Send(TSmtpPeer::Server("tls"), ecTls);
  EXPECT_TRUE(R.Ok);
  // Kind names the server that took the mail, so this one came in through the port that speaks TLS
  // from the start.
  EXPECT_EQ(R.Mail.Kind, "tls");
  EXPECT_EQ(R.Mail.Login, User);
  // The certificate's name is checked against a host name too.
  R = Send("localhost:" + std::to_string(TSmtpPeer::Port("tls")), ecTls);
  EXPECT_TRUE(R.Ok);
}

TEST(SmtpPeerSend, CertificatesAreChecked) {
  SKIP_WITHOUT_SMTP_PEER();
  if (!OpenSSLLoaded()) GTEST_SKIP() << "no OpenSSL libraries";
  // Two separate checks: who signed the certificate, and whether it names the host that was asked
  // for.
  EXPECT_FALSE(Send(TSmtpPeer::Server("untrusted"), ecTls).Ok);
  EXPECT_FALSE(Send(TSmtpPeer::Server("wrongname"), ecTls).Ok);
  TSmtpClient C;
  Aim(C, "untrusted", ssTls);
  EXPECT_FALSE(C.Login());
  // A failure alone could also be a lost connection; the error text ties this one to the
  // certificate.
  EXPECT_TRUE(Contains(C.LastError(), "certificate")) << C.LastError();
}

TEST(SmtpPeerClient, DataIsDotStuffedAndArgumentsCannotBreakLines) {
  SKIP_WITHOUT_SMTP_PEER();
  TSmtpClient C;
  Aim(C, "plain");
  C.UserName = User;
  C.Password = "wrong";
  EXPECT_FALSE(C.Login());
  EXPECT_EQ(C.ResultCode(), 535);
  // The error text may end up in front of a user, so it must hold the password neither as typed
  // nor in the Base64 form used for a login.
  EXPECT_FALSE(Contains(C.LastError(), "wrong") || Contains(C.LastError(), EncodeBase64("wrong")));

  C.Password = Password;
  // The same client object must be able to log in again after a refused attempt.
  ASSERT_TRUE(C.Login()) << C.LastError();
  // Refused by the client before it reaches the server, where the rest would be read as a second
  // command. The session stays usable, as the next call shows.
  EXPECT_FALSE(C.MailFrom("a@x.lan>\r\nRSET", 0));
  EXPECT_TRUE(Contains(C.LastError(), "Line break")) << C.LastError();
  ASSERT_TRUE(C.MailFrom("a@x.lan", 0));
  ASSERT_TRUE(C.MailTo("b@x.lan"));
  const int Before = TSmtpPeer::Count();
  // In SMTP a line with a single dot ends the message, and a leading dot is doubled in transit and
  // removed by the receiver. Unstuffed, this text would end before "end" and the other lines would
  // lose a dot.
  const std::string Message = "Subject: dots\r\n\r\n.hidden\r\n..two\r\n.\r\nend";
  ASSERT_TRUE(C.MailData(Message)) << C.LastError();
  C.Logout();
  ASSERT_EQ(TSmtpPeer::Count(), Before + 1);
  // The peer has removed the added dots, so the text must match the original exactly.
  EXPECT_TRUE(Contains(TSmtpPeer::Mail(Before + 1).Data, "\r\n.hidden\r\n..two\r\n.\r\nend")) << TSmtpPeer::Mail(Before + 1).Data;
}

}  // namespace
