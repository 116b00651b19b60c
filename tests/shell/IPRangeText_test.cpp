/*
 * Checks how text becomes address ranges: single lines, whole files with mixed line ends, and the
 * decoding of a file's bytes. Lines give a range, nothing, an unusable mark or an exception, and
 * the import turns these into counts, a list of bad lines or a stop. The last test covers the
 * check for two ends entered in the editor.
 */
#include <gtest/gtest.h>

#include "common/Exceptions.h"
#include "shell/IPRangeText.h"

namespace {

// Both ends are compared as text, so the expected values must be in the form ToString gives:
// "FE80::1" comes back in lower case.
std::string RangeText(const TIPAddrPair& R) { return R.FLo.ToString() + "-" + R.FHi.ToString(); }

TEST(IPRangeText, LinesReadAsRangesNetworksAndAddresses) {
  const struct {
    const char* Line;
    TRangeLine Kind;
    const char* Range;  // for rlRange
  } Cases[] = {
      {"10.0.0.0/8", rlRange, "10.0.0.0-10.255.255.255"},
      {"192.168.1.0/255.255.255.0", rlRange, "192.168.1.0-192.168.1.255"},
      {"192.168.1.7/32", rlRange, "192.168.1.7-192.168.1.7"},
      {"172.16.5.9/12", rlRange, "172.16.0.0-172.31.255.255"},  // host bits are masked off
      {"\t10.0.0.1 - 10.0.0.9\t", rlRange, "10.0.0.1-10.0.0.9"},
      {"10.0.0.4", rlRange, "10.0.0.4-10.0.0.4"},
      {"fe80::1", rlRange, "fe80::1-fe80::1"},
      {"FE80::1-fe80::ff", rlRange, "fe80::1-fe80::ff"},
      {"", rlEmpty, nullptr},
      {" ;;; ", rlEmpty, nullptr},
      {"10.1.2.3/0", rlUnusable, nullptr},           // the all-zero low end
      {"2001:db8::/32", rlUnusable, nullptr},        // IPv6 networks are not read
      {"10.0.0.9-10.0.0.1", rlUnusable, nullptr},    // reversed
      {"10.0.0.1-fe80::1", rlUnusable, nullptr},     // two families
      {"10.0.0.1-10.0.0.9 office", rlUnusable, nullptr},  // "ffce" of the comment spoils the high end
      {"10.0.0.0/33", rlUnusable, nullptr},
      {"10.0.0.0/255.0.255.0", rlUnusable, nullptr},  // no mask at all
      {"255.255.255.255", rlUnusable, nullptr},
      {"hello", rlUnusable, nullptr},
      // Letters of a text that is no address: "Dae:12Feb2024" would read as an IPv6 address.
      {"Date: Mon, 12 Feb 2024", rlUnusable, nullptr},
      {"fe80::1-fe80::12345", rlUnusable, nullptr},
      {"::ffff:10.0.0", rlUnusable, nullptr},
      {"fe80::1:10.0.0.1:2", rlUnusable, nullptr},  // a dotted quad only at the end
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Line);
    TIPAddrPair R;
    ASSERT_EQ(ParseIPRangeLine(C.Line, R), C.Kind);
    if (C.Range) {
      EXPECT_EQ(RangeText(R), C.Range);
    }
  }
  TIPAddrPair R;
  // A side that cannot be converted throws instead of returning rlUnusable. The import relies on
  // this difference: an unusable line is skipped, a throwing one ends the import.
  EXPECT_THROW(ParseIPRangeLine("10.0.0.1-42", R), EConvertError);
}

TEST(IPRangeText, ImportSkipsWhatItCannotUseAndWhatIsListed) {
  // Six lines, ended by \r\n, \n or a lone \r. The blank second line is neither imported nor
  // skipped but still counts, so the bad line is number 3.
  const std::string File = "10.0.0.0/8\r\n\r\nbad line\n192.168.0.1-192.168.0.9\rfe80::1-fe80::2\r\n10.0.0.0-10.255.255.255\r\n";
  TIPAddrPairListEx Ranges;
  TIPRangeImport First = ImportIPRangeText(File, Ranges);
  EXPECT_EQ(First.Imported, 3u);
  EXPECT_EQ(First.Skipped, 2u);  // the bad line, and the /8 written out again
  ASSERT_EQ(First.Unusable.size(), 1u);
  EXPECT_EQ(First.Unusable[0].first, 3u);
  // Lines are numbered from 1, so 0 means that the import ran to the end.
  EXPECT_EQ(First.StopLine, 0u);
  const std::string Report = ImportReport(First);
  EXPECT_EQ(Report.substr(0, 39), "Imported 3 entries, skipped 2 entries\r\n");
  EXPECT_NE(Report.find("Line 3: bad line"), std::string::npos);

  TIPRangeImport Second = ImportIPRangeText(File, Ranges);
  EXPECT_EQ(Second.Imported, 0u);
  // The bad line again, plus four ranges already in the list.
  EXPECT_EQ(Second.Skipped, 5u);
  EXPECT_EQ(Ranges.size(), 3u);
  // Written out and read into an empty list, the ranges come back in order.
  TIPAddrPairListEx Again;
  // Networks are written out as their two ends, so the /8 returns as a plain range.
  EXPECT_EQ(ImportIPRangeText(IPRangesToText(Ranges), Again).Imported, 3u);
  EXPECT_EQ(IPRangesToText(Again), IPRangesToText(Ranges));
  EXPECT_EQ(IPRangesToText(Ranges).substr(0, 25), "10.0.0.0-10.255.255.255\r\n");
}

TEST(IPRangeText, AnUnreadableSideStopsTheImportKeepingWhatCameBefore) {
  TIPAddrPairListEx Ranges;
  // The third line is valid on its own; it stays out because nothing after the stop is read.
  const TIPRangeImport R = ImportIPRangeText("10.0.0.1\n10.0.0.2-99\n10.0.0.3\n", Ranges);
  EXPECT_EQ(R.StopLine, 2u);
  EXPECT_NE(R.StopError.find("99"), std::string::npos);
  ASSERT_EQ(Ranges.size(), 1u);
  EXPECT_EQ(RangeText(Ranges[0]), "10.0.0.1-10.0.0.1");
}

TEST(IPRangeText, FilesAreDecodedByTheirByteOrderMark) {
  EXPECT_EQ(DecodeRangeFile("\xEF\xBB\xBF" "10.0.0.1"), "10.0.0.1");
  // The explicit length of 8 keeps the zero bytes, where a plain literal would end at the first
  // one: two bytes of mark and three characters of two bytes. The literal is split because "\0"
  // followed directly by a digit would be read as one longer octal escape.
  EXPECT_EQ(DecodeRangeFile(std::string("\xFF\xFE" "1\0.\0" "2\0", 8)), "1.2");
  EXPECT_EQ(DecodeRangeFile(std::string("\xFE\xFF\0" "1\0.\0" "2", 8)), "1.2");
  EXPECT_EQ(DecodeRangeFile("10.0.0.1-10.0.0.2"), "10.0.0.1-10.0.0.2");
}

TEST(IPRangeText, TheEditorRefusesEmptyEndsAndReversedRanges) {
  TIn6_addr A6{}, B6{};
  // The ends are fe80::10 and fe80::2. As text the first sorts lower, as a number it is higher (16
  // against 2), so only a numeric comparison finds A6 to B6 reversed.
  A6.SetWord(0, 0xfe80), A6.SetWord(7, 0x10);
  B6.SetWord(0, 0xfe80), B6.SetWord(7, 0x2);
  const struct {
    TIPAddr From, To;
    TRangeEditCheck Expected;
  } Cases[] = {
      {TIPAddr(StrToIPv4("10.0.0.1")), TIPAddr(StrToIPv4("10.0.0.1")), recOk},
      {TIPAddr(), TIPAddr(StrToIPv4("10.0.0.1")), recFromEmpty},
      {TIPAddr(StrToIPv4("10.0.0.1")), TIPAddr(), recToEmpty},
      // Compared as numbers, not as bytes in network order.
      {TIPAddr(StrToIPv4("10.0.1.0")), TIPAddr(StrToIPv4("10.0.0.255")), recReversed},
      {TIPAddr(A6), TIPAddr(B6), recReversed},
      {TIPAddr(B6), TIPAddr(A6), recOk},
      {TIPAddr(TIn6_addr{}), TIPAddr(A6), recFromEmpty},
  };
  // Equal ends are a valid range of one address, and an all-zero IPv6 address counts as empty just
  // like a default TIPAddr.
  for (const auto& C : Cases) {
    EXPECT_EQ(CheckEditedRange(C.From, C.To), C.Expected) << C.From.ToString();
  }
}

}  // namespace
