#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Base64.h"
#include "common/Exceptions.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "stats/EmailAccount.h"
#include "stats/EmailSettings.h"

namespace {

// Splits at CR LF and drops the separators. The final check proves that no text follows the last
// one, so a missing line end fails here.
std::vector<std::string> Lines(const std::string& Message) {
  std::vector<std::string> Out;
  size_t From = 0;
  for (size_t End; (End = Message.find("\r\n", From)) != std::string::npos; From = End + 2)
    Out.push_back(Message.substr(From, End - From));
  EXPECT_EQ(From, Message.size()) << "the message ends in CR LF";
  return Out;
}

// Invalid base64 becomes a marker text, so the comparison fails with a readable value.
std::string Decoded(const std::string& Base64) { return DecodeBase64(Base64).value_or("<not base64>"); }

// The text of an encoded-word header line "Name: =?utf-8?B?...?=".
std::string DecodedWord(const std::string& Line) {
  // The opening mark has 10 characters and the closing one 2, hence the 12. The size check comes
  // before the subtraction, which would wrap around on a line that is too short.
  const size_t Start = Line.find("=?utf-8?B?");
  if (Start == std::string::npos || Line.size() < Start + 12 || Line.substr(Line.size() - 2) != "?=") return "<not encoded>";
  return Decoded(Line.substr(Start + 10, Line.size() - Start - 12));
}

// Host name, date and boundary normally vary; fixing them makes the composed message repeatable.
const TMailEnvelope Envelope{"DESK7", "Fri, 15 Mar 2024 10:30:05 +0100", "{0A1B2C3D-0000-4000-8000-00AABBCCDDEE}"};

TEST(EmailSettings, ServerTextGivesHostAndPort) {
  // A missing or empty port means 25. Port 0 marks one that cannot be used: not a number, or above
  // 65535 like 70000.
  struct {
    const char* Text;
    const char* Host;
    int Port;
  } Cases[] = {
      {"mail.lan", "mail.lan", 25},         {"mail.lan:587", "mail.lan", 587}, {"mail.lan:", "mail.lan", 25},
      {" mail.lan : 2525 ", "mail.lan", 2525}, {"mail.lan:smtp", "mail.lan", 0}, {"mail.lan:70000", "mail.lan", 0},
      {"", "", 25},
  };
  for (const auto& C : Cases) {
    const TMailServer S = ParseMailServer(C.Text);
    EXPECT_EQ(S.Host, C.Host) << C.Text;
    EXPECT_EQ(S.Port, C.Port) << C.Text;
  }
}

TEST(EmailSettings, ConnectionChoiceSetsThePort) {
  // The choice replaces a port already in the text: 465 for ecTls, 25 for the other two. The host
  // ends at the first colon, so "a:b:c" becomes "a:465".
  struct {
    const char* Server;
    int Connection;
    const char* Expected;
  } Cases[] = {
      {"mail.lan", ecTls, "mail.lan:465"},       {"mail.lan:587", ecTls, "mail.lan:465"},
      {"mail.lan:465", ecRegular, "mail.lan:25"}, {"mail.lan", ecStartTls, "mail.lan:25"},
      {"a:b:c", ecTls, "a:465"},                 {"", ecRegular, ":25"},
  };
  for (const auto& C : Cases) EXPECT_EQ(ServerWithConnectionPort(C.Server, C.Connection), C.Expected) << C.Server;
}

TEST(EmailSettings, RecipientListSplitsOutsideQuotes) {
  const std::vector<std::string> Items = SplitMailRecipients(" \"Doe, John\" <john@x.lan> , jane@x.lan,");
  // The comma inside the quotes does not split, while the one at the end leaves a third, empty
  // item that has no address.
  ASSERT_EQ(Items.size(), 3u);
  EXPECT_EQ(Items[0], "\"Doe, John\" <john@x.lan>");
  EXPECT_EQ(MailAddressOf(Items[0]), "john@x.lan");
  EXPECT_EQ(MailAddressOf(Items[1]), "jane@x.lan");
  EXPECT_EQ(MailAddressOf(Items[2]), "");
  EXPECT_EQ(MailAddressOf("Jim < jim@x.lan >"), "jim@x.lan");
}

TEST(EmailSettings, PlainMessageHasHeadersAndOneBase64Body) {
  const std::string To = "\"Doe, John\" <john@x.lan>, jane@x.lan";
  const std::vector<std::string> L = Lines(ComposeMail({"Daily: 1 GB", "Grüße"}, "Traffic ✓ übersicht", To, {}, false, Envelope));
  ASSERT_EQ(L.size(), 10u);
  EXPECT_EQ(DecodedWord(L[0]), "[DESK7] Traffic ✓ übersicht");
  EXPECT_EQ(L[0].rfind("Subject: =?utf-8?B?", 0), 0u);
  EXPECT_EQ(L[1], "Date: Fri, 15 Mar 2024 10:30:05 +0100");
  EXPECT_EQ(L[2], "To: " + To);
  EXPECT_EQ(L[3], "From: john@x.lan");
  EXPECT_EQ(L[4], "MIME-Version: 1.0");
  EXPECT_EQ(L[5], "Content-Transfer-Encoding: base64");
  EXPECT_EQ(L[6], "Content-Type: text/plain; charset=utf-8");
  EXPECT_EQ(L[7], "");
  EXPECT_EQ(Decoded(L[8]), "Daily: 1 GB\r\nGrüße\r\n\r\nDESK7");
  EXPECT_EQ(L[9], "");
  for (const std::string& Line : L) EXPECT_NE(Line.rfind("--", 0), 0u) << "no boundary without attachments";
}

TEST(EmailSettings, AttachmentsMakeParts) {
  const std::string Big(200, 'x');
  TMemoryStream Csv(Big), Html("<p>ü</p>");
  const std::string& B = Envelope.Boundary;
  for (const bool Alternative : {false, true}) {
    SCOPED_TRACE(Alternative);
    const std::vector<std::string> L = Lines(ComposeMail(
        {"Report"}, "R", "a@x.lan", {{Csv, "usage.csv", "text/csv"}, {Html, "usage.html", "text/html"}}, Alternative,
        Envelope));
    EXPECT_EQ(L[4], "MIME-Version: 1.0");
    EXPECT_EQ(L[5], std::string("Content-Type: multipart/") + (Alternative ? "alternative" : "mixed") +
                        "; boundary=\"" + B + "\"");
    EXPECT_EQ(L[6], "");
    EXPECT_EQ(L.back(), "--" + B + "--");
    std::vector<size_t> Parts;
    for (size_t I = 0; I < L.size(); ++I)
      if (L[I] == "--" + B) Parts.push_back(I);
    ASSERT_EQ(Parts.size(), 3u);
    EXPECT_EQ(L[Parts[0] + 1], "Content-Type: text/plain; charset=utf-8");
    EXPECT_EQ(Decoded(L[Parts[0] + 4]), "Report\r\n\r\nDESK7");
    // The first attachment: its head, then base64 in lines of 76 up to the empty line.
    size_t I = Parts[1] + 1;
    EXPECT_EQ(L[I++], "Content-Transfer-Encoding: base64");
    if (Alternative) {
      EXPECT_EQ(L[I++], "Content-Type: text/csv; charset=utf-8");
    } else {
      EXPECT_EQ(L[I++], "Content-Type: text/csv; name=\"usage.csv\"");
      EXPECT_EQ(L[I++], "Content-Disposition: attachment");
    }
    EXPECT_EQ(L[I++], "");
    std::string Encoded;
    for (; !L[I].empty(); ++I) {
      EXPECT_LE(L[I].size(), 76u);
      Encoded += L[I];
    }
    EXPECT_EQ(L[I - 1].size(), Encoded.size() % 76);
    EXPECT_EQ(Decoded(Encoded), Big);
    EXPECT_EQ(Decoded(L[Parts[2] + (Alternative ? 4 : 5)]), "<p>ü</p>");
  }
}

TEST(EmailSettings, DateHasWeekdayMonthAndZone) {
  EXPECT_EQ(FormatMailDate({2024, 3, 15, 10, 30, 5}, 60), "Fri, 15 Mar 2024 10:30:05 +0100");
  // The day has no leading zero, and an offset of -330 minutes is written as hours and minutes,
  // -0530.
  EXPECT_EQ(FormatMailDate({2026, 12, 6, 0, 0, 0}, -330), "Sun, 6 Dec 2026 00:00:00 -0530");
  EXPECT_EQ(FormatMailDate({2000, 1, 1, 23, 59, 59}, 0), "Sat, 1 Jan 2000 23:59:59 +0000");
  const int Offset = LocalUtcOffsetMinutes();
  // Depends on the machine's time zone, so only its range can be checked; no zone is more than 14
  // hours from UTC.
  EXPECT_LE(std::abs(Offset), 14 * 60);
}

TEST(EmailSettings, DialogRules) {
  // With the recipient shown, server and recipient must be both filled or both empty, and both
  // empty is accepted. With it hidden, the server alone decides and must not be empty.
  struct {
    const char* Server;
    const char* Recipient;
    bool Shown, Incomplete;
  } Cases[] = {
      {"", "", true, false},        {"mail.lan", "a@x.lan", true, false}, {"mail.lan", "", true, true},
      {"", "a@x.lan", true, true},  {"mail.lan", "", false, false},       {"", "", false, true},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(EmailAccountIncomplete(C.Server, C.Recipient, C.Shown), C.Incomplete)
        << C.Server << "|" << C.Recipient << "|" << C.Shown;
  EXPECT_TRUE(CanSendTestEmail("mail.lan", "a@x.lan"));
  EXPECT_FALSE(CanSendTestEmail("mail.lan", "a.x.lan"));
  EXPECT_FALSE(CanSendTestEmail("", "a@x.lan"));
}

TEST(EmailSettings, SendEmailRefusesBadInputWithoutConnecting) {
  // A first item without an address sends nothing; neither does a server text without a usable port.
  EXPECT_FALSE(SendEmail({"x"}, "s", " , a@x.lan", "127.0.0.1:1", "", "", ecRegular));
  EXPECT_FALSE(SendEmail({"x"}, "s", "a@x.lan", "127.0.0.1:none", "", "", ecRegular));
  EXPECT_FALSE(SendEmail({"x"}, "s", "a@x.lan", ":25", "", "", ecRegular));
  // Bad text gives false, but a connection value outside the known ones is a programming error and
  // throws.
  EXPECT_THROW(SendEmail({"x"}, "s", "a@x.lan", "127.0.0.1:1", "", "", 3), EAssertionFailed);
}

}  // namespace

namespace {

class EmailAccountTest : public ::testing::Test {
protected:
  void SetUp() override { ResetSettingsToDefaults(); }
  void TearDown() override { ResetSettingsToDefaults(); }
};

TEST_F(EmailAccountTest, DialogStoresWhatItShows) {
  const TEmailAccount New{"mail.lan:587", "new@x.lan", "me", "pw", ecStartTls};
  EmailRecipient = "old@x.lan";
  // The place of use decides what is stored: from euReports the old recipient stays, from
  // euQuotaWindow it is replaced.
  StoreEmailAccount(New, euReports);
  TEmailAccount A = ReadEmailAccount();
  EXPECT_EQ(A.Server, "mail.lan:587");
  EXPECT_EQ(A.Recipient, "old@x.lan") << "the reports page has no recipient field";
  EXPECT_EQ(A.UserName, "me");
  EXPECT_EQ(A.Password, "pw");
  EXPECT_EQ(A.Connection, ecStartTls);
  StoreEmailAccount(New, euQuotaWindow);
  EXPECT_EQ(ReadEmailAccount().Recipient, "new@x.lan");
  EXPECT_FALSE(RecipientShown(euReports) || TestButtonShown(euReports));
  EXPECT_TRUE(RecipientShown(euNotifications) && TestButtonShown(euNotifications));
}

TEST_F(EmailAccountTest, StoredConnectionOutOfRangeLeavesNoChoice) {
  EmailConnection = 7;
  TEmailAccount A = ReadEmailAccount();
  // An unknown stored value reads as -1, no choice, and is not silently turned into a valid one.
  EXPECT_EQ(A.Connection, -1);
  EXPECT_THROW(StoreEmailAccount(A, euQuotaWindow), EAssertionFailed);
  // Server and recipient are now filled, so the missing connection choice is what stops the test
  // mail.
  A.Server = "mail.lan";
  A.Recipient = "a@x.lan";
  EXPECT_THROW(SendTestEmail(A), EAssertionFailed);
  // The refused store has left the setting as it was.
  EXPECT_EQ(EmailConnection, 7);
}

}  // namespace
