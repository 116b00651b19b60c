#include <gtest/gtest.h>

#include "ui/Dialogs.h"
#include "ui/TrayClick.h"
#include "ui/TrayText.h"

TEST(TrayClickFilter, DoubleClickFiresOnceAndSwallowsItsButtonUp) {
  TTrayClickFilter F;
  const TTrayMouse Double[] = {tmLeftDown, tmLeftUp, tmLeftDblClk, tmLeftUp};
  std::vector<TTrayAction> Got;
  for (TTrayMouse M : Double) Got.push_back(F.Feed(M));
  EXPECT_EQ(Got, (std::vector<TTrayAction>{taNone, taClick, taDblClick, taNone}));
  // The next single click is a click again.
  EXPECT_EQ(F.Feed(tmLeftDown), taNone);
  EXPECT_EQ(F.Feed(tmLeftUp), taClick);
  EXPECT_EQ(F.Feed(tmRightUp), taPopup);
}

TEST(TrayText, CutsToTheFieldWithoutSplittingAPair) {
  EXPECT_EQ(BoundedUtf16(u"abc", 4), u"abc");
  EXPECT_EQ(BoundedUtf16(u"abcd", 4), u"abc");
  EXPECT_EQ(BoundedUtf16(u"ab\U0001F600", 4), u"ab");  // the emoji's pair would straddle the cut
  EXPECT_EQ(BoundedUtf16(u"a\U0001F600", 4), u"a\U0001F600");
  EXPECT_EQ(BoundedUtf16(u"abc", 0), u"");
}

TEST(TrayText, LongTextsLoseWholeLines) {
  const std::pair<std::u16string, std::u16string> Cases[] = {
      {u"Title\r\nDL: 1.00 KB", u"Title\r\nDL: 1.00 KB"},   // fits
      {u"Title\r\nDL: 1\r\nUL: 2.00 KB", u"Title\r\nDL: 1"},  // never half a figure
      {u"Title\r\nDL: 1.00 KB\r\nU", u"Title\r\nDL: 1.00 KB"},   // cut right at a line break
      {u"A very long first line", u"A very long first l"},          // one line: cut as it is
      {u"\r\n\r\nA very long line", u"\r\n\r\nA very long lin"},  // nothing before the break to keep
  };
  for (const auto& [Text, Bounded] : Cases) EXPECT_EQ(BoundedLines(Text, 20), Bounded);
}

TEST(TrayText, ShortensToTheLengthWithAnEllipsis) {
  EXPECT_EQ(ShortenWithEllipsis("abcdef", 6), "abcdef");
  EXPECT_EQ(ShortenWithEllipsis("abcdefg", 6), "abc...");
  EXPECT_EQ(ShortenWithEllipsis("ab\U0001F600defg", 6), "ab...");  // the pair stays whole
  EXPECT_EQ(ShortenWithEllipsis("\u00e9t\u00e9 long", 6), "\u00e9t\u00e9...");  // counted in units, not bytes
  EXPECT_EQ(ShortenWithEllipsis("abcdef", 2), "...");
}

TEST(MessageCaption, InformationAndQuestionsOnly) {
  EXPECT_STREQ(MessageCaption(mtInformation), "Trafnix");
  EXPECT_STREQ(MessageCaption(mtConfirmation), "Trafnix");
  EXPECT_EQ(MessageCaption(mtWarning), nullptr);
  EXPECT_EQ(MessageCaption(mtError), nullptr);
}
