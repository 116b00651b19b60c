/*
 * Checks the hidden-options grid as a working copy of the settings: LoadFromSettings fills a
 * THiddenOptions, SetValueText parses and checks typed text by row, and the homes of the values
 * change only at SaveToSettings. Those homes are process-wide globals (the settings, QuotaSetup,
 * ConnMonHosts, SyncWithHosts), so the fixture puts them back before and after each test. Refused
 * text normally raises EConvertError and leaves the row as it was, while a letter in the mean
 * samples row only makes SetValueText return false.
 */
#include <gtest/gtest.h>

#include "common/Exceptions.h"
#include "common/IPAddr.h"
#include "engine/SNMPAuthInfo.h"
#include "engine/Settings.h"
#include "engine/SettingsLists.h"
#include "shell/HiddenOptions.h"
#include "stats/Quota.h"
#include "tools/ConnMonHosts.h"

namespace {

// Row numbers as the grid shows them, counted from 1.
int RowNamed(const std::string& Name) {
  // Rows are found by caption, so most tests do not depend on the grid's order. The index runs
  // from 0 to RowCount - 1.
  for (int R = 0; R < THiddenOptions::RowCount; ++R)
    if (Name == THiddenOptions::Name(R)) return R;
  // An unknown caption fails the test but does not stop it; row 0 is returned so that the caller
  // still has a valid index.
  ADD_FAILURE() << Name;
  return 0;
}

class HiddenOptionsTest : public ::testing::Test {
protected:
  void SetUp() override { Restore(); }
  void TearDown() override { Restore(); }
  // Runs on both sides of a test, so that neither an earlier suite nor a failed assertion here can
  // leave changed globals behind.
  static void Restore() {
    ResetSettingsToDefaults();
    // Comes after the reset so that the SNMP data is rebuilt from default settings and not from
    // those of the last test.
    ApplySNMPSettings();
    QuotaSetup = TQuotaSetup{};
    ConnMonHosts.TimeOut = 60;
    ConnMonHosts.Retries = 2;
    // The list is shared under its own lock, which is held here until Restore returns.
    std::lock_guard G(SyncWithHosts.Lock);
    SyncWithHosts.Items.clear();
  }
  // Gives a fresh copy of the current globals with an empty database location; later edits to it
  // touch nothing else until it is saved.
  THiddenOptions Loaded() {
    THiddenOptions O;
    O.LoadFromSettings("");
    return O;
  }
};

TEST_F(HiddenOptionsTest, DefaultSettingsShowEveryRowPlainAndAChangeIsEmphasised) {
  THiddenOptions O = Loaded();
  for (int R = 0; R < THiddenOptions::RowCount; ++R) EXPECT_TRUE(O.IsDefault(R)) << THiddenOptions::Name(R);
  EXPECT_EQ(O.ValueText(RowNamed("Sync broadcast target address")), "255.255.255.255");
  EXPECT_EQ(O.ValueText(RowNamed("Usage adjustment (factor)")), "1");
  EXPECT_EQ(O.ValueText(RowNamed("Snap graph to desktop edges")), "True");
  EXPECT_TRUE(O.SetValueText(hrMeanSamples, "6"));
  EXPECT_FALSE(O.IsDefault(hrMeanSamples));
  EXPECT_EQ(MaxMeanSamples, 5);  // only the copy changed
}

TEST_F(HiddenOptionsTest, TypedValuesAreCheckedByRow) {
  const struct {
    const char* Row;
    const char* Typed;
    const char* Shown;  // nullptr: refused with the message
  } Cases[] = {
      {"Mean samples", "0", nullptr},
      {"Mean samples", "7", "7"},
      {"Force rate unit (0: auto, 1: kilo, 2: mega)", "3", nullptr},
      {"Force rate unit (0: auto, 1: kilo, 2: mega)", "2", "2"},
      {"Router SNMP version (1-3 or 0 for default)", "4", nullptr},
      {"Hours shown in hourly report (0: unlimited)", "-1", nullptr},
      {"Time zone offset (mins)", "0x3C", "60"},
      {"Time zone offset (mins)", "5000", nullptr},  // the store would not keep it
      {"Time zone offset (mins)", "99999999999", nullptr},
      {"Connection monitor retries", "0", nullptr},
      {"Sliding window (hours)", "0", "0"},
      {"Totals shown on the top", "true", "True"},
      {"Totals shown on the top", "0", "False"},
      {"Totals shown on the top", "2", "True"},
      {"Totals shown on the top", "yes", nullptr},
      {"Usage adjustment (factor)", "1.5", "1.5"},
      {"Usage adjustment (factor)", "-2", nullptr},
      {"Usage adjustment (factor)", "lots", nullptr},
      {"Sync broadcast target address", "10.0.0.255", "10.0.0.255"},
      {"Sync broadcast target address", "no address", "255.255.255.255"},
      {"Dial-up check ping IP address", "10.0.0.1", "10.0.0.1"},
      {"Dial-up check ping IP address", "0.0.0.0", nullptr},
      {"Router SNMP v1 and v2 community", "  private ", "private"},
      {"Router SNMP v1 and v2 community", "   ", nullptr},
      {"Router SNMP v3 connection string", "bob:noSuchLevel", nullptr},
      {"Sync computer with IP addresses", "10.0.0.1, 10.0.0.300", nullptr},
      {"Write graph data to a CSV file", "  C:\\log.csv  ", "C:\\log.csv"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Row) + " <- " + C.Typed);
    // A new copy for each case keeps an accepted value from becoming the starting point of the
    // next one.
    THiddenOptions O = Loaded();
    const int Row = RowNamed(C.Row);
    const std::string Before = O.ValueText(Row);
    if (C.Shown) {
      EXPECT_TRUE(O.SetValueText(Row, C.Typed));
      EXPECT_EQ(O.ValueText(Row), C.Shown);
    } else {
      // Caught by hand because the message matters too: it must quote the text as typed, with its
      // blanks, so "   " appears untrimmed.
      try {
        O.SetValueText(Row, C.Typed);
        ADD_FAILURE() << "taken";
      } catch (const EConvertError& E) {
        EXPECT_EQ(E.Message(), std::string("Unacceptable value entered: ") + C.Typed);
      }
      // A refusal must leave the previous value in place, not a half-parsed one.
      EXPECT_EQ(O.ValueText(Row), Before);
    }
  }
  // A letter in the mean samples row is ignored without a word.
  THiddenOptions O = Loaded();
  EXPECT_FALSE(O.SetValueText(hrMeanSamples, "x"));
  EXPECT_EQ(O.ValueText(hrMeanSamples), "5");
  // Once set, the ping address cannot go back to none.
  const int Ping = RowNamed("Dial-up check ping IP address");
  O.SetValueText(Ping, "10.0.0.1");
  EXPECT_THROW(O.SetValueText(Ping, "0.0.0.0"), EConvertError);
}

TEST_F(HiddenOptionsTest, SavingCopiesEveryRowButTheDatabaseLocationIntoItsHome) {
  {
    // The lock lives in its own block so that it is released before LoadFromSettings reads the
    // list.
    std::lock_guard G(SyncWithHosts.Lock);
    SyncWithHosts.Items = {{StrToIPv4("10.0.0.9"), "NAS"}, {StrToIPv4("10.0.0.8"), ""}};
  }
  THiddenOptions O;
  O.LoadFromSettings("D:\\Data");
  EXPECT_EQ(O.ValueText(hrSyncWithHosts), "10.0.0.9, 10.0.0.8");
  EXPECT_EQ(O.DBLocation(), "D:\\Data");
  // Four entries go in and two come out: the blank one is dropped, and so is the second 10.0.0.1.
  // The order of first appearance is kept.
  O.SetValueText(hrSyncWithHosts, "10.0.0.1,10.0.0.9 , ,10.0.0.1");
  O.SetValueText(RowNamed("Sliding window (hours)"), "48");
  O.SetValueText(RowNamed("Connection monitor timeout (secs)"), "30");
  O.SetValueText(RowNamed("Router SNMP version (1-3 or 0 for default)"), "2");
  O.SetValueText(RowNamed("Rates font size"), "11");
  // This edit must have no effect on what a later load shows, since the location is handed to
  // LoadFromSettings by its caller.
  O.SetValueText(hrDBLocation, "E:\\Elsewhere");
  O.SaveToSettings();
  EXPECT_EQ(QuotaSetup.SlidingWindowHours, 48);
  EXPECT_EQ(ConnMonHosts.TimeOut.load(), 30u);
  EXPECT_EQ(FontSize, 11);
  // Saving also refreshes the SNMP data in use, not just the setting behind it.
  EXPECT_EQ(SNMPAuthInfoCopy().Version, 2);
  {
    std::lock_guard G(SyncWithHosts.Lock);
    ASSERT_EQ(SyncWithHosts.Items.size(), 2u);
    EXPECT_EQ(IPv4ToStr(SyncWithHosts.Items[0].Address), "10.0.0.1");
    EXPECT_EQ(SyncWithHosts.Items[1].Name, "NAS");  // a peer that stays keeps its name
  }
  EXPECT_EQ(Loaded().ValueText(hrSyncWithHosts), "10.0.0.1, 10.0.0.9");
  EXPECT_EQ(Loaded().DBLocation(), "");
}

TEST_F(HiddenOptionsTest, TheConnectionStringShowsMaskedPasswordsAndKeepsThemUnlessRetyped) {
  RouterConnString = "bob:authPriv:sha1:secret-one:aes:secret-two";
  THiddenOptions O = Loaded();
  // The mask has eight asterisks although "secret-one" and "secret-two" have ten characters, so it
  // does not give away the length.
  EXPECT_EQ(O.ValueText(hrRouterConnString), "bob:authPriv:sha1:********:aes:********");
  EXPECT_FALSE(O.IsDefault(hrRouterConnString));
  // A field left as the mask means "keep the stored password", and other text replaces it. Here
  // the first password stays and the second becomes new-two, even though the user and both
  // algorithms change.
  O.SetValueText(hrRouterConnString, "alice:authPriv:md5:********:des:new-two");
  O.SaveToSettings();
  EXPECT_EQ(RouterConnString, "alice:authPriv:md5:secret-one:des:new-two");
  const TSNMPAuthInfo A = SNMPAuthInfoCopy();
  EXPECT_EQ(A.UserName, "alice");
  EXPECT_EQ(A.AuthPassword, "secret-one");
  EXPECT_EQ(A.PrivPassword, "new-two");
}

}  // namespace
