// Runs against the host's emulation and, in the Windows lanes, the real private-profile functions:
// both must give the same answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "TempFolder.h"
#include "common/IniFileStore.h"

namespace {

class IniFileTest : public ::testing::Test {
protected:
  // Binary mode keeps the \r\n of the test texts as written. The stream is a temporary, so the
  // file is closed before the next statement reads it.
  void WriteRaw(const std::string& Text) {
    std::ofstream(Path, std::ios::binary) << Text;
  }
  TTempFolder Dir;
  // Initialised from Dir, so it must stay declared after it.
  std::string Path = Dir.File("t.ini");
};

// Blanks around a value and one matching pair of quotes, double or single, are dropped on reading;
// quotes inside a value or without a partner stay. Names match without regard to case, but the
// lists give them as the file spells them, "other" and not "Other".
TEST_F(IniFileTest, ReadsAsTheSystemDoes) {
  WriteRaw("[Main]\r\nPlain=  spaced out  \r\nDouble=\"quoted\"\r\nSingle='single'\r\n"
           "Inner=a \"b\" c\r\nHalf=\"open\r\n[other]\r\nKey=1\r\n");
  TIniFile Ini(Path);
  EXPECT_EQ(Ini.ReadString("Main", "Plain", "d"), "spaced out");
  EXPECT_EQ(Ini.ReadString("Main", "Double", "d"), "quoted");
  EXPECT_EQ(Ini.ReadString("Main", "Single", "d"), "single");
  EXPECT_EQ(Ini.ReadString("Main", "Inner", "d"), "a \"b\" c");
  EXPECT_EQ(Ini.ReadString("Main", "Half", "d"), "\"open");
  EXPECT_EQ(Ini.ReadString("MAIN", "plain", "d"), "spaced out");
  EXPECT_EQ(Ini.ReadString("Main", "Missing", "d"), "d");
  EXPECT_EQ(Ini.ReadString("Other", "key", "d"), "1");
  TStrings Keys;
  Ini.ReadSection("Main", Keys);
  EXPECT_EQ(Keys, (TStrings{"Plain", "Double", "Single", "Inner", "Half"}));
  TStrings Sections;
  Ini.ReadSections(Sections);
  EXPECT_EQ(Sections, (TStrings{"Main", "other"}));
}

TEST_F(IniFileTest, WrittenValuesComeBackUnchanged) {
  TIniFile Ini(Path);
  // Stored as they are, several of these would change on reading: 'x' would come back as x and "
  // lead" without its blanks. The store therefore has to protect them when it writes. The escaped
  // bytes are UTF-8 for accented letters and the euro sign.
  const TStrings Values = {"\"C:\\Program Files\\App\\app.exe\"", "'x'", "  lead", "trail ", "\"", "plain",
                           "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", ""};
  for (size_t I = 0; I < Values.size(); ++I) Ini.WriteString("S", "K" + std::to_string(I), Values[I]);
  Ini.UpdateFile();
  // A second object, so that the answers come from the file and not from anything the writer still
  // holds. The fallback "default" tells a stored empty value from a missing key.
  TIniFile Again(Path);
  for (size_t I = 0; I < Values.size(); ++I)
    EXPECT_EQ(Again.ReadString("S", "K" + std::to_string(I), "default"), Values[I]) << I;
}

TEST_F(IniFileTest, ALineBreakInAValueMakesNoKeyOrSectionOfItsOwn) {
  TIniFile Ini(Path);
  // Holds all three kinds of line break: \r\n, a lone \n and a lone \r. Written raw, the text
  // would add UserPass to Main and open a section Other.
  Ini.WriteString("Main", "Host", "a\r\n[Main]\r\nUserPass=x\n[Other]\rKey=1");
  Ini.WriteString("Main", "After", "kept");
  Ini.UpdateFile();
  TIniFile Again(Path);
  EXPECT_EQ(Again.ReadString("Main", "UserPass", "none"), "none");
  EXPECT_EQ(Again.ReadString("Other", "Key", "none"), "none");
  EXPECT_EQ(Again.ReadString("Main", "After", ""), "kept");
  // What takes the place of the breaks is left open; only their absence is checked.
  EXPECT_EQ(Again.ReadString("Main", "Host", "").find_first_of("\r\n"), std::string::npos);
  TStrings Sections;
  Again.ReadSections(Sections);
  EXPECT_EQ(Sections, (TStrings{"Main"}));
}

TEST_F(IniFileTest, AValueIsCutAt2047Units) {
  TIniFile Ini(Path);
  Ini.WriteString("S", "Long", std::string(3000, 'x'));
  // Each x is one unit, so 2047 of the 3000 remain. The writing object itself must already give
  // the cut value, without an UpdateFile.
  EXPECT_EQ(Ini.ReadString("S", "Long", ""), std::string(2047, 'x'));
}

TEST_F(IniFileTest, KeysAndSectionsAreReplacedAndRemoved) {
  TIniFile Ini(Path);
  Ini.WriteString("A", "One", "1");
  Ini.WriteString("A", "Two", "2");
  Ini.WriteString("B", "One", "b");
  // Replaces One in spite of the different case, so A still has two entries and Two keeps its
  // second place.
  Ini.WriteString("a", "ONE", "uno");
  EXPECT_EQ(Ini.ReadString("A", "One", ""), "uno");
  TStrings Values;
  Ini.ReadSectionValues("A", Values);
  ASSERT_EQ(Values.size(), 2u);
  EXPECT_EQ(Values[1], "Two=2");
  Ini.DeleteKey("A", "Two");
  EXPECT_FALSE(Ini.ValueExists("A", "Two"));
  Ini.EraseSection("A");
  EXPECT_EQ(Ini.ReadString("A", "One", "gone"), "gone");
  EXPECT_EQ(Ini.ReadString("B", "One", ""), "b");
}

// A write that would change nothing may be skipped; every other write must reach the file.
TEST_F(IniFileTest, EveryWriteThatChangesWhatIsReadReachesTheFile) {
  WriteRaw("[S]\r\nQuoted=\"x\"\r\nSpaced=  y  \r\nPlain=z\r\n");
  TIniFile Ini(Path);
  // The new text equals the raw text in the file, but differs from what a read gives. A skip that
  // compared raw text would lose the quotes.
  Ini.WriteString("S", "Quoted", "\"x\"");  // the file reads x
  Ini.WriteString("S", "Spaced", " y ");
  Ini.WriteString("s", "PLAIN", "z");        // unchanged
  Ini.WriteString("S", "Plain", "Z");        // values compare with case
  Ini.WriteString("S", "New", "n");
  // After the delete the same value is written again: comparing with the last value written
  // instead of the current state would wrongly skip it. Erasing T below sets the same trap for a
  // whole section.
  Ini.DeleteKey("S", "New");
  Ini.WriteString("S", "New", "n");
  Ini.WriteString("T", "Gone", "g");
  Ini.EraseSection("T");
  Ini.WriteString("T", "Gone", "g");
  Ini.WriteString("U", "Other", "1");
  {
    TIniFile Other(Path);  // another writer between two writes of the same value
    Other.WriteString("U", "Other", "22");
  }
  // This object last wrote 1 itself, but the file now says 22, so the write must not be skipped.
  Ini.WriteString("U", "Other", "1");
  Ini.UpdateFile();
  TIniFile Again(Path);
  const std::pair<const char*, const char*> Expected[] = {
      {"Quoted", "\"x\""}, {"Spaced", " y "}, {"Plain", "Z"}, {"New", "n"}};
  for (const auto& [Key, Value] : Expected) EXPECT_EQ(Again.ReadString("S", Key, "missing"), Value) << Key;
  EXPECT_EQ(Again.ReadString("T", "Gone", "missing"), "g");
  EXPECT_EQ(Again.ReadString("U", "Other", "missing"), "1");
}

// Keys of a section the file lacks may wait in the object; any other call, and UpdateFile for
// another reader, finds the file as if each write had gone to it alone.
TEST_F(IniFileTest, WritesIntoNewSectionsAreInTheFileBeforeAnyOtherCall) {
  struct TStep {
    // w: write, r: read (expects Value), l: ReadSectionValues (expects "Key=Value"), e: erase, d: delete,
    // s: ReadSections (expects Section last), o: another object writes
    char Op;
    // Fields an operation does not use are nullptr: an erase has no key or value, a delete no
    // value.
    const char *Section, *Key, *Value;
  };
  // In the first case the write to a/K1 lands on A/K1, so A ends with K1=V1 under its first
  // spelling. In the last one, K1 may still wait in the object when the other writer creates A;
  // both keys must survive.
  struct TCase {
    const char* Name;
    const char* File;  // nullptr: no file yet
    std::vector<TStep> Steps;
    // Every section in order, its values in the order of their names (the keys another writer adds
    // meanwhile may come first).
    std::vector<std::pair<std::string, TStrings>> Expected;
  } Cases[] = {
      {"a new file", nullptr,
       {{'w', "A", "K1", "v1"}, {'w', "B", "K1", "b"}, {'w', "a", "K1", "V1"}, {'w', "A", "K2", ""},
        {'w', "C", "K", "x=y"}, {'w', "B", "Q", "\"q\""}, {'w', "C", "L", " spaced "}},
       {{"A", {"K1=V1", "K2="}}, {"B", {"K1=b", "Q=\"q\""}}, {"C", {"K=x=y", "L= spaced "}}}},
      {"some sections present", "[Main]\r\nOld=1\r\n[Tail]\r\nT=t\r\n",
       {{'w', "New", "K", "n"}, {'w', "Main", "Old", "2"}, {'w', "Main", "Added", "a"}, {'w', "Tail", "T", "u"},
        {'w', "New", "L", "\xC3\xA9t\xC3\xA9"}, {'w', "Last", "Z", "z"}},
       {{"Main", {"Added=a", "Old=2"}}, {"Tail", {"T=u"}}, {"New", {"K=n", "L=\xC3\xA9t\xC3\xA9"}}, {"Last", {"Z=z"}}}},
      {"reads between writes", nullptr,
       {{'w', "A", "K1", "1"}, {'r', "A", "K1", "1"}, {'w', "A", "K2", "2"}, {'w', "B", "K", "b"},
        {'l', "B", "K", "b"}, {'w', "B", "K", "c"}, {'w', "C", "K", "c"}, {'s', "C", nullptr, nullptr}},
       {{"A", {"K1=1", "K2=2"}}, {"B", {"K=c"}}, {"C", {"K=c"}}}},
      {"an erase and a delete between writes", "[Main]\r\nX=1\r\n",
       {{'w', "A", "K1", "1"}, {'w', "A", "K2", "2"}, {'d', "A", "K1", nullptr}, {'w', "A", "K3", "3"},
        {'w', "B", "K", "b"}, {'e', "B", nullptr, nullptr}, {'w', "C", "K", "c"}},
       {{"Main", {"X=1"}}, {"A", {"K2=2", "K3=3"}}, {"C", {"K=c"}}}},
      {"another writer makes the section meanwhile", nullptr,
       {{'w', "A", "K1", "1"}, {'o', "A", "Other", "x"}, {'w', "A", "K2", "2"}},
       {{"A", {"K1=1", "K2=2", "Other=x"}}}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Removes what the case before left, so that a case without File really starts with no file.
    std::remove(Path.c_str());
    if (C.File) WriteRaw(C.File);
    TIniFile Ini(Path);
    for (const TStep& S : C.Steps) {
      TStrings Values;
      switch (S.Op) {
        case 'w': Ini.WriteString(S.Section, S.Key, S.Value); break;
        case 'r': EXPECT_EQ(Ini.ReadString(S.Section, S.Key, "missing"), S.Value); break;
        case 'e': Ini.EraseSection(S.Section); break;
        case 'd': Ini.DeleteKey(S.Section, S.Key); break;
        case 's':
          Ini.ReadSections(Values);
          // The empty check keeps back() off an empty list, which then fails the comparison
          // instead.
          EXPECT_EQ(Values.empty() ? "" : Values.back(), S.Section);
          break;
        // The object is gone at the end of this statement, so its write must be in the file by
        // then.
        case 'o': TIniFile(Path).WriteString(S.Section, S.Key, S.Value); break;
        case 'l':
          Ini.ReadSectionValues(S.Section, Values);
          EXPECT_EQ(Values, TStrings{std::string(S.Key) + "=" + S.Value});
          break;
      }
    }
    Ini.UpdateFile();
    TIniFile Reader(Path);
    TStrings Sections, ExpectedSections;
    Reader.ReadSections(Sections);
    for (const auto& [Section, Values] : C.Expected) {
      ExpectedSections.push_back(Section);
      TStrings Read;
      Reader.ReadSectionValues(Section, Read);
      // Expected lists its values sorted, so the order of keys is not tested; the order of
      // sections is, by the comparison after the loop.
      std::sort(Read.begin(), Read.end());
      EXPECT_EQ(Read, Values) << Section;
    }
    EXPECT_EQ(Sections, ExpectedSections);
  }
}

TEST(IniValues, IntegersBooleansAndHex) {
  TMemIniFile Ini;
  struct TCase {
    const char* Stored;
    // The default of -1 marks the refused texts: a prefix without digits, a fraction, an empty
    // value and a number beyond 64 bits. Blanks around a number are allowed, and 0x works in
    // either case: 0XfF is 15 * 16 + 15 = 255.
    int64_t Expected;
  } Cases[] = {{"12", 12}, {"-7", -7}, {"0x1F", 31}, {"0XfF", 255}, {"0x", -1}, {"1.5", -1}, {" 9 ", 9},
               {"", -1}, {"99999999999999999999", -1}};
  for (const auto& C : Cases) {
    Ini.WriteString("S", "K", C.Stored);
    EXPECT_EQ(Ini.ReadInteger("S", "K", -1), C.Expected) << C.Stored;
  }
  Ini.WriteBool("S", "B", true);
  EXPECT_EQ(Ini.ReadString("S", "B", ""), "1");
}

TEST(IniValues, DatesInStoreFormAndInTheLocalesForm) {
  TDateTime D;
  ASSERT_TRUE(TryStrToDateAnyForm("2024-01-31", D));
  EXPECT_EQ(D, EncodeDate(2024, 1, 31));
  ASSERT_TRUE(TryStrToDateAnyForm("1/31/2024", D));  // the default locale's M/d/yyyy
  EXPECT_EQ(D, EncodeDate(2024, 1, 31));
  // 2024 is a leap year, but its February still ends at 29.
  EXPECT_FALSE(TryStrToDateAnyForm("2024-02-30", D));
  EXPECT_FALSE(TryStrToDateAnyForm("never", D));
  // The fraction is the time of day, 0.75 being 18:00; it is dropped, not rounded up to the next
  // day. Day 0 is 1899-12-30.
  EXPECT_EQ(DateToStoreText(EncodeDate(2024, 1, 31) + 0.75), "2024-01-31");
  EXPECT_EQ(DateToStoreText(0), "1899-12-30");
}

TEST(IniValues, MomentsInStoreFormAndInTheLocalesForm) {
  const TDateTime At = EncodeDateTime(2024, 1, 31, 14, 5, 9);
  EXPECT_EQ(DateTimeToStoreText(At), "2024-01-31 14:05:09");
  const TDateTime Last = EncodeDateTime(2024, 1, 31, 23, 59, 59, 999);
  // Milliseconds are written only when there are any: At has none and ends with its seconds.
  EXPECT_EQ(DateTimeToStoreText(Last), "2024-01-31 23:59:59.999");
  const struct {
    const char* Text;
    TDateTime Expected;
  } Cases[] = {
      {"2024-01-31 14:05:09", At},
      {"2024-01-31 23:59:59.999", Last},
      {"1899-12-30 00:00:00", 0},
      {"2024-01-31", TDateTime(EncodeDate(2024, 1, 31))},
      {"1/31/2024 2:05:09 PM", At},  // the default locale's date and long time
      {"1/31/2024 14:05", EncodeDateTime(2024, 1, 31, 14, 5, 0)},
      {"1/31/2024 12:00:00 AM", TDateTime(EncodeDate(2024, 1, 31))},
  };
  for (const auto& C : Cases) {
    // Starts at a value no case expects, since one of them expects 0.
    TDateTime V = -1;
    ASSERT_TRUE(TryStrToDateTimeAnyForm(C.Text, V)) << C.Text;
    // The tolerance is in days: 1e-9 is about 0.09 ms, so a lost millisecond (about 1.2e-8) still
    // fails.
    EXPECT_NEAR(V, C.Expected, 1e-9) << C.Text;
  }
  TDateTime V;
  // Besides texts that are no date, these hold a day, an hour or a fraction that cannot be: hour
  // 25, or 13 together with PM.
  for (const char* Bad : {"", "never", "2024-02-30 10:00:00", "2024-01-31 25:00:00", "1/31/2024 13:00 PM",
                          "2024-01-31 10:00:00.x1"})
    EXPECT_FALSE(TryStrToDateTimeAnyForm(Bad, V)) << Bad;

  TMemIniFile Store;
  Store.WriteDateTime("S", "K", Last);
  EXPECT_NEAR(Store.ReadDateTime("S", "K", 0), Last, 1e-9);
  Store.WriteString("S", "K", "garbage");
  // An unreadable value gives the caller's default unchanged, hence the exact comparison.
  EXPECT_EQ(Store.ReadDateTime("S", "K", 7.5), 7.5);
}

}  // namespace
