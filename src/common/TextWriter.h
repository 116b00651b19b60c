#pragma once
// Writes text to a stream in a fixed encoding, lines ending with CR LF. Every write reaches the
// stream at once, so the stream holds everything written so far.
#include <string>
#include <string_view>

#include "common/Stream.h"

enum TTextEncoding { teUTF8, teAnsi };

class TTextWriter {
public:
  // WithByteOrderMark writes the UTF-8 byte-order mark first, but only at the start of the stream.
  TTextWriter(TStream& Output, TTextEncoding Encoding, bool WithByteOrderMark = false);
  virtual ~TTextWriter() = default;
  TTextWriter(const TTextWriter&) = delete;
  TTextWriter& operator=(const TTextWriter&) = delete;

  void Write(std::string_view Text);
  void WriteLine(std::string_view Text = {});
  // Caption and line end; an empty caption gives an empty line that separates it from what the
  // stream already holds, and nothing at the very start.
  void WriteCaptionLine(std::string_view Caption);

private:
  TStream& FOutput;
  TTextEncoding FEncoding;
};

// The length of Text in UTF-16 code units: the measure of column widths and rules.
size_t TextLength(std::string_view Text);
