/*
 * Tests address parsing, printing, ordering, hashing and range checks for IPv4 and IPv6, then byte
 * swapping and the Ethernet header layout. The helpers V4 and Words build expected values without
 * going through the parsers under test. The later tests use StrToIPAddr to make their inputs, so a
 * parser fault can surface there as well. IPv4 values are kept in network byte order, which is why
 * comparisons cannot simply use the stored integer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <unordered_set>

#include "common/IPAddr.h"

namespace {
constexpr uint32_t None = 0xFFFFFFFF;

uint32_t V4(int A, int B, int C, int D) {
  return static_cast<uint32_t>(A | B << 8 | C << 16) | static_cast<uint32_t>(D) << 24;
}

// Fills words from the left. Those not listed keep the zero of a fresh TIn6_addr, so Words({1}) is
// 1:: and Words({}) is the zero address.
TIn6_addr Words(std::initializer_list<uint16_t> W) {
  TIn6_addr R;
  int I = 0;
  for (uint16_t V : W) R.SetWord(I++, V);
  return R;
}

// Makes an address whose family is neither atIPv4 nor atIPv6, for the assertion tests.
TIPAddr BadVer() {
  TIPAddr A;
  A.Ver = static_cast<TAddrType>(7);
  return A;
}
}  // namespace

TEST(IPv4Text, ParsesTheWayInetAddrDoes) {
  const struct {
    const char* Text;
    uint32_t Expected;
  } Cases[] = {
      {"1.2.3.4", V4(1, 2, 3, 4)},
      {"1.2.3", V4(1, 2, 0, 3)},  // the last part fills the remaining bytes
      {"1.2", V4(1, 0, 0, 2)},
      {"1", V4(0, 0, 0, 1)},
      {"1.2.65535", V4(1, 2, 255, 255)},
      {"1.16777215", V4(1, 255, 255, 255)},
      {"0x7f.1", V4(127, 0, 0, 1)},
      {"0X7F.0.0.0xff", V4(127, 0, 0, 255)},
      {"010.0.0.1", V4(8, 0, 0, 1)},  // a leading 0 is octal
      {"0", 0},
      {"1.2.3.4 and more", V4(1, 2, 3, 4)},  // white space ends the address
      {"1.2.3.4\t", V4(1, 2, 3, 4)},
      {"4294967295", None},
      {"1.2.3.256", None},
      {"1.2.65536", None},
      {"256.1", None},
      {"4294967296", None},
      {"1.2.3.4.5", None},
      {"1..2", None},
      {".1", None},
      {"1.2.3.4.", None},
      {"1.2.3.4x", None},
      {"09.1.1.1", None},  // 9 is no octal digit
      {"0x", None},
      {"", None},
      {"a.b.c.d", None},
      {"-1.2.3.4", None},
  };
  // With three parts the last covers 16 bits, so 65535 becomes 255.255 and 65536 is refused. With
  // two parts it covers 24 bits, and with one part all 32.
  for (const auto& C : Cases) EXPECT_EQ(StrToIPv4(C.Text), C.Expected) << '"' << C.Text << '"';
}

TEST(IPv4Text, TryRefusesTheTwoSpecialValues) {
  uint32_t V = 42;
  // Both texts are well formed, yet the Try variant refuses them: one is the empty address, the
  // other equals the error value of StrToIPv4.
  EXPECT_FALSE(TryStrToIPv4("0.0.0.0", V));
  EXPECT_FALSE(TryStrToIPv4("255.255.255.255", V));
  EXPECT_FALSE(TryStrToIPv4("garbage", V));
  // After three refusals the output still holds its start value, so callers can preset a default.
  EXPECT_EQ(V, 42u);
  EXPECT_TRUE(TryStrToIPv4("10.0.0.1", V));
  EXPECT_EQ(V, V4(10, 0, 0, 1));
  EXPECT_EQ(IPv4ToStr(V4(192, 168, 0, 255)), "192.168.0.255");
  EXPECT_EQ(IPv4ToStr(0), "0.0.0.0");
}

TEST(IPv6Text, ParsesGroupsAndCompressions) {
  const struct {
    const char* Text;
    TIn6_addr Expected;
  } Accepted[] = {
      {"::", Words({})},
      {"::1", Words({0, 0, 0, 0, 0, 0, 0, 1})},
      {"1::", Words({1})},
      {"1:2", Words({1, 2})},  // fewer groups without "::" fill from the left
      {"1::2::3", Words({1, 0, 0, 0, 0, 0, 0, 3})},  // groups between two "::" are ignored
      {"12345::", Words({0x2345})},  // the low 16 bits of a long group
      {"2001:DB8::Ab:1", Words({0x2001, 0xdb8, 0, 0, 0, 0, 0xab, 1})},
      {"  fe80::1 \r\n", Words({0xfe80, 0, 0, 0, 0, 0, 0, 1})},
      {"1 : 2", Words({1, 2})},
      {"1:2:3:4:5:6:7:8", Words({1, 2, 3, 4, 5, 6, 7, 8})},
      // A leading or trailing "::" for a single zero word (what the printer writes).
      {"::2:3:4:5:6:7:8", Words({0, 2, 3, 4, 5, 6, 7, 8})},
      {"1:2:3:4:5:6:7::", Words({1, 2, 3, 4, 5, 6, 7, 0})},
      {"1:2:3:4:5:6:7:", Words({1, 2, 3, 4, 5, 6, 7, 0})},
  };
  for (const auto& C : Accepted) {
    TIn6_addr V;
    EXPECT_TRUE(TryStrToIn6Addr(C.Text, V)) << '"' << C.Text << '"';
    // Style 2 writes all eight words in full, so equal texts mean equal addresses and a failure
    // prints readable ones.
    EXPECT_EQ(In6AddrToStr(V, 2), In6AddrToStr(C.Expected, 2)) << '"' << C.Text << '"';
  }
  for (const char* Text : {"", "   ", "1:2:3:4:5:6:7:8:9", "1:2:3:4::5:6:7:8", "1:2:3:4:5:6:7:8::",
                           "::1:2:3:4:5:6:7:8", ":1:2:3:4:5:6:7:8", "1.2.3.4", "::ffff:1.2.3.4", "g::",
                           "1:-2::", "[::1]"}) {
    // Starts out non-zero to prove that a refusal clears the output, unlike TryStrToIPv4, which
    // leaves it alone.
    TIn6_addr V = Words({9});
    EXPECT_FALSE(TryStrToIn6Addr(Text, V)) << '"' << Text << '"';
    EXPECT_TRUE(V.IsZero());
    EXPECT_FALSE(IsValidIPv6Str(Text));
    EXPECT_TRUE(StrToIn6Addr(Text).IsZero());
  }
}

TEST(IPv6Text, PrintsTheLongestZeroRunCompressed) {
  EXPECT_EQ(In6AddrToStr(Words({0, 0, 0, 0, 0, 0, 0, 1})), "::1");
  EXPECT_EQ(In6AddrToStr(Words({})), "::");
  EXPECT_EQ(In6AddrToStr(Words({1})), "1::");
  // Even a single zero word is shortened when there is no longer run.
  EXPECT_EQ(In6AddrToStr(Words({1, 0, 1, 1, 1, 1, 1, 1})), "1::1:1:1:1:1:1");
  EXPECT_EQ(In6AddrToStr(Words({0x2001, 0xdb8, 0, 0, 1, 0, 0, 1})), "2001:db8::1:0:0:1");  // first of two runs
  // The zero runs have lengths 1, 2 and 2. The longest wins, and of the two equal ones the first.
  EXPECT_EQ(In6AddrToStr(Words({1, 0, 2, 0, 0, 3, 0, 0})), "1:0:2::3:0:0");
  EXPECT_EQ(In6AddrToStr(Words({0xABCD, 1, 2, 3, 4, 5, 6, 7})), "abcd:1:2:3:4:5:6:7");
  // Style 1 writes out the zero words without padding; style 2 below pads each word to four
  // digits.
  EXPECT_EQ(In6AddrToStr(Words({0xABCD, 0, 0, 0, 0, 0, 0, 1}), 1), "abcd:0:0:0:0:0:0:1");
  EXPECT_EQ(In6AddrToStr(Words({0xABCD, 0, 0, 0, 0, 0, 0, 1}), 2),
            "abcd:0000:0000:0000:0000:0000:0000:0001");
}

TEST(IPv6Text, EveryCompressionShapeRoundTrips) {
  // Each of the 256 patterns of zero and non-zero words, in every style.
  for (int Mask = 0; Mask < 256; ++Mask) {
    TIn6_addr V;
    // Bit W of the mask makes word W non-zero. The values run from 0x1111 to 0x888F and differ
    // from word to word, so swapped or shifted words are noticed.
    for (int W = 0; W < 8; ++W)
      if (Mask & 1 << W) V.SetWord(W, static_cast<uint16_t>(0x1111 * (W + 1) + W));
    for (int Style : {0, 1, 2}) {
      const std::string Text = In6AddrToStr(V, Style);
      TIn6_addr Back;
      // An assert rather than an expect, because Back means nothing when parsing failed.
      ASSERT_TRUE(TryStrToIn6Addr(Text, Back)) << Text;
      EXPECT_EQ(Back, V) << Text;
    }
  }
}

TEST(IPAddr, TextWithColonIsIPv6WithDotIsIPv4) {
  const TIPAddr Empty6 = StrToIPAddr("::");
  EXPECT_EQ(Empty6.Ver, atIPv6);
  EXPECT_TRUE(Empty6.IsEmpty());
  EXPECT_EQ(StrToIPAddr("1.2.3"), TIPAddr(V4(1, 2, 0, 3)));
  // A dotted text that cannot be parsed raises no error; it gives the IPv4 error value. A bad text
  // with a colon gives an empty IPv6 address. Only text with neither sign raises the exception.
  EXPECT_EQ(StrToIPAddr("1.2.3.999"), TIPAddr(None));
  const TIPAddr Bad6 = StrToIPAddr("not:an:address");
  EXPECT_EQ(Bad6.Ver, atIPv6);
  EXPECT_TRUE(Bad6.IsEmpty());
  try {
    StrToIPAddr("router");
    FAIL() << "no error";
  } catch (const EConvertError& E) {
    EXPECT_STREQ(E.what(), "Unrecoginised IP address format (router)");
  }
  EXPECT_EQ(StrToIPAddr("10.1.2.3").ToString(), "10.1.2.3");
  // Printing normalizes: lower case, no leading zeros, and the zero run shortened even if the
  // input spelled part of it out.
  EXPECT_EQ(StrToIPAddr("2001:0DB8:0:0::1").ToString(), "2001:db8::1");
}

TEST(IPAddr, Tests) {
  EXPECT_TRUE(TIPAddr().IsEmpty());
  EXPECT_EQ(TIPAddr().Ver, atIPv4);
  EXPECT_FALSE(TIPAddr(V4(0, 0, 0, 1)).IsEmpty());
  EXPECT_TRUE(TIPAddr(V4(127, 0, 0, 1)).IsLoopback());
  EXPECT_FALSE(TIPAddr(V4(127, 0, 0, 2)).IsLoopback());
  // Catches a test that reads the octets from the wrong end.
  EXPECT_FALSE(TIPAddr(V4(1, 0, 0, 127)).IsLoopback());
  EXPECT_TRUE(StrToIPAddr("::1").IsLoopback());
  EXPECT_FALSE(StrToIPAddr("1::").IsLoopback());
  EXPECT_TRUE(TIPAddr(V4(192, 168, 1, 255)).IsBroadcast());
  EXPECT_FALSE(TIPAddr(V4(255, 255, 255, 0)).IsBroadcast());
  EXPECT_FALSE(StrToIPAddr("::ff").IsBroadcast());
  TIPAddr A = StrToIPAddr("2001:db8::1");
  A.Clear();
  // Clear resets the family too, so a former IPv6 address ends up as the empty IPv4 one.
  EXPECT_EQ(A.Ver, atIPv4);
  EXPECT_TRUE(A.IsEmpty());
}

TEST(IPAddr, OrderIsNumericAndIPv6AboveIPv4) {
  // In ascending order; the stored integers (network order) would sort them differently.
  const TIPAddr Sorted[] = {
      TIPAddr(V4(0, 0, 0, 255)),       TIPAddr(V4(1, 0, 0, 0)),       TIPAddr(V4(10, 0, 0, 1)),
      TIPAddr(V4(10, 0, 0, 2)),        TIPAddr(V4(192, 168, 0, 1)),   TIPAddr(None),
      StrToIPAddr("::"),               StrToIPAddr("::ffff"),         StrToIPAddr("::1:0"),
      StrToIPAddr("::ff00:0:0:0:0"),   StrToIPAddr("ff::"),           StrToIPAddr("100::"),
      StrToIPAddr("ffff:ffff:ffff:ffff:ffff:ffff:ffff:fffe"),
  };
  const size_t N = std::size(Sorted);
  // Tries all ordered pairs, each address with itself included, so that the operators and
  // CompareIPAddr must agree with one another.
  for (size_t I = 0; I < N; ++I)
    for (size_t J = 0; J < N; ++J) {
      EXPECT_EQ(Sorted[I] < Sorted[J], I < J) << I << ' ' << J;
      EXPECT_EQ(Sorted[I] > Sorted[J], I > J) << I << ' ' << J;
      EXPECT_EQ(Sorted[I] == Sorted[J], I == J) << I << ' ' << J;
      // The result is exactly -1, 0 or 1, not just a value with the right sign.
      EXPECT_EQ(CompareIPAddr(Sorted[I], Sorted[J]), I < J ? -1 : I > J ? 1 : 0);
    }
  // The same four bytes in the two families are different addresses.
  TIn6_addr Same;
  Same.Bytes = {1, 2, 3, 4};
  EXPECT_FALSE(TIPAddr(V4(1, 2, 3, 4)) == TIPAddr(Same));
}

TEST(IPAddr, EqualityAndHashUseOnlyTheAddressBytes) {
  // An IPv4 address left over in a record that once held an IPv6 one.
  TIPAddr Stale = StrToIPAddr("102:304:ffff::1");
  Stale.Ver = atIPv4;
  const TIPAddr Clean(V4(1, 2, 3, 4));
  EXPECT_EQ(Stale, Clean);
  // Equal addresses must hash alike, or the set lookup below could search the wrong bucket and
  // miss the entry.
  EXPECT_EQ(std::hash<TIPAddr>{}(Stale), std::hash<TIPAddr>{}(Clean));
  std::unordered_set<TIPAddr> Set{Clean, StrToIPAddr("::1"), TIPAddr(V4(127, 0, 0, 1))};
  EXPECT_EQ(Set.count(Stale), 1u);
  EXPECT_EQ(Set.count(StrToIPAddr("0::1")), 1u);
  EXPECT_EQ(Set.size(), 3u);
}

TEST(IPAddr, RangesStayWithinOneFamily) {
  const TIPAddr Lo = StrToIPAddr("10.0.0.1"), Hi = StrToIPAddr("10.0.1.0");
  EXPECT_TRUE(Lo.InRange(Lo, Hi));
  EXPECT_TRUE(Hi.InRange(Lo, Hi));
  EXPECT_TRUE(StrToIPAddr("10.0.0.255").InRange(Lo, Hi));
  EXPECT_FALSE(StrToIPAddr("10.0.1.1").InRange(Lo, Hi));
  EXPECT_FALSE(StrToIPAddr("10.0.0.0").InRange(Lo, Hi));
  const TIPAddr Lo6 = StrToIPAddr("::"), Hi6 = StrToIPAddr("ffff::");
  // Mixed families give false here, whichever of the three addresses differs. Only a family of
  // neither kind raises an assertion in InRange.
  EXPECT_FALSE(StrToIPAddr("10.0.0.5").InRange(Lo6, Hi6));
  EXPECT_FALSE(StrToIPAddr("::5").InRange(Lo, Hi));
  EXPECT_FALSE(StrToIPAddr("::5").InRange(Lo6, Hi));
  EXPECT_TRUE(StrToIPAddr("fe80::1").InRange(Lo6, Hi6));

  EXPECT_TRUE(TIPAddrPair(Lo, Hi).IsValid());
  EXPECT_TRUE(TIPAddrPair(Lo, Lo).IsValid());
  EXPECT_FALSE(TIPAddrPair(Hi, Lo).IsValid());
  EXPECT_TRUE(TIPAddrPair(V4(10, 0, 0, 2), V4(192, 168, 0, 1)).IsValid());
  EXPECT_TRUE(TIPAddrPair(StrToIn6Addr("::1"), StrToIn6Addr("1::")).IsValid());
  // A pair is stricter than InRange: ends from two families are an assertion failure, not just an
  // invalid pair.
  EXPECT_THROW(TIPAddrPair(Lo, Hi6).IsValid(), EAssertionFailed);
}

TEST(IPAddr, AFamilyOfNeitherKindFailsAnAssertion) {
  const TIPAddr Bad = BadVer(), Good;
  // The cast to void discards the result on purpose. The bad family is tried on the left and on
  // the right, since both operands must be checked.
  EXPECT_THROW((void)(Bad == Good), EAssertionFailed);
  EXPECT_THROW((void)(Good < Bad), EAssertionFailed);
  EXPECT_THROW((void)CompareIPAddr(Bad, Good), EAssertionFailed);
  EXPECT_THROW((void)Good.InRange(Bad, Good), EAssertionFailed);
  EXPECT_THROW((void)Bad.ToString(), EAssertionFailed);
  uint32_t RTT = 0;
  EXPECT_THROW((void)Bad.SendEcho(100, RTT), EAssertionFailed);
}

TEST(ByteOrder, Swaps) {
  EXPECT_EQ(ByteSwap16(0x1234), 0x3412);
  EXPECT_EQ(ByteSwap32(0x12345678u), 0x78563412u);
  EXPECT_EQ(ByteSwap64(0x0102030405060708ull), 0x0807060504030201ull);
  TIn6_addr V;
  for (int I = 0; I < 16; ++I) V.Bytes[I] = static_cast<uint8_t>(I);
  const TIn6_addr S = ByteSwap128(V);
  EXPECT_EQ(S.Bytes[0], 15);
  EXPECT_EQ(S.Bytes[15], 0);
  // Lo covers the first eight bytes with byte 0 as the least significant, so 00 to 07 reads as
  // 0x0706050403020100.
  EXPECT_EQ(V.Lo(), 0x0706050403020100ull);
  EXPECT_EQ(V.Hi(), 0x0F0E0D0C0B0A0908ull);
}

TEST(EthernetHeader, VlanTag) {
  // Two six-byte addresses, the tag type 81 00, then A0 64. Of 0xA064 the lower twelve bits,
  // 0x064, are the VLAN number.
  const uint8_t Tagged[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0x81, 0x00, 0xA0, 0x64};
  TEthernetHeader H;
  // Copies sizeof H bytes out of a 16-byte array, so these arrays must grow if the header does.
  std::memcpy(&H, Tagged, sizeof H);
  EXPECT_TRUE(H.IsVlanTagged());
  EXPECT_EQ(H.VlanId(), 0x064);  // the priority bits above the twelve are not part of it
  // The source address starts at byte 6, which holds 7.
  EXPECT_EQ(H.Source.FValue[0], 7);
  const uint8_t Plain[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0x00, 0x45, 0x00};
  std::memcpy(&H, Plain, sizeof H);
  EXPECT_FALSE(H.IsVlanTagged());
  // The tag type with its two bytes exchanged. Reading the field in the wrong byte order would
  // take this frame for a tagged one.
  const uint8_t Swapped[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x81, 0, 0};
  std::memcpy(&H, Swapped, sizeof H);
  EXPECT_FALSE(H.IsVlanTagged());
  EXPECT_EQ(HWAddrBroadcast.FValue[5], 0xFF);
  EXPECT_EQ(HWAddrZero, THWAddr{});
}
