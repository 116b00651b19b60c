/*
 * Checks the SNMP message code by round trips, fixed byte strings and malformed input, then the
 * key derivation and encryption of SNMPv3, then the connection string that fills TSNMPAuthInfo.
 * SamplePdu supplies the payload for the message and privacy tests, and ExpectSamePdu compares
 * what comes back. The last test goes through the global settings and reads the result as a copy
 * of the shared authentication data.
 */
#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "engine/SNMPAuthInfo.h"
#include "engine/Settings.h"
#include "engine/SNMPMessage.h"
#include "engine/SNMPUsm.h"

namespace {

// The cast to unsigned char is needed where char is signed: byte 0xff would otherwise be -1 and
// index in front of the table. With it, 255 gives 15 and 15, so "ff".
std::string Hex(const std::string& Bytes) {
  static const char D[] = "0123456789abcdef";
  std::string R;
  for (const char C : Bytes) {
    R += D[static_cast<unsigned char>(C) >> 4];
    R += D[static_cast<unsigned char>(C) & 15];
  }
  return R;
}

std::string Unhex(const std::string& Text) {
  std::string R;
  // Takes two digits at a time, so a single digit left at the end is ignored. std::stoi throws
  // when a pair does not start with a hex digit.
  for (size_t I = 0; I + 1 < Text.size(); I += 2) R += static_cast<char>(std::stoi(Text.substr(I, 2), nullptr, 16));
  return R;
}

TSNMPValue Value(uint8_t Type, int64_t Integer = 0, uint64_t Unsigned = 0, std::string Bytes = {}, TSNMPOid Object = {}) {
  TSNMPValue V;
  V.Type = Type;
  V.Integer = Integer;
  V.Unsigned = Unsigned;
  V.Bytes = std::move(Bytes);
  V.Object = std::move(Object);
  return V;
}

// The values sit at the edges of their encodings: -129 is the first negative number that needs two
// bytes, and the counters hold their largest values. The explicit length 3 keeps the NUL inside
// the octet string. In the identifier, 2.999 packs into 2 * 40 + 999 = 1079, which does not fit
// one base-128 digit.
TSNMPPdu SamplePdu() {
  TSNMPPdu P;
  P.Type = SNMPResponse;
  P.RequestId = -2;
  P.ErrorStatus = 0;
  P.ErrorIndex = 127;
  const std::vector<TSNMPValue> Values{
      Value(stInteger, -129),           Value(stInteger, INT64_MIN),      Value(stCounter32, 0, 0xFFFFFFFFu),
      Value(stCounter64, 0, UINT64_MAX), Value(stGauge32, 0, 0),          Value(stOctetString, 0, 0, std::string("a\0b", 3)),
      Value(stNull),                     Value(stIpAddress, 0, 0, "\x7F\0\0\x01"),
      Value(stObjectIdentifier, 0, 0, {}, {2, 999, 4294967295u}), Value(stEndOfMibView)};
  // The index is the last part of the name, so no two bindings share a name and a swapped order is
  // noticed.
  for (size_t I = 0; I < Values.size(); ++I) P.VarBinds.push_back({{1, 3, 6, 1, 4, 1, 200000, uint32_t(I)}, Values[I]});
  return P;
}

void ExpectSamePdu(const TSNMPPdu& A, const TSNMPPdu& B) {
  EXPECT_EQ(A.Type, B.Type);
  EXPECT_EQ(A.RequestId, B.RequestId);
  EXPECT_EQ(A.ErrorIndex, B.ErrorIndex);
  // Must be an ASSERT: the loop indexes B by the size of A and would run past its end if B were
  // shorter.
  ASSERT_EQ(A.VarBinds.size(), B.VarBinds.size());
  for (size_t I = 0; I < A.VarBinds.size(); ++I) {
    const TSNMPValue &X = A.VarBinds[I].Value, &Y = B.VarBinds[I].Value;
    EXPECT_EQ(A.VarBinds[I].Name, B.VarBinds[I].Name) << I;
    EXPECT_EQ(X.Type, Y.Type) << I;
    EXPECT_EQ(X.Integer, Y.Integer) << I;
    EXPECT_EQ(X.Unsigned, Y.Unsigned) << I;
    EXPECT_EQ(X.Bytes, Y.Bytes) << I;
    EXPECT_EQ(X.Object, Y.Object) << I;
  }
}

}  // namespace

TEST(SNMPMessage, CommunityMessageRoundTripsEveryValueKind) {
  const std::string D = EncodeCommunityMessage(1, "pub:lic", SamplePdu());
  int32_t Version = 0;
  std::string Community;
  TSNMPPdu Back;
  DecodeCommunityMessage(D, Version, Community, Back);
  EXPECT_EQ(Version, 1);
  EXPECT_EQ(Community, "pub:lic");
  ExpectSamePdu(Back, SamplePdu());
  // The shortest encodings an agent expects.
  EXPECT_EQ(Hex(BerInteger(-129)), "0202ff7f");
  EXPECT_EQ(Hex(BerInteger(127)), "02017f");
  // 0x80 has its top bit set and would read as negative, so a zero byte goes in front and the
  // length becomes 2.
  EXPECT_EQ(Hex(BerUnsigned(0x80, stCounter32)), "41020080");
  // The first two parts share one byte: 1 * 40 + 3 = 43 = 0x2b.
  EXPECT_EQ(Hex(BerOid({1, 3, 6, 1, 2, 1, 2, 2, 1, 16})), "06092b0601020102020110");
}

TEST(SNMPMessage, TruncatedOrCorruptDatagramsRaiseAndNeverOverread) {
  const std::string D = EncodeCommunityMessage(0, "public", SamplePdu());
  // Tries each proper prefix, from the empty one to the datagram without its last byte. The cut
  // always leaves fewer bytes than the outer length claims.
  for (size_t N = 0; N < D.size(); ++N) {
    int32_t V = 0;
    std::string C;
    TSNMPPdu P;
    EXPECT_THROW(DecodeCommunityMessage(D.substr(0, N), V, C, P), ESNMPException) << N;
  }
  // A length that claims more than the datagram holds, an OID sub-identifier past 32 bits.
  EXPECT_THROW(TBerReader(Unhex("0484ffffffff41")).ReadOctets(), ESNMPException);
  // The five bytes after 2b carry seven bits each: 0x1f followed by four times 0x7f is 2^33 - 1,
  // above the 32-bit limit.
  EXPECT_THROW(TBerReader(Unhex("06062b9fffffff7f")).ReadOid(), ESNMPException);
  // The tag here is 02, INTEGER, while the reader is asked for a Counter32, whose tag is 41.
  EXPECT_THROW(TBerReader(Unhex("0203800000")).ReadUnsigned(stCounter32), ESNMPException);
}

TEST(SNMPMessage, V3MessageKeepsTheOffsetOfItsAuthenticationParameters) {
  TSNMPv3Message M;
  M.MsgID = 77;
  M.Flags = mfAuth | mfReportable;
  // The twelve A's fill the authentication parameters with bytes that are easy to find again in
  // the encoded datagram.
  M.Usm = {"\x80\0\x1f\x88", 3, 1234, "user", std::string(12, 'A'), {}};
  M.Data = EncodeScopedPdu("\x80\0\x1f\x88", SamplePdu());
  const std::string D = EncodeV3Message(M);
  const TSNMPv3Message Back = DecodeV3Message(D);
  EXPECT_EQ(Back.MsgID, 77);
  EXPECT_EQ(Back.Flags, M.Flags);
  EXPECT_EQ(Back.Usm.EngineTime, 1234);
  EXPECT_EQ(Back.Usm.UserName, "user");
  // The offset counts from the start of the whole datagram, not from the security parameters, so
  // it can index D directly.
  EXPECT_EQ(D.substr(Back.AuthParamsOffset, 12), std::string(12, 'A'));
  ExpectSamePdu(DecodeScopedPdu(Back.Data), SamplePdu());
}

// The published key-localisation examples: password "maplesyrup", engine ID 00..02.
TEST(SNMPUsm, PasswordKeysMatchTheKnownVectors) {
  const std::string Engine = Unhex("000000000000000000000002");
  struct {
    THashAlgorithm Hash;
    const char *Key, *Localized;
  } const Cases[] = {
      {haMD5, "9faf3283884e92834ebc9847d8edd963", "526f5eed9fcce26f8964c2930787d82b"},
      {haSHA1, "9fb5cc0381497b3793528939ff788d5d79145211", "6695febc9288e36282235fc7151f128497b38f3f"},
  };
  for (const auto& C : Cases) {
    const std::string Key = PasswordToKey(C.Hash, "maplesyrup");
    EXPECT_EQ(Hex(Key), C.Key);
    EXPECT_EQ(Hex(LocalizeKey(C.Hash, Key, Engine)), C.Localized);
  }
  EXPECT_THROW(PasswordToKey(haMD5, ""), ESNMPException);
  // MD5 yields 16 bytes but the 3DES privacy key has 32, so the key is extended. Its first half is
  // still the ordinary localized key, as the next check shows.
  EXPECT_EQ(LocalizedPrivKey(haMD5, pm3DES, "maplesyrup", Engine).size(), 32u);
  EXPECT_EQ(LocalizedPrivKey(haMD5, pm3DES, "maplesyrup", Engine).substr(0, 16),
            LocalizeKey(haMD5, PasswordToKey(haMD5, "maplesyrup"), Engine));
}

TEST(SNMPUsm, PrivacyRoundTripsAndDependsOnTheSalt) {
  const std::string Plain = EncodeScopedPdu("engine", SamplePdu());
  for (const TSNMPPrivMode Mode : {pmDES, pm3DES, pmAES}) {
    const std::string Key = LocalizedPrivKey(haSHA1, Mode, "privpassword", "engine");
    std::string Params, Params2;
    const std::string C = EncryptScopedData(Mode, Key, 2, 300, 41, Plain, Params);
    EXPECT_EQ(Params.size(), 8u);
    // Compares the leading 16 bytes only, since the ciphertext may be longer than the plain text
    // because of padding.
    EXPECT_NE(C.substr(0, 16), Plain.substr(0, 16));
    // Key, counters and plain text are the same and just the salt goes from 41 to 42, yet the
    // ciphertext must differ.
    EXPECT_NE(EncryptScopedData(Mode, Key, 2, 300, 42, Plain, Params2), C) << Mode;
    // CBC pads to whole blocks; the scoped PDU is read up to its own end.
    ExpectSamePdu(DecodeScopedPdu(DecryptScopedData(Mode, Key, 2, 300, Params, C)), SamplePdu());
    // The privacy parameters must be the eight bytes that encryption returned; "short" has five.
    EXPECT_THROW(DecryptScopedData(Mode, Key, 2, 300, "short", C), ESNMPException);
  }
}

TEST(SNMPAuthInfo, ConnectionStringReadsAndWrites) {
  TSNMPAuthInfo A;
  A.SetConnectionString("admin:AUTHPRIV:SHA1:secret:AES:private");
  EXPECT_EQ(A.UserName, "admin");
  EXPECT_EQ(A.SecurityLevel, 2);
  // Hash and cipher share one number. SHA1 with AES is 5 here and MD5 with AES is 2 further down,
  // so the hash moves the value by 3.
  EXPECT_EQ(A.Protocols, 5);
  // Upper-case names are accepted on reading, while writing uses one fixed spelling.
  EXPECT_EQ(A.GetConnectionString(), "admin:authPriv:sha1:secret:aes:private");

  // A field holding ":" or a double quote survives a write and a read, spaces as they are.
  A.AuthPassword = "pa:ss\"word ";
  A.PrivPassword = " p";
  const std::string S = A.GetConnectionString();
  // A colon or a double quote puts the field in quotes and doubles the inner quote. A leading
  // space alone does not, so " p" is written bare.
  EXPECT_EQ(S, "admin:authPriv:sha1:\"pa:ss\"\"word \":aes: p");
  TSNMPAuthInfo B;
  B.SetConnectionString(S);
  EXPECT_EQ(B.AuthPassword, "pa:ss\"word ");
  EXPECT_EQ(B.PrivPassword, " p");

  // Only the fields the string carries change.
  B.SetConnectionString("other:authNoPriv:md5:x");
  EXPECT_EQ(B.Protocols, 2);  // MD5 with the cipher (AES) kept
  EXPECT_EQ(B.PrivPassword, " p");
  B.SetConnectionString("third:noAuthNoPriv");
  EXPECT_EQ(B.SecurityLevel, 0);
  EXPECT_EQ(B.AuthPassword, "x");
  // The password "x" is still held, but at this level just the user name and the level are
  // written.
  EXPECT_EQ(B.GetConnectionString(), "third:noAuthNoPriv");
}

// The user name is assigned once a second field exists, before the level, hash and cipher are
// checked, and an error does not take it back. So "alone" leaves "before", while "u3:noSuchLevel"
// leaves "u3". The authNoPriv level needs four fields and authPriv six.
TEST(SNMPAuthInfo, ConnectionStringErrors) {
  struct {
    const char *Text, *Message, *UserAfter;
  } const Cases[] = {
      {"alone", "Insufficient arguments", "before"},
      {"u1:authNoPriv:md5", "Insufficient arguments", "u1"},
      {"u2:authPriv:md5:p:des", "Insufficient arguments", "u2"},
      {"u3:noSuchLevel", "Incorrect security mode", "u3"},
      {"u4:authNoPriv:sha256:p", "Incorrect hash name", "u4"},
      {"u5:authPriv:md5:p:blowfish:q", "Incorrect cipher name", "u5"},
  };
  for (const auto& C : Cases) {
    TSNMPAuthInfo A;
    A.UserName = "before";
    try {
      A.SetConnectionString(C.Text);
      ADD_FAILURE() << C.Text;
    } catch (const EConnectionStringError& E) {
      EXPECT_STREQ(E.what(), C.Message) << C.Text;
    }
    EXPECT_EQ(A.UserName, C.UserAfter) << C.Text;
  }
}

TEST(SNMPAuthInfo, TakesTheSettings) {
  TSettingsWorld World;
  SNMPVersion = 3;
  RouterCommunity = "private";
  RouterConnString = "admin:authNoPriv:sha1:secret";
  ApplySNMPSettings();
  TSNMPAuthInfo A = SNMPAuthInfoCopy();
  EXPECT_EQ(A.Version, 3);
  EXPECT_EQ(A.Community, "private");
  EXPECT_EQ(A.AuthPassword, "secret");
  EXPECT_EQ(A.Protocols, 3);
  // A stored string that cannot be read changes what it reached and leaves the rest.
  RouterConnString = "other:authPriv:md5:changed:rc4:x";
  // Reading stops at the cipher name rc4, so the "x" behind it never reaches PrivPassword. The
  // error does not leave ApplySNMPSettings.
  ApplySNMPSettings();
  A = SNMPAuthInfoCopy();
  EXPECT_EQ(A.UserName, "other");
  EXPECT_EQ(A.AuthPassword, "changed");
  EXPECT_EQ(A.PrivPassword, "");
  RouterConnString = "username:noAuthNoPriv";
  SNMPVersion = 0;
  RouterCommunity = "public";
  // The applied data is shared and outlives the local objects, so the test ends by applying plain
  // settings.
  ApplySNMPSettings();
}
