#include "stats/EmailSettings.h"

#include <charconv>
#include <ctime>

#include "common/Base64.h"
#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "common/Format.h"
#include "common/Guid.h"
#include "common/Language.h"
#include "common/OpenSSL.h"
#include "common/Resolver.h"
#include "common/SmtpClient.h"
#include "common/TextRules.h"

namespace {

// MIME allows at most 76 characters in a line of base64 text.
constexpr size_t AttachmentLineLength = 76;

std::string Trimmed(std::string_view S) { return std::string(TrimBlanksAndControls(S)); }

std::string Base64Lines(const std::string& Bytes) {
  const std::string All = EncodeBase64(Bytes);
  std::string Out;
  // The line break goes before each piece but the first, so 100 characters give lines of 76 and 24
  // with no break at the end; ComposeMail adds that one.
  for (size_t I = 0; I < All.size(); I += AttachmentLineLength) {
    if (I > 0) Out += "\r\n";
    Out.append(All, I, AttachmentLineLength);
  }
  return Out;
}

}  // namespace

std::vector<std::string> SplitMailRecipients(const std::string& Recipients) {
  std::vector<std::string> Items;
  std::string Item;
  bool Quoted = false;
  for (char C : Recipients) {
    // The quote stays in the item and only switches whether a comma separates: "x, y" <p>, q gives
    // two items, not three.
    if (C == '"') Quoted = !Quoted;
    if (C == ',' && !Quoted) {
      Items.push_back(Trimmed(Item));
      Item.clear();
    } else {
      Item += C;
    }
  }
  // Added even when empty, so the result has at least one item and front() is valid in ComposeMail
  // and SendEmail, also for an empty list.
  Items.push_back(Trimmed(Item));
  return Items;
}

std::string MailAddressOf(const std::string& Item) {
  const size_t Open = Item.find('<');
  if (Open == std::string::npos) return Trimmed(Item);
  const size_t Close = Item.find('>', Open + 1);
  // Without a closing bracket, everything after the opening one is taken. In "x <ab>" Open is 2
  // and Close is 5, so 2 characters are copied.
  return Trimmed(std::string_view(Item).substr(Open + 1, Close == std::string::npos ? std::string::npos : Close - Open - 1));
}

TMailServer ParseMailServer(const std::string& Server) {
  TMailServer S;
  const size_t Colon = Server.find(':');
  // Without a colon the count is npos, and substr takes the whole text.
  S.Host = Trimmed(std::string_view(Server).substr(0, Colon));
  if (Colon == std::string::npos) return S;
  const std::string Port = Trimmed(std::string_view(Server).substr(Colon + 1));
  if (Port.empty()) return S;
  unsigned Value = 0;
  const auto [End, Error] = std::from_chars(Port.data(), Port.data() + Port.size(), Value);
  // Parsing stops at the first character that is not a digit, so End must be the end of the text,
  // or "25x" would pass as 25. That text, 0 and 70000 all give port 0, on which SendEmail returns
  // false.
  S.Port = Error == std::errc() && End == Port.data() + Port.size() && Value >= 1 && Value <= 65535
               ? static_cast<uint16_t>(Value)
               : 0;
  return S;
}

std::string FormatMailDate(const TLocalTime& T, int UtcOffsetMinutes) {
  static const char* const Days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const Months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const int Weekday = DayOfWeek(EncodeDate(T.Year, T.Month, T.Day));
  // The sign is written separately, so the hours and minutes come from a non-negative number: -210
  // gives 3 and 30, written as "-0330".
  const int Offset = UtcOffsetMinutes < 0 ? -UtcOffsetMinutes : UtcOffsetMinutes;
  return Format("%s, %d %s %d %.2d:%.2d:%.2d %s%.2d%.2d", Days[Weekday - 1], T.Day, Months[T.Month - 1], T.Year,
                T.Hour, T.Minute, T.Second, UtcOffsetMinutes < 0 ? "-" : "+", Offset / 60, Offset % 60);
}

int LocalUtcOffsetMinutes() {
  const std::time_t Now = std::time(nullptr);
  std::tm L{};
#ifdef _WIN32
  localtime_s(&L, &Now);
#else
  localtime_r(&Now, &L);
#endif
  // The local wall-clock fields read as if they were UTC, less the real UTC seconds.
  constexpr int64_t UnixEpochDay = 25569;  // 1970-01-01 as a day number
  const int64_t LocalSeconds = (EncodeDate(L.tm_year + 1900, L.tm_mon + 1, L.tm_mday) - UnixEpochDay) * 86400 +
                               L.tm_hour * 3600 + L.tm_min * 60 + L.tm_sec;
  const int64_t Diff = LocalSeconds - static_cast<int64_t>(Now);
  // Division truncates toward zero, so half a minute is added away from zero first to round to the
  // nearest minute: 3599 seconds give 60 and -3599 give -60, not 59 and -59.
  return static_cast<int>((Diff >= 0 ? Diff + 30 : Diff - 30) / 60);
}

std::string ComposeMail(const std::vector<std::string>& Body, const std::string& Subject,
                        const std::string& Recipients, const std::vector<TMailFile>& Attachments, bool Alternative,
                        const TMailEnvelope& Envelope) {
  // The recipients go into the head as they stand (a stored value may hold anything): a line break
  // would start header lines of its own. The subject is encoded, so it cannot.
  if (Recipients.find_first_of("\r\n") != std::string::npos)
    throw Exception(Translate("The e-mail recipient holds a line break"));
  const std::vector<std::string> Items = SplitMailRecipients(Recipients);
  const bool Multipart = !Attachments.empty();
  const std::string& Boundary = Envelope.Boundary;
  std::vector<std::string> L;
  L.push_back("Subject: =?utf-8?B?" + EncodeBase64("[" + Envelope.ComputerName + "] " + Subject) + "?=");
  L.push_back("Date: " + Envelope.Date);
  L.push_back("To: " + Recipients);
  L.push_back("From: " + MailAddressOf(Items.front()));
  L.push_back("MIME-Version: 1.0");
  if (!Multipart) {
    L.push_back("Content-Transfer-Encoding: base64");
    L.push_back("Content-Type: text/plain; charset=utf-8");
  } else {
    L.push_back(std::string("Content-Type: multipart/") + (Alternative ? "alternative" : "mixed") + "; boundary=\"" +
                Boundary + "\"");
  }
  L.push_back("");
  if (Multipart) {
    L.push_back("--" + Boundary);
    L.push_back("Content-Type: text/plain; charset=utf-8");
    L.push_back("Content-Transfer-Encoding: base64");
    L.push_back("");
  }
  std::string Text;
  for (const std::string& Line : Body) Text += Line + "\r\n";
  L.push_back(EncodeBase64(Text + "\r\n" + Envelope.ComputerName));
  L.push_back("");
  for (const TMailFile& F : Attachments) {
    L.push_back("--" + Boundary);
    L.push_back("Content-Transfer-Encoding: base64");
    if (Alternative) {
      L.push_back("Content-Type: " + F.MimeType + "; charset=utf-8");
    } else {
      L.push_back("Content-Type: " + F.MimeType + "; name=\"" + F.FileName + "\"");
      L.push_back("Content-Disposition: attachment");
    }
    L.push_back("");
    L.push_back(Base64Lines(F.Stream->Data()));
    L.push_back("");
  }
  if (Multipart) L.push_back("--" + Boundary + "--");
  std::string Message;
  for (const std::string& Line : L) Message += Line + "\r\n";
  return Message;
}

bool SendEmail(const std::vector<std::string>& Body, const std::string& Subject, const std::string& Recipients,
               const std::string& Server, const std::string& UserName, const std::string& Password,
               int Connection, const std::vector<TMailFile>& Attachments, bool Alternative) {
  TFX_ASSERT(Connection >= ecRegular && Connection <= ecTls);
  const std::string Sender = MailAddressOf(SplitMailRecipients(Recipients).front());
  // An empty first item, as from a leading comma, fails the whole call even when later items hold
  // addresses, since the sender is taken from it.
  if (Sender.empty()) return false;
  const TMailServer Address = ParseMailServer(Server);
  if (Address.Host.empty() || Address.Port == 0) return false;

  TMailEnvelope Envelope;
  Envelope.ComputerName = GetLocalComputerName();
  Envelope.Date = FormatMailDate(Clock().LocalNow(), LocalUtcOffsetMinutes());
  // A new GUID for each message keeps the boundary from matching a line of its content.
  if (!Attachments.empty()) Envelope.Boundary = GUIDToString(NewGuid());
  const std::string Message = ComposeMail(Body, Subject, Recipients, Attachments, Alternative, Envelope);

  TSmtpClient Smtp;
  Smtp.Host = Address.Host;
  Smtp.Port = Address.Port;
  Smtp.UserName = UserName;
  Smtp.Password = Password;
  if (OpenSSLLoaded()) Smtp.Security = Connection == ecStartTls ? ssStartTls : Connection == ecTls ? ssTls : ssNone;
  // A secure choice that cannot be kept still sends the mail, but never the password in the clear.
  Smtp.AllowPlainLogin = Connection == ecRegular;
  if (!Smtp.Login()) return false;
  bool Ok = Smtp.MailFrom(Sender, Message.size());
  // The first refused recipient ends the loop, and the message data is then not sent to anyone.
  // Empty items, as after a trailing comma, are skipped and do not count as a failure.
  for (const std::string& Item : SplitMailRecipients(Recipients)) {
    if (!Ok) break;
    const std::string To = MailAddressOf(Item);
    if (!To.empty()) Ok = Smtp.MailTo(To);
  }
  Ok = Ok && Smtp.MailData(Message);
  // Once Login has succeeded the session is closed on every path, also after a refusal, and this
  // step does not change the result.
  Smtp.Logout();
  return Ok;
}
