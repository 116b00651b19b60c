#pragma once
// Writes an HTML document one tag or one text a line, each line indented by one space per open tag.
// Texts are escaped; attribute texts are the caller's own markup and are written as given.
#include <string>
#include <vector>

#include "common/TextWriter.h"

class THTMLWriter : public TTextWriter {
public:
  // Writes the byte-order mark (at the start of the stream only) and the doctype line.
  explicit THTMLWriter(TStream& Output);
  // Closes every open tag; a stream failure here is dropped (call CloseAll to see it).
  ~THTMLWriter() override;

  void AddTag(const std::string& Tag, const std::string& Attrs = {});
  void AddClosedTag(const std::string& Tag, const std::string& Attrs = {});
  void CloseTag();
  // The tag, the escaped text on a line of its own, and the closing tag.
  void AddText(const std::string& Tag, const std::string& Text, const std::string& Attrs = {});
  void AddHead(const std::string& Title, const std::string& Style);
  // Closes the open tags, innermost first.
  void CloseAll();
  size_t OpenTags() const { return FTags.size(); }

private:
  void WriteTagLine(const std::string& Tag, const std::string& Attrs);
  std::vector<std::string> FTags;  // innermost last
};

// Text for an HTML element: the four markup characters as entities, an empty text as a no-break
// space so that the cell keeps its frame.
std::string EscapeHTML(const std::string& Text);
