// The exchange's bytes: the reply's value stream, framing, announcements, and the import of a reply
// into `peer_usage`.
#include <gtest/gtest.h>

#include <memory>

#include "../common/TempFolder.h"
#include "LanTestSupport.h"
#include "engine/DiskDB.h"
#include "engine/LanHosts.h"
#include "engine/LanWire.h"
#include "engine/SettingsLists.h"

namespace {

// Bytes are appended one at a time, so zeros inside the text survive, and 0xFF becomes the byte of
// that pattern whether char is signed or not.
std::string Bytes(std::initializer_list<int> List) {
  std::string S;
  for (int B : List) S += static_cast<char>(B);
  return S;
}

// The low byte of a character goes first: U+65E5 becomes E5 65.
std::string Utf16Bytes(std::u16string_view Text) {
  std::string S;
  for (char16_t C : Text) S += {static_cast<char>(C & 0xFF), static_cast<char>(C >> 8)};
  return S;
}

// The leading 0x23 is the payload's 35 bytes without the four of the length itself. After the
// signature and the computer's name, 0x01 opens the row list and the last 0x00 closes it. Integers
// are low byte first: 45000 is 0xAFC8, too big for a signed 16-bit value, so it takes tag 0x04 and
// four bytes, while 1500 (0x05DC) fits tag 0x03.
TEST(LanWire, ReplyOfOneRowIsByteExact) {
  const std::string Payload = EncodeUsageReply("PC1", {{"user1", 45000, 13, 1500, 70000, 0}});
  const std::string Expected =
      Bytes({0x23, 0, 0, 0, 'T', 'P', 'F', '0', 0x06, 3, 'P', 'C', '1', 0x01, 0x06, 5, 'u', 's', 'e', 'r', '1',
             0x04, 0xC8, 0xAF, 0, 0, 0x02, 0x0D, 0x03, 0xDC, 0x05, 0x04, 0x70, 0x11, 0x01, 0x00, 0x02, 0x00, 0x00});
  EXPECT_EQ(FrameMessage(Payload), Expected);
  // A request is framed like a reply: a length of 4, then a 32-bit code, here 0.
  EXPECT_EQ(UsageRequest(), Bytes({4, 0, 0, 0, 0, 0, 0, 0}));
}

// ASCII takes a one-byte length up to 255 characters and a four-byte one beyond, 300 being 2C 01
// 00 00. Other text takes the shorter form in these cases: the accented word is 5 bytes of UTF-8
// against 8 of UTF-16, the two letters of three bytes are 6 against 4. Tag 0x12 counts 16-bit
// units, not bytes, hence 2 for four bytes of text.
TEST(LanWire, StringTagsFollowTheText) {
  struct {
    std::string Text;
    std::string Encoded;
  } Cases[] = {
      {"", Bytes({0x12, 0, 0, 0, 0})},
      {"PC1", Bytes({0x06, 3}) + "PC1"},
      {"Caf\xC3\xA9", Bytes({0x14, 5, 0, 0, 0}) + "Caf\xC3\xA9"},                                  // accented
      {"\xE6\x97\xA5\xE6\x9C\xAC", Bytes({0x12, 2, 0, 0, 0}) + Utf16Bytes(u"\u65E5\u672C")},       // 3 bytes a letter
      {std::string(300, 'a'), Bytes({0x0C, 0x2C, 0x01, 0, 0}) + std::string(300, 'a')},
      {std::string(255, 'b'), Bytes({0x06, 0xFF}) + std::string(255, 'b')},
  };
  for (const auto& C : Cases) {
    TValueWriter W;
    W.WriteString(C.Text);
    EXPECT_EQ(W.Data(), C.Encoded) << C.Text;
    TValueReader R(W.Data());
    EXPECT_EQ(R.ReadString(), C.Text);
  }
}

// The values sit at or near the edges of the signed ranges: 127 still fits one byte, 32768 is one
// more than 16 bits hold, and 5000000000 needs the eight bytes of tag 0x13. Negative values are
// two's complement, so -200 is 0xFF38, stored as 38 FF.
TEST(LanWire, IntegersTakeTheSmallestTag) {
  struct {
    int64_t Value;
    std::string Encoded;
  } Cases[] = {
      {0, Bytes({0x02, 0})},
      {-1, Bytes({0x02, 0xFF})},
      {127, Bytes({0x02, 0x7F})},
      {-200, Bytes({0x03, 0x38, 0xFF})},
      {32768, Bytes({0x04, 0, 0x80, 0, 0})},
      {INT32_MIN, Bytes({0x04, 0, 0, 0, 0x80})},
      {5000000000, Bytes({0x13, 0x00, 0xF2, 0x05, 0x2A, 0x01, 0, 0, 0})},
      {-5000000000, Bytes({0x13, 0x00, 0x0E, 0xFA, 0xD5, 0xFE, 0xFF, 0xFF, 0xFF})},
  };
  for (const auto& C : Cases) {
    TValueWriter W;
    W.WriteInt64(C.Value);
    EXPECT_EQ(W.Data(), C.Encoded) << C.Value;
    // The 64-bit reader has to accept the narrower tags too, as the writer picks the width by the
    // value.
    TValueReader R(W.Data());
    EXPECT_EQ(R.ReadInt64(), C.Value);
  }
  // A 32-bit reader refuses the 64-bit tag.
  const std::string Wide = Bytes({0x13, 0, 0, 0, 0, 0, 0, 0, 0});
  // The value is zero and would fit, so it is the tag alone that makes the reader throw.
  TValueReader R(Wide);
  EXPECT_THROW(R.ReadInteger(), EValueStream);
}

TEST(LanWire, FramingAndRequestCodes) {
  // Three bytes cannot even hold the length; the next message has its length but one body byte too
  // few.
  EXPECT_FALSE(MessageComplete(Bytes({4, 0, 0})));
  EXPECT_FALSE(MessageComplete(Bytes({4, 0, 0, 0, 1, 2, 3})));
  EXPECT_TRUE(MessageComplete(Bytes({4, 0, 0, 0, 1, 2, 3, 4})));
  EXPECT_TRUE(MessageComplete(Bytes({0, 0, 0, 0})));
  // Adding the prefix to this length in 32 bits would wrap to 3, and the five bytes present would
  // pass for a whole message.
  EXPECT_FALSE(MessageComplete(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0})));
  // Starts at a value that is not expected back, so the 1 below must have been written by the
  // call. The code is read from the body, without the length in front.
  int32_t Code = 7;
  EXPECT_FALSE(RequestCode(Bytes({0, 0, 0}), Code));
  ASSERT_TRUE(RequestCode(Bytes({1, 0, 0, 0}), Code));
  EXPECT_EQ(Code, 1);
}

TEST(LanWire, AnnouncementNames) {
  std::string Name;
  ASSERT_TRUE(DecodeAnnouncement(EncodeAnnouncement("PC-\xC3\x84"), Name));
  EXPECT_EQ(Name, "PC-\xC3\x84");
  ASSERT_TRUE(DecodeAnnouncement(std::string(32, 'A'), Name));  // 16 characters, no terminator
  std::string Expected;
  for (int I = 0; I < 16; ++I) Expected += "\xE4\x85\x81";  // U+4141
  EXPECT_EQ(Name, Expected);
  // The name ends at the first zero character; what follows it in the datagram is not part of the
  // name.
  ASSERT_TRUE(DecodeAnnouncement(EncodeAnnouncement("AB") + Bytes({0, 0}) + EncodeAnnouncement("CD"), Name));
  EXPECT_EQ(Name, "AB");
  // Forty bytes would be 20 characters: too long a name is refused, not cut.
  EXPECT_FALSE(DecodeAnnouncement(std::string(40, 'A'), Name));
}

// Addresses hold their first octet in the low byte, so 0x0100000A is 10.0.0.1. Entries are kept in
// name order, not in the order added, which puts the digits of the address before the letters. An
// empty name is replaced by the address as text.
TEST(LanHosts, ListKeepsOneEntryPerNameInAnyCase) {
  THostList L;
  L.AddHost(0x0100000A, "beta");
  L.AddHost(0x0200000A, "Alpha");
  L.AddHost(0x0300000A, "BETA");  // already there: keeps its address
  L.AddHost(0x0400000A, "");
  ASSERT_EQ(L.Count(), 3u);
  EXPECT_EQ(L.Name(0), "10.0.0.4");
  EXPECT_EQ(L.Name(1), "Alpha");
  // IndexOf is signed because it gives -1 for an unknown name, hence the cast.
  EXPECT_EQ(L.GetAddress(static_cast<size_t>(L.IndexOf("Beta"))), 0x0100000Au);
  L.RemoveHost("ALPHA");
  // Removing an unknown name is no error and leaves the count alone.
  L.RemoveHost("gamma");
  EXPECT_EQ(L.Count(), 2u);
}

TEST(LanHosts, AnnouncementsTeachPeers) {
  THostList L;
  const uint32_t A = 0x0500000A, B = 0x0600000A;
  TakeAnnouncement(L, EncodeAnnouncement("PC2"), A, "PC1", false);
  TakeAnnouncement(L, EncodeAnnouncement("PC1"), B, "PC1", false);  // this computer
  ASSERT_EQ(L.Count(), 1u);
  // Unlike AddHost, which keeps the first address, an announcement of a known name overwrites it.
  TakeAnnouncement(L, EncodeAnnouncement("PC2"), B, "PC1", false);  // moved
  EXPECT_EQ(L.GetAddress(0), B);
  TakeAnnouncement(L, EncodeAnnouncement("PC3"), A, "PC1", true);   // peers listed: ignored
  TakeAnnouncement(L, std::string(40, 'x'), A, "PC1", false);       // does not fit
  EXPECT_EQ(L.Count(), 1u);
  // One sender inventing names fills the list only so far; a known peer may still move.
  for (int I = 0; I < 300; ++I) TakeAnnouncement(L, EncodeAnnouncement("X" + std::to_string(I)), A, "PC1", false);
  EXPECT_EQ(L.Count(), MaxDiscoveredHosts);
  // PC2 was last heard from at B, so this shows that a full list still takes the new address of a
  // name it holds.
  TakeAnnouncement(L, EncodeAnnouncement("PC2"), A, "PC1", false);
  EXPECT_EQ(L.GetAddress(static_cast<size_t>(L.IndexOf("PC2"))), A);
}

TEST(LanHosts, ListedPeersReplaceDiscoveredOnes) {
  THostList L;
  TSyncWithHosts Listed;
  const std::vector<TLanSubnet> Subnets{{0x0100000A, 0x00FFFFFF}};  // 10.0.0.1/24
  L.AddHost(0x0500000A, "PC2");
  L.AddHost(0x0501000A, "PC9");  // 10.0.1.5: the adapter it was learned on went away
  ASSERT_EQ(PeersToFetch(L, Listed, Subnets).size(), 1u);
  // Both listed peers lie outside the subnet and are fetched all the same. The call also takes the
  // discovered names out of the list itself, so PC2 is gone afterwards.
  Listed.Items = {{0x0100A8C0, ""}, {0x0200A8C0, ""}};
  const std::vector<THostEntry> Peers = PeersToFetch(L, Listed, Subnets);
  ASSERT_EQ(Peers.size(), 2u);
  EXPECT_EQ(Peers[0].Name, "192.168.0.1");
  EXPECT_EQ(L.IndexOf("PC2"), -1);
}

TEST(LanHosts, OnlyLocalSubnetsAndListedPeersAreAllowed) {
  TSyncWithHosts Listed;
  Listed.Items = {{0x0900A8C0, ""}};  // 192.168.0.9
  // With a mask of 0 every address would compare equal to the subnet's, so such an entry must
  // match none.
  const std::vector<TLanSubnet> Subnets{{0x0100000A, 0x00FFFFFF}, {0x0500A8C0, 0}};  // 10.0.0.1/24; a mask of 0
  struct {
    uint32_t Address;
    bool Allowed;
  } Cases[] = {
      {0xFE00000A, true},   // 10.0.0.254
      {0x0001000A, false},  // 10.0.1.0
      {0x0900A8C0, true},   // listed
      {0x0A00A8C0, false},  // beside the listed one, and no mask of 0 lets it in
      {0x08080808, false},
  };
  for (const auto& C : Cases) EXPECT_EQ(PeerAllowed(C.Address, Subnets, Listed), C.Allowed) << std::hex << C.Address;
}

class LanImportTest : public ::testing::Test {
protected:
  // Declared before the database, so the folder outlives the open file in it.
  TTempFolder Temp;
  std::unique_ptr<TDiskDB> DB;
  void SetUp() override {
    // A warning from the database fails the running test, so no test passes on a swallowed error.
    SetDiskDBWarning([](const std::string& T) { FAIL() << T; });
    DB = TDiskDB::OpenDatabase(Temp.File("usage.db"));
  }
  void TearDown() override {
    // The database is closed while the warning handler is still set, so that trouble on closing is
    // reported too.
    DB.reset();
    SetDiskDBWarning(nullptr);
  }
  std::string PeerRows() { return lantest::PeerRows(*DB, true); }
};

TEST_F(LanImportTest, RowsReplaceTheirOwnAndKeepTheRest) {
  ASSERT_EQ(piWritten, ImportPeerUsage(*DB, EncodeUsageReply("PC2", {{"bob", 45000, 1, 5000000000, 2, 60},
                                                            {"bob", 45000, 2, 3, 4, 0}}), "PC2"));
  // Hour 2 is replaced, not added to: 3 and 4 become 30 and 40. Hour 1 is missing from this reply
  // and stays, its 5000000000 bytes being more than 32 bits hold.
  ASSERT_EQ(piWritten, ImportPeerUsage(*DB, EncodeUsageReply("PC2", {{"bob", 45000, 2, 30, 40, 5}}), "PC2"));
  EXPECT_EQ(PeerRows(), "PC2:bob:45000:1:5000000000:2:60 PC2:bob:45000:2:30:40:5");
  // A reply claiming another computer's name is filed under the name its sender is known by.
  ASSERT_EQ(piWritten, ImportPeerUsage(*DB, EncodeUsageReply("PC2", {{"eve", 45000, 3, 1, 1, 0}}), "PC7"));
  EXPECT_EQ(PeerRows(), "PC2:bob:45000:1:5000000000:2:60 PC2:bob:45000:2:30:40:5 PC7:eve:45000:3:1:1:0");
}

// A peer sends all its rows every minute; only those that differ from the stored ones are written,
// and the table ends as if all had been.
TEST_F(LanImportTest, OnlyChangedRowsAreLeftToWriteAndTheTableEndsTheSame) {
  const std::vector<TPeerUsageRow> Stored = {{"bob", 45000, 1, 10, 20, 0}, {"bob", 45000, 2, 3, 4, 0},
                                             {"Bob", 45000, 1, 1, 1, 0}, {"\xC3\xA9mile", 45000, 1, 1, 1, 0}};
  const std::vector<TPeerUsageRow> Reply = {
      {"bob", 45000, 2, 3, 4, 0},                                // unchanged
      {"bob", 45000, 1, 10, 20, 5},                              // its dial-up seconds changed
      {"bob", 45000, 3, 1, 1, 0},                                // new here, held by PC3 only
      {"Bob", 45000, 1, 1, 1, 0},                                // unchanged: another user than "bob"
      {"\xC3\xA9mile", 45000, 1, 1, 1, 0},                       // unchanged, beyond ASCII
      {"alice", 45001, 0, 7, 7, 0}, {"alice", 45001, 0, 1, 1, 0},  // one hour twice: the last counts
  };
  TTempFolder Other;
  auto All = TDiskDB::OpenDatabase(Other.File("all.db"));
  for (TDiskDB* D : {DB.get(), All.get()}) {
    ASSERT_EQ(piWritten, StorePeerUsage(*D, Stored, "PC2"));
    // The same user, day and hour under another computer: comparing without the computer's name
    // would mix the two up.
    ASSERT_EQ(piWritten, StorePeerUsage(*D, std::vector<TPeerUsageRow>{{"bob", 45000, 3, 9, 9, 0}}, "PC3"));
  }
  std::vector<TPeerUsageRow> Rows = Reply;
  TUsageReader Reader(DB->FileName());
  Reader.Open();
  DropUnchangedPeerRows(Reader, Rows, "PC2");
  std::string Left;
  for (const TPeerUsageRow& R : Rows)
    Left += R.UserName + ":" + std::to_string(R.Hour) + ":" + std::to_string(R.In) + ":" + std::to_string(R.DialupSeconds) + " ";
  // The rows left come out ordered by user and hour, with alice's double hour reduced to its last
  // row.
  EXPECT_EQ(Left, "alice:0:1:0 bob:1:10:5 bob:3:1:0 ");
  ASSERT_EQ(piWritten, StorePeerUsage(*DB, Rows, "PC2"));
  // This database gets the whole reply, the other one only the rows left; both must end with the
  // same table.
  ASSERT_EQ(piWritten, StorePeerUsage(*All, Reply, "PC2"));
  EXPECT_EQ(PeerRows(), lantest::PeerRows(*All, true));
}

TEST_F(LanImportTest, MalformedRepliesChangeNothing) {
  ASSERT_EQ(piWritten, ImportPeerUsage(*DB, EncodeUsageReply("PC2", {{"bob", 45000, 1, 1, 2, 0}}), "PC2"));
  const std::string Before = PeerRows();
  // The first row is good in both replies cut from this one, so an import that wrote rows as it
  // read them would leave that row behind.
  const std::string Good = EncodeUsageReply("PC3", {{"eve", 45001, 3, 7, 8, 0}, {"eve", 45001, 4, 7, 8, 0}});
  std::string WrongTag = Good;
  WrongTag[WrongTag.size() - 3] = 0x07;  // the last row's DATA_OUT
  const std::string Cases[] = {
      Good.substr(0, Good.size() - 1),  // no list end
      Good.substr(0, Good.size() - 9),  // cut inside a row
      "TPF1" + Good.substr(4),
      WrongTag,
      Bytes({'T', 'P', 'F', '0', 0x12, 0xFF, 0xFF, 0xFF, 0x7F}),  // a text longer than the reply
      "",
      // Rows no link could have made; two of the first would overflow every sum of the table.
      EncodeUsageReply("PC3", {{"eve", 45001, 3, INT64_MAX, 8, 0}}),
      EncodeUsageReply("PC3", {{"eve", 45001, 3, 7, MaxUsageRowBytes + 1, 0}}),
      EncodeUsageReply("PC3", {{"eve", 45001, 3, -1, 8, 0}}),
      EncodeUsageReply("PC3", {{"eve", 45001, 24, 7, 8, 0}}),
      EncodeUsageReply("PC3", {{"eve", 45001, 3, 7, 8, -5}}),
      // Day 0 is read as today by the period sums; earlier days by no one.
      EncodeUsageReply("PC3", {{"eve", 45001, 3, 7, 8, 0}, {"eve", 0, 3, 7, 8, 0}}),
      EncodeUsageReply("PC3", {{"eve", -18000, 3, 7, 8, 0}}),
  };
  for (const std::string& C : Cases) {
    EXPECT_EQ(ImportPeerUsage(*DB, C, "PC3"), piRefused);
    EXPECT_EQ(PeerRows(), Before);
  }
  // A refusal must also end its transaction and give back its lock, or later users of the database
  // would be held up.
  EXPECT_FALSE(DB->InTransaction());
  EXPECT_EQ(DB->LockCount(), 0);
}

TEST_F(LanImportTest, ReplyCarriesEveryUsageRowOrNone) {
  {
    // The lock covers the insert only and is given back at the closing brace, before the reply is
    // built.
    TSQLiteLock L(*DB);
    DB->ExecSQL(
        "INSERT INTO usage (USER_NAME, DAY, HOUR, DATA_IN, DATA_OUT, DIALUP_DURATION) VALUES "
        "('alice', 45000, 0, 10, 20, 30), ('alice', 45000, 1, 6000000000, 1, 0)");
  }
  const std::string Reply = BuildUsageReply(*DB, "PC1", true);
  TValueReader R(Reply);
  // The signature has to be read first, as the reader walks the stream in order.
  R.ReadSignature();
  EXPECT_EQ(R.ReadString(), "PC1");
  ASSERT_EQ(piWritten, ImportPeerUsage(*DB, Reply, "PC1"));
  EXPECT_EQ(PeerRows(), "PC1:alice:45000:0:10:20:30 PC1:alice:45000:1:6000000000:1:0");
  // Without permission to send rows the reply still has its name and an empty list. An empty
  // string would not do, since an import refuses it.
  EXPECT_EQ(BuildUsageReply(*DB, "PC1", false), EncodeUsageReply("PC1", {}));
}

}  // namespace
