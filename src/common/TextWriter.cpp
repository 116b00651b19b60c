/*
 * Converts UTF-8 text to the chosen encoding and passes it straight on to the stream, keeping no
 * buffer of its own.
 */
#include "common/TextWriter.h"

#include "common/Utf.h"
#include "platform/AnsiText.h"

TTextWriter::TTextWriter(TStream& Output, TTextEncoding Encoding, bool WithByteOrderMark)
    : FOutput(Output), FEncoding(Encoding) {
  if (WithByteOrderMark && Encoding == teUTF8 && Output.Position() == 0) Output.Write("\xEF\xBB\xBF");
}

void TTextWriter::Write(std::string_view Text) {
  if (Text.empty()) return;
  // The round trip through UTF-16 turns a broken sequence into U+FFFD, so the file stays valid.
  FOutput.Write(FEncoding == teAnsi ? Utf8ToAnsi(Text) : Utf16ToUtf8(Utf8ToUtf16(Text)));
}

void TTextWriter::WriteLine(std::string_view Text) {
  std::string Line(Text);
  // Joined first, so that a line and its end reach the stream in one write.
  Line += "\r\n";
  Write(Line);
}

void TTextWriter::WriteCaptionLine(std::string_view Caption) {
  if (FOutput.Size() > 0 || !Caption.empty()) WriteLine(Caption);
}

// "é" takes two bytes but counts 1; a character beyond U+FFFF counts 2.
size_t TextLength(std::string_view Text) { return Utf8ToUtf16(Text).size(); }
