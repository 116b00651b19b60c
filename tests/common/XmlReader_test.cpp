#include <gtest/gtest.h>

#include "common/XmlReader.h"

TEST(XmlReader, BuildsTheTreeWithTextAndAttributes) {
  const auto Root = ParseXmlDocument(
      "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!DOCTYPE root [<!ENTITY x \"y\">]>\n<!-- c -->"
      "<root xmlns=\"urn:x\"><a k='1' j=\"&lt;&amp;&quot;\">A &amp; B &#65;&#x42;&#x20AC;</a>"
      "<b/><a>second</a><c><![CDATA[<raw> & ]]>tail</c></root>\n");
  ASSERT_TRUE(Root);
  EXPECT_EQ(Root->Name, "root");
  ASSERT_EQ(Root->Children.size(), 4u);
  const TXmlElement* A = Root->Child("a");
  ASSERT_TRUE(A);
  EXPECT_EQ(A->Text, "A & B AB\xE2\x82\xAC");
  ASSERT_EQ(A->Attributes.size(), 2u);
  EXPECT_EQ(A->Attributes[1].second, "<&\"");
  EXPECT_EQ(Root->ChildText("b"), "");
  EXPECT_EQ(Root->ChildText("c"), "<raw> & tail");
  EXPECT_EQ(Root->ChildText("missing"), "");
  EXPECT_EQ(Root->Child("missing"), nullptr);
}

TEST(XmlReader, RefusesMalformedDocuments) {
  for (const char* Text : {"", "  ", "<a>", "<a></b>", "<a><b></a></b>", "<a/><b/>", "text<a/>", "<a>&bogus;</a>",
                           "<a>&#xD800;</a>", "<a x=1/>", "<a x/>", "<a", "<!-- open", "<a><![CDATA[x</a>"}) {
    EXPECT_THROW(ParseXmlDocument(Text), EXmlError) << Text;
  }
  // Nesting: the deepest allowed tree is read; one more level, or a flood of open tags from a
  // hostile peer, is refused (and the partial tree freed without running out of stack).
  const auto Nested = [](size_t Depth, bool Closed) {
    std::string T;
    for (size_t I = 0; I < Depth; ++I) T += "<a>";
    if (Closed)
      for (size_t I = 0; I < Depth; ++I) T += "</a>";
    return T;
  };
  EXPECT_NO_THROW(ParseXmlDocument(Nested(MaxXmlDepth, true)));
  EXPECT_THROW(ParseXmlDocument(Nested(MaxXmlDepth + 1, true)), EXmlError);
  EXPECT_THROW(ParseXmlDocument(Nested(100000, false)), EXmlError);
}

TEST(XmlReader, EventsComeInOrderAndAHandlerCanStop) {
  struct TLog : IXmlEvents {
    std::string Log;
    bool StartElement(const std::string& N, const TXmlAttributes&) override {
      Log += "<" + N;
      return true;
    }
    bool EndElement(const std::string& N) override {
      Log += ">" + N;
      return N != "stop";
    }
    bool Characters(const std::string& T) override {
      Log += "[" + T + "]";
      return true;
    }
  } L;
  // The reading ends at the stop, so the broken rest is never seen.
  ReadXmlEvents("<s:a><b>1</b><stop/>x</s:a", L);
  EXPECT_EQ(L.Log, "<s:a<b[1]>b<stop>stop");
}
