/*
 * Writes HTML a line at a time over a text writer. A stack of open tag names sets the indentation
 * and supplies the names for the closing tags, so callers close tags without naming them.
 */
#include "common/HTMLWriter.h"

#include "common/Exceptions.h"

std::string EscapeHTML(const std::string& Text) {
  if (Text.empty()) return "&nbsp;";
  std::string Out;
  Out.reserve(Text.size());
  for (char C : Text) {
    // Going byte by byte is enough for UTF-8, since these ASCII characters do not occur inside a
    // multi-byte sequence.
    switch (C) {
      case '"': Out += "&quot;"; break;
      case '&': Out += "&amp;"; break;
      case '<': Out += "&lt;"; break;
      case '>': Out += "&gt;"; break;
      default: Out += C;
    }
  }
  return Out;
}

THTMLWriter::THTMLWriter(TStream& Output) : TTextWriter(Output, teUTF8, true) { WriteLine("<!DOCTYPE html>"); }

THTMLWriter::~THTMLWriter() {
  try {
    CloseAll();
  } catch (...) {
    // A destructor reports nothing; the stream failed already or the caller used CloseAll.
  }
}

void THTMLWriter::WriteTagLine(const std::string& Tag, const std::string& Attrs) {
  WriteLine(std::string(FTags.size(), ' ') + "<" + Tag + (Attrs.empty() ? "" : " " + Attrs) + ">");
}

void THTMLWriter::AddTag(const std::string& Tag, const std::string& Attrs) {
  WriteTagLine(Tag, Attrs);
  // Pushed only after the line is written, so a failed write leaves no tag to close.
  FTags.push_back(Tag);
}

void THTMLWriter::AddClosedTag(const std::string& Tag, const std::string& Attrs) { WriteTagLine(Tag, Attrs); }

void THTMLWriter::CloseTag() {
  TFX_ASSERT(!FTags.empty());
  const std::string Tag = FTags.back();
  // Popped before writing, so the stack shrinks even when the write throws.
  FTags.pop_back();
  WriteLine(std::string(FTags.empty() ? 0 : FTags.size() - 1, ' ') + "</" + Tag + ">");
}

void THTMLWriter::AddText(const std::string& Tag, const std::string& Text, const std::string& Attrs) {
  AddTag(Tag, Attrs);
  try {
    WriteLine(std::string(FTags.size(), ' ') + EscapeHTML(Text));
  } catch (...) {
    // Brings the stack back to its state before the call. If closing throws too, that exception
    // replaces the first.
    CloseTag();
    throw;
  }
  CloseTag();
}

void THTMLWriter::AddHead(const std::string& Title, const std::string& Style) {
  AddTag("head");
  try {
    AddClosedTag("meta", "charset=\"UTF-8\"");
    AddText("title", Title);
    AddText("style", Style, "type=\"text/css\"");
  } catch (...) {
    CloseTag();
    throw;
  }
  CloseTag();
}

void THTMLWriter::CloseAll() {
  while (!FTags.empty()) CloseTag();
}
