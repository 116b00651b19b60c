/*
 * Checks that a settings store holds plain text and gives it a type only on reading, through one
 * in-memory store whose text is set by hand. Integers and dates that do not parse come back as the
 * caller's default.
 */
#include <gtest/gtest.h>

#include "MemoryStore.h"

TEST(SettingsStore, TypedValuesOverText) {
  TMemoryStore S;
  // The default passed is -1, so -1 marks rejected text: a bare prefix, trailing letters, or
  // nothing.
  const struct {
    const char* Text;
    int64_t Integer;
  } Integers[] = {{"42", 42}, {"-7", -7}, {"0x1F", 31}, {"0X10", 16}, {"0x", -1}, {"12ab", -1}, {"", -1}};
  for (const auto& C : Integers) {
    S.Set("K", C.Text);
    EXPECT_EQ(S.ReadInteger("GWCache", "K", -1), C.Integer) << C.Text;
  }
  EXPECT_EQ(S.ReadInteger("GWCache", "Absent", 5), 5);
  S.Set("B", "0");
  EXPECT_FALSE(S.ReadBool("GWCache", "B", true));
  S.Set("B", "yes");
  EXPECT_TRUE(S.ReadBool("GWCache", "B", true));
  S.WriteBool("GWCache", "B", true);
  EXPECT_EQ(S.Get("B"), "1");

  S.WriteDate("GWCache", "D", EncodeDate(2024, 2, 29) + 0.75);  // the time of day is not kept
  EXPECT_EQ(S.Get("D"), "2024-02-29");
  EXPECT_EQ(S.ReadDate("GWCache", "D", 0), EncodeDate(2024, 2, 29));
  // 2023 has no 29 February.
  for (const char* Bad : {"2023-02-29", "2024-02-29 12:00", "29.02.2024", ""}) {
    S.Set("D", Bad);
    EXPECT_EQ(S.ReadDate("GWCache", "D", 1.0), 1.0) << Bad;
  }
}
