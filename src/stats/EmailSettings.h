#pragma once
// The program's one mail path: SendEmail writes a UTF-8 text message, optionally with attachments,
// and sends it over SMTP. The account it sends with is in stats/EmailAccount.h.
#include <cstdint>
#include <string>
#include <vector>

#include "common/Stream.h"
#include "stats/EmailAccount.h"
#include "platform/Clock.h"

// One attachment: Stream's content (owned by the caller), the file name the recipient sees and its
// MIME type.
struct TMailFile {
  const TMemoryStream* Stream = nullptr;
  std::string FileName;
  std::string MimeType;
  TMailFile(const TMemoryStream& Stream, std::string FileName, std::string MimeType)
      : Stream(&Stream), FileName(std::move(FileName)), MimeType(std::move(MimeType)) {}
};

// True when the server accepted the message for every recipient. Connection is an EmailConnection
// value (anything else fails the assertion); without OpenSSL a secure choice connects in plain, but
// then sends no password. Alternative makes the attachments other renderings of the message
// (multipart/alternative) instead of files (multipart/mixed). Recipients holding a line break raise
// Exception before anything is sent.
bool SendEmail(const std::vector<std::string>& Body, const std::string& Subject, const std::string& Recipients,
               const std::string& Server, const std::string& UserName, const std::string& Password,
               int Connection, const std::vector<TMailFile>& Attachments = {}, bool Alternative = false);

// The items of a recipient list: split at commas outside double quotes, trimmed.
std::vector<std::string> SplitMailRecipients(const std::string& Recipients);
// The address of one item: the part inside angle brackets when it has them, else the item trimmed.
std::string MailAddressOf(const std::string& Item);

struct TMailServer {
  std::string Host;
  uint16_t Port = 25;  // 0 when the text after the colon is not a port number
};
// "host" or "host:port"; an empty port means 25.
TMailServer ParseMailServer(const std::string& Server);

// "Mon, 21 Dec 2026 05:52:38 +0100" for a local time and its offset from UTC in minutes.
std::string FormatMailDate(const TLocalTime& Time, int UtcOffsetMinutes);
// The system's offset of local time from UTC now, in minutes.
int LocalUtcOffsetMinutes();

// The parts of a message that SendEmail fills in itself.
struct TMailEnvelope {
  std::string ComputerName;
  std::string Date;      // FormatMailDate
  std::string Boundary;  // used only with attachments
};
// The whole message text, every line ending in CR LF. Recipients holding a line break raise
// Exception (they would add header lines).
std::string ComposeMail(const std::vector<std::string>& Body, const std::string& Subject,
                        const std::string& Recipients, const std::vector<TMailFile>& Attachments, bool Alternative,
                        const TMailEnvelope& Envelope);
