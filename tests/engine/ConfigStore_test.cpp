/*
 * Moves settings from the global variables into a store and back, over INI files, memory and a
 * database table. Some tests fill a store by hand, call LoadConfigFrom and check the variables;
 * others call SaveConfigTo and inspect the stored text. Because the variables are global, a test
 * that saves and reloads changes them in between, or a load that did nothing would pass.
 * SaveConfig and LoadConfig choose the store by mode, and the table modes need UseSettingsTable
 * first and SetConfigTableStore(nullptr) before the database goes. The remaining tests cover the
 * helpers for date ranges, window positions and comma text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>

#include "SettingsTestSupport.h"
#include "common/IniFileStore.h"
#include "common/SQLIniFile.h"
#include "engine/ConfigStore.h"
#include "engine/DataProtection.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "engine/Networks.h"
#include "engine/SettingsLists.h"
#include "platform/FakeClock.h"

namespace {

// A value of each row that differs from its default and survives the checks at load.
TSettingValue SampleValue(const TSettingKey& K) {
  // Rows that take a chosen value instead of their limit. The window fits on a 1920 x 1080 screen,
  // and the two dates enclose 2024-06-15, the day a fresh store gets as the end of its range, so
  // neither needs correcting.
  static const std::map<std::string, int64_t> Fixed = {
      {"Graph.Left", 10}, {"Graph.Top", 20}, {"Graph.Width", 400}, {"Graph.Height", 200},
      {"Totals.CustomDateFrom", 45455}, {"Totals.CustomDateTo", 45460},  // 2024-06-12 to 06-17
  };
  TSettingValue V = DefaultValue(K);
  auto F = Fixed.find(std::string(K.Section) + "." + K.Key);
  switch (K.Type) {
    case ktBool:
    case ktBit: V.I = !V.I; break;
    // A chosen value goes first. Otherwise the row takes its Max, or its Min when the default is
    // already Max, since a sample equal to the default could not show whether the load worked.
    case ktInt: V.I = F != Fixed.end() ? F->second : V.I == K.Max ? K.Min : K.Max; break;
    case ktIPv4: V.I = 0xC801A8C0; break;  // 192.168.1.200: negative as a signed number
    case ktDouble: V.D = 2.5; break;
    case ktText:
    // Starts with a quote and holds blanks, backslashes and UTF-8 letters, all of which a text
    // store could strip or change on the way.
    case ktProtected: V.S = "\"C:\\Program Files\\App\\app.exe\" -x \xC3\xA9t\xC3\xA9"; break;
    case ktCommaText: V.L = {"C:\\Program Files\\App\\app.exe"}; break;
    // Handler and language rows end here with their default; the round trip skips them.
    default: break;
  }
  return V;
}

std::string RowName(const TSettingKey& K) { return std::string(K.Section) + "." + K.Key; }

}  // namespace

// GoogleTest finds this by the argument's type when a comparison of settings fails, which is why
// it stands outside the unnamed namespaces. Of a list it prints the size, not the items.
void PrintTo(const TSettingValue& V, std::ostream* Os) {
  *Os << "{I=" << V.I << " D=" << V.D << " S=\"" << V.S << "\" L=" << V.L.size() << "}";
}

namespace {

// World holds the locale that tests put back after installing one of their own. Dir supplies the
// paths for their files and, being declared last, is destroyed first.
class ConfigStoreTest : public ::testing::Test {
protected:
  TSettingsWorld World;
  TTempFolder Dir;
};

// Every key of the table, through both kinds of store: written with a value other than its default
// and read back into its variable unchanged.
TEST_F(ConfigStoreTest, EveryKeyRoundTripsThroughTheStores) {
  // Declared before Stores, so that the store working on this database is destroyed before it.
  TPlainDB DB(Dir.File("usage.db"));
  std::vector<std::unique_ptr<TCustomIniFile>> Stores;
  Stores.push_back(std::make_unique<TIniFile>(Dir.File("settings.ini")));
  Stores.push_back(std::make_unique<TMemIniFile>());
  Stores.push_back(std::make_unique<TSQLIniFile>(DB, "config"));
  for (auto& Store : Stores) {
    // The samples are set anew for each store, so a loss in one round does not carry over into the
    // next. The language is no part of this: it travels as an argument of the save and the load.
    for (const auto& K : SettingKeys())
      if (K.Type != ktHandler && K.Type != ktUserLanguage) SetVariable(K, SampleValue(K));
    SaveConfigTo(*Store, std::string("Deutsch"));
    // With the defaults back in place, a key that the save or the load misses shows its default
    // below and fails, as its sample was chosen to differ.
    ResetSettingsToDefaults();
    std::string Language;
    LoadConfigFrom(*Store, Language);
    EXPECT_EQ(Language, "Deutsch");
    for (const auto& K : SettingKeys()) {
      // Rows marked kfLoadOnly were given a sample too, but it is not expected to come back.
      if (K.Type == ktHandler || K.Type == ktUserLanguage || (K.Flags & kfLoadOnly)) continue;
      EXPECT_EQ(GetVariable(K), SampleValue(K)) << RowName(K);
    }
  }
}

TEST_F(ConfigStoreTest, TheTableNamesEveryKeyOnce) {
  // Two rows of the same name would share one stored key, and one variable would load the other's
  // value.
  std::map<std::string, int> Seen;
  for (const auto& K : SettingKeys())
    if (K.Type != ktHandler) ++Seen[RowName(K)];
  for (const auto& [Name, N] : Seen) EXPECT_EQ(N, 1) << Name;
  // A lower bound, because the loop above would also pass on an empty table.
  EXPECT_GE(Seen.size(), 150u);
}

TEST_F(ConfigStoreTest, SaveOrderDiffersFromLoadOrderOnlyWhereItShould) {
  TRecordingIniFile Store;
  SaveConfigTo(Store, std::string("English"));
  // Index of the first write of a key. A key that was not written is reported here, and the end
  // index is returned all the same, so the comparison that asked for it still runs.
  auto Pos = [&](const std::string& Key) {
    auto It = std::find(Store.Writes.begin(), Store.Writes.end(), Key);
    EXPECT_NE(It, Store.Writes.end()) << Key;
    return It - Store.Writes.begin();
  };
  // Each line pins one pair, and pairs that share a key form a chain: RasCheckPingAddress, then
  // RasCheckPingTimeout, then DialRasEntry. A row moved within the table can break an order
  // without changing a single value.
  EXPECT_LT(Pos("Main.RasCheckPingTimeout"), Pos("Main.DialRasEntry"));
  EXPECT_LT(Pos("Main.RasCheckPingAddress"), Pos("Main.RasCheckPingTimeout"));
  EXPECT_LT(Pos("Usage.HourlyReportOutputLimit"), Pos("Main.UserLanguage"));
  EXPECT_LT(Pos("Main.UserLanguage"), Pos("Main.MonitorRefreshDelay"));
  EXPECT_LT(Pos("Graph.FramelessTrayGraph"), Pos("Graph.FramelessWindowGraph"));
  EXPECT_LT(Pos("Graph.FramelessWindowGraph"), Pos("Graph.OverlayDeskBandNumbers"));
  EXPECT_LT(Pos("Graph.MinuteTicksPeriod"), Pos("Graph.EnableClickThrough"));
  EXPECT_LT(Pos("Graph.EnableTransparent"), Pos("TraceRoute.HostName"));
  EXPECT_LT(Pos("Totals.ReportSaveFormat"), Pos("Main.RouterSNMP"));
  EXPECT_EQ(std::count(Store.Writes.begin(), Store.Writes.end(), "Advanced.PeakHourFrom"), 0);
  // Only the list sections come before it (their objects may write a count even when empty).
  for (auto It = Store.Writes.begin(); It != Store.Writes.begin() + Pos("Main.UserPass"); ++It) {
    // Cut at the first dot, since a key may contain dots itself: "Columns.Form.List.Column-0"
    // belongs to section "Columns".
    const std::string Section = It->substr(0, It->find('.'));
    EXPECT_TRUE(Section == "Columns" || Section == "ConnMon" || Section == "IgnoreRange" ||
                Section == "IgnoreRangeV6")
        << *It;
  }
}

// Values a hand edit or an old version may leave: each loads as its default (or as the width keeps
// it), never as something the readers reject.
TEST_F(ConfigStoreTest, StoredValuesOutsideTheirRangeLoadAsDefaults) {
  // Rejection depends on the value after it has been narrowed to its variable. TrayIconMode 260
  // becomes 260 - 256 = 4, a valid mode, and stays; 9 fits the byte unchanged but is no mode and
  // gives 0. Numbers may be hexadecimal, so "0x10" is 16, while "big" is no number and gives the
  // default 8.
  struct TCase {
    const char* Section;
    const char* Key;
    const char* Stored;
    int64_t Expected;
  } Cases[] = {
      {"Main", "Unit", "7", 0},
      {"Main", "MaxMeanSamples", "-5", 5},
      {"Main", "MaxMeanSamples", "0", 5},
      {"Graph", "TransparentValue", "150", 50},
      {"Graph", "LineStep", "0", 3},
      {"Graph", "LineStep", "-1", 3},
      {"Usage", "MonthStartsOn", "32", 1},
      {"Usage", "MonthStartsOn", "0", 1},
      {"Main", "NetworkPolicy", "2", 0},
      {"Notifications", "NotifyCondition", "8", 0},
      {"Notifications", "NotifyConditionAmountUnit", "4", 1},
      {"Notifications", "NotifyTimeUnit", "3", 1},
      {"Main", "TrayIconMode", "260", 4},  // the byte keeps the low 8 bits
      {"Main", "TrayIconMode", "9", 0},
      {"Graph", "FontSize", "0x10", 16},
      {"Graph", "FontSize", "big", 8},
      {"Main", "RouterPollInterval", "-1", 1000},
      {"Usage", "WeekStartsOn", "8", 7},  // the locale's Sunday
  };
  for (const auto& C : Cases) {
    // The store holds this one key, but the variables are not reset between cases. A load that
    // merely skipped a bad value would therefore show what the case before left behind.
    TMemIniFile Store;
    Store.WriteString(C.Section, C.Key, C.Stored);
    std::string Language;
    LoadConfigFrom(Store, Language);
    // A case must name a key of the table, because the result of FindSettingKey is dereferenced at
    // once.
    EXPECT_EQ(GetVariable(*FindSettingKey(C.Section, C.Key)).I, C.Expected) << C.Key << "=" << C.Stored;
  }
}

TEST_F(ConfigStoreTest, UsageAdjustmentKeepsOnlyUsableFactors) {
  // Zero is a usable factor and is kept. Negative, huge and non-numeric values fall back to 1.0,
  // which leaves an amount as it is.
  struct TCase {
    const char* Stored;
    double Expected;
  } Cases[] = {{"2.5", 2.5}, {"-2", 1.0}, {"1e300", 1.0}, {"nan", 1.0}, {"0", 0.0}, {"x", 1.0}};
  for (const auto& C : Cases) {
    TMemIniFile Store;
    Store.WriteString("Usage", "UsageAdjustment", C.Stored);
    std::string L;
    LoadConfigFrom(Store, L);
    // Exact comparison works because 2.5, 1 and 0 have exact binary forms. A NaN that slipped
    // through would fail as well, since it equals nothing.
    EXPECT_EQ(UsageAdjustment, C.Expected) << C.Stored;
  }
}

TEST_F(ConfigStoreTest, BooleansReadAsIntegers) {
  TMemIniFile Store;
  // A nonzero number counts as true, so 5 switches the setting on. "yes" is not a number and falls
  // back to the default.
  Store.WriteString("Main", "IgnoreLAN", "5");
  Store.WriteString("Main", "EnableGridLines", "yes");
  Store.WriteString("Main", "SwapInOut", "0");
  std::string L;
  LoadConfigFrom(Store, L);
  EXPECT_TRUE(IgnoreLAN);
  EXPECT_TRUE(EnableGridLines);  // its default
  EXPECT_FALSE(SwapInOut);
}

TEST_F(ConfigStoreTest, HoverModeDefaultFollowsTheClickMode) {
  // No hover mode is stored, so the load derives it from the click mode: 2, 3 and 5 are taken
  // over, while 6 gives 3.
  for (auto [Mode, Hover] : std::vector<std::pair<const char*, int>>{{"6", 3}, {"2", 2}, {"3", 3}, {"5", 5}}) {
    TMemIniFile Store;
    Store.WriteString("Main", "TrayIconMode", Mode);
    std::string L;
    LoadConfigFrom(Store, L);
    EXPECT_EQ(TrayIconHoverMode, Hover) << Mode;
  }
}

TEST_F(ConfigStoreTest, NotificationActionsAreOneBitPerKey) {
  TMemIniFile Store;
  Store.WriteString("Notifications", "EnableExecProg", "1");
  Store.WriteString("Notifications", "SendMail", "1");
  // Starting with all eight bits set shows that the load also clears the bits whose keys are
  // absent. The two stored keys leave two bits, 32 + 2 = 34.
  NotifyActions = 0xFF;
  std::string L;
  LoadConfigFrom(Store, L);
  EXPECT_EQ(NotifyActions, 34);
}

TEST_F(ConfigStoreTest, AFreshStoreCentresTheGraphAndSetsTheMonthRange) {
  TMemIniFile Store;
  std::string L;
  LoadConfigFrom(Store, L);
  EXPECT_EQ(GraphBounds.Width, 290);
  EXPECT_EQ(GraphBounds.Height, 114);
  // Centred on the 1920 x 1080 screen: half the window's width is 145, so Left is 960 - 145 = 815,
  // and half its height is 57, so Top is 540 - 57 = 483.
  EXPECT_EQ(GraphBounds.Left, 1920 / 2 - 145);
  EXPECT_EQ(GraphBounds.Top, 1080 / 2 - 57);
  // The default range ends on the current day of the test world and starts one month earlier on
  // the same day.
  EXPECT_EQ(CustomDateTo, EncodeDate(2024, 6, 15));
  EXPECT_EQ(CustomDateFrom, EncodeDate(2024, 5, 15));
  EXPECT_EQ(WeekStartsOn, 7);  // the US locale starts on Sunday
  EXPECT_EQ(L, "");
}

TEST_F(ConfigStoreTest, WeekStartsOnMondayWhenTheLocaleGivesNoDay) {
  TLocaleFormats F;
  // Stands for a locale that yields no first day. GetLocaleFirstDayOfWeek turns it into 0, and the
  // load then settles on 1 instead of the 7 that the US locale gives.
  F.FirstDayOfWeek = -1;
  TFixedLocale Unreadable(F);
  SetLocale(&Unreadable);
  EXPECT_EQ(GetLocaleFirstDayOfWeek(), 0);
  TMemIniFile Store;
  std::string L;
  LoadConfigFrom(Store, L);
  EXPECT_EQ(WeekStartsOn, 1);
  // SetLocale was given the address of a local object, so the world's locale has to return before
  // that object is destroyed.
  SetLocale(&World.Locale);
}

TEST_F(ConfigStoreTest, DialLaunchAppsWithABlankInItsPathSurvivesTheIniFile) {
  TIniFile Ini(Dir.File("t.ini"));
  // Comma text splits at blanks outside quotes. If the quotes were lost on the way through the INI
  // file, this path would come back as two items, "C:\Program" and "Files\Dialer\dial.exe".
  DialLaunchApps = {"C:\\Program Files\\Dialer\\dial.exe"};
  SaveConfigTo(Ini, std::nullopt);
  DialLaunchApps.clear();
  std::string L;
  LoadConfigFrom(Ini, L);
  EXPECT_EQ(DialLaunchApps, std::vector<std::string>{"C:\\Program Files\\Dialer\\dial.exe"});
}

TEST_F(ConfigStoreTest, AnUnwrittenLanguageLeavesTheStoredOne) {
  TMemIniFile Store;
  Store.WriteString("Main", "UserLanguage", "Italiano");
  SaveConfigTo(Store, std::nullopt);
  EXPECT_EQ(Store.ReadString("Main", "UserLanguage", ""), "Italiano");
}

TEST_F(ConfigStoreTest, ScheduledReportsSkipABadItemAndKeepTheRest) {
  TMemIniFile Store;
  Store.WriteString("AutoReports", "Count", "3");
  Store.WriteString("AutoReports", "ID-0", "{11111111-2222-3333-4444-555555555555}");
  Store.WriteString("AutoReports", "Period-0", "1");
  Store.WriteString("AutoReports", "Target-0", "a@example.org");
  Store.WriteString("AutoReports", "LastRun-0", "2024-06-10");
  // This item is dropped because its ID cannot be parsed. The list closes up, so stored item 2
  // becomes AutoReportList[1] below.
  Store.WriteString("AutoReports", "ID-1", "not a guid");
  Store.WriteString("AutoReports", "ID-2", "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}");
  Store.WriteString("AutoReports", "Output-2", "1");
  Store.WriteString("AutoReports", "Format-2", "7");  // not a format: the default
  std::string L;
  LoadConfigFrom(Store, L);
  ASSERT_EQ(AutoReportList.size(), 2u);
  EXPECT_EQ(GUIDToString(AutoReportList[0].ID), "{11111111-2222-3333-4444-555555555555}");
  EXPECT_EQ(AutoReportList[0].Period, 1);
  EXPECT_EQ(AutoReportList[0].Target, "a@example.org");
  EXPECT_EQ(AutoReportList[0].LastRun, EncodeDate(2024, 6, 10));
  EXPECT_EQ(AutoReportList[1].Output, 1);
  EXPECT_EQ(AutoReportList[1].Format, 0);
  // No date was stored for this item, and 0 stands for a report that has not run.
  EXPECT_EQ(AutoReportList[1].LastRun, 0);

  TRecordingIniFile Out;
  SaveAutoReports(Out);
  // The save counts and numbers the items that were kept, so the gap left by the bad one does not
  // return to the store.
  EXPECT_EQ(Out.ReadString("AutoReports", "Count", ""), "2");
  EXPECT_EQ(Out.ReadString("AutoReports", "LastRun-0", ""), "2024-06-10");
  // The count and the six fields of the first item make seven writes, and their order is part of
  // what is checked.
  const std::vector<std::string> First(Out.Writes.begin(), Out.Writes.begin() + 7);
  EXPECT_EQ(First, (std::vector<std::string>{"AutoReports.Count", "AutoReports.ID-0", "AutoReports.Period-0",
                                             "AutoReports.Output-0", "AutoReports.Format-0",
                                             "AutoReports.Target-0", "AutoReports.LastRun-0"}));
}

TEST_F(ConfigStoreTest, ADamagedListCountDoesNotStallTheLoad) {
  TMemIniFile Store;
  // No item exists behind either count. Trying two billion of them would hang the load, and -4
  // taken as an unsigned 32-bit number would be 4294967292.
  Store.WriteString("AutoReports", "Count", "2000000000");
  Store.WriteString("SyncWith", "Count", "-4");
  std::string L;
  LoadConfigFrom(Store, L);
  EXPECT_TRUE(AutoReportList.empty());
  EXPECT_TRUE(SyncWithHosts.Items.empty());
}

TEST_F(ConfigStoreTest, SyncWithAddressesAreSignedNetworkOrderIntegers) {
  // The lowest byte of the integer is the first part of the address: C0 is 192, A8 is 168, 01 is 1
  // and 14 is 20.
  SyncWithHosts.Items = {{0x1401A8C0, ""}};  // 192.168.1.20
  TMemIniFile Store;
  SaveSyncWith(Store);
  EXPECT_EQ(Store.ReadInteger("SyncWith", "Computer-0", 0), 0x1401A8C0);
  // A last part of 128 or more sets the top bit, so the stored number is negative: 0xC801A8C0 is
  // 3355551936, and less 4294967296 that gives -939415360. Reading it must restore the same 32
  // bits.
  Store.WriteString("SyncWith", "Computer-0", "-939415360");  // 192.168.1.200
  LoadSyncWith(Store);
  ASSERT_EQ(SyncWithHosts.Items.size(), 1u);
  EXPECT_EQ(SyncWithHosts.Items[0].Address, 0xC801A8C0u);
}

// Sections whose objects load their own keys keep every key they had until those objects exist,
// also when the settings move from one store to the other. (Known networks have their object now.)
TEST_F(ConfigStoreTest, KeysOfObjectSectionsArePreservedAcrossStores) {
  TMemIniFile From;
  From.WriteString("ConnMon", "Count", "1");
  From.WriteString("ConnMon", "HostName-0", "router.lan");
  From.WriteString("Quota", "QuotaType", "2");  // a key of the quota object
  From.WriteString("Quota", "EmailServer", "mail.lan");
  From.WriteString("Columns", "Form.List.Column-0", "120");
  std::string L;
  LoadConfigFrom(From, L);
  TIniFile To(Dir.File("moved.ini"));
  // The save is given the target alone, so keys that have no variable must have been remembered by
  // the load before.
  SaveConfigTo(To, L);
  EXPECT_EQ(To.ReadString("ConnMon", "HostName-0", ""), "router.lan");
  EXPECT_EQ(To.ReadString("Quota", "QuotaType", ""), "2");
  EXPECT_EQ(To.ReadString("Quota", "EmailServer", ""), "mail.lan");
  EXPECT_EQ(To.ReadString("Columns", "Form.List.Column-0", ""), "120");
}

TEST_F(ConfigStoreTest, SecretsAreStoredProtectedAndOldClearValuesStillRead) {
  TMemIniFile Store;
  // Stored without the marker, so the load takes the text as it is. The save that follows replaces
  // it with the protected form.
  Store.WriteString("Quota", "EmailPassword", "old clear");
  std::string L;
  LoadConfigFrom(Store, L);
  EXPECT_EQ(EmailPassword, "old clear");
  SaveConfigTo(Store, L);
  // The two router values were not in the store, yet the save writes them protected as well.
  for (const char* K : {"EmailPassword", "RouterConnString", "RouterCommunity"}) {
    const std::string Section = std::strcmp(K, "EmailPassword") == 0 ? "Quota" : "Main";
    const std::string Stored = Store.ReadString(Section, K, "");
    // rfind with position 0 matches at the start only, so this asks whether the stored text begins
    // with the marker.
    EXPECT_EQ(Stored.rfind(ProtectedValueMarker, 0), 0u) << K;
    EXPECT_EQ(Stored.find("clear"), std::string::npos);
  }
  // Emptied so that the next load has to recover the password from its protected form.
  EmailPassword.clear();
  LoadConfigFrom(Store, L);
  EXPECT_EQ(EmailPassword, "old clear");
  EXPECT_EQ(RouterConnString, "username:noAuthNoPriv");
}

TEST_F(ConfigStoreTest, SecretsOfAnotherAccountReadAsDefaults) {
  TMemIniFile Store;
  // Both values carry the marker, but what follows cannot be unprotected here. The result must be
  // the setting's default, not the stored text with its marker.
  Store.WriteString("Quota", "EmailPassword", std::string(ProtectedValueMarker) + "AAAA");
  Store.WriteString("Main", "RouterConnString", std::string(ProtectedValueMarker) + "!!");
  std::string L;
  LoadConfigFrom(Store, L);
  EXPECT_EQ(EmailPassword, "");
  EXPECT_EQ(RouterConnString, "username:noAuthNoPriv");
}

TEST_F(ConfigStoreTest, DoublesAndDatesReadInTheFormOfAnotherLocale) {
  TLocaleFormats German;
  German.DecimalSeparator = ",";
  German.ThousandSeparator = ".";
  German.ShortDateFormat = "dd.MM.yyyy";
  TFixedLocale De(German);
  // The load below has to read numbers with a decimal comma and dates with the day first. The ISO
  // date of the second report must be understood as well.
  SetLocale(&De);
  TMemIniFile Store;
  Store.WriteString("Usage", "UsageAdjustment", "1,25");  // written by an older version
  Store.WriteString("AutoReports", "Count", "2");
  Store.WriteString("AutoReports", "ID-0", "{11111111-2222-3333-4444-555555555555}");
  Store.WriteString("AutoReports", "LastRun-0", "31.01.2024");
  Store.WriteString("AutoReports", "ID-1", "{11111111-2222-3333-4444-555555555556}");
  Store.WriteString("AutoReports", "LastRun-1", "2024-02-01");
  std::string L;
  LoadConfigFrom(Store, L);
  EXPECT_EQ(UsageAdjustment, 1.25);
  ASSERT_EQ(AutoReportList.size(), 2u);
  EXPECT_EQ(AutoReportList[0].LastRun, EncodeDate(2024, 1, 31));
  EXPECT_EQ(AutoReportList[1].LastRun, EncodeDate(2024, 2, 1));
  // The save must write a form that does not depend on the locale in force. Otherwise "1,25" and
  // "31.01.2024" would be unreadable once the locale changes.
  SaveConfigTo(Store, L);
  SetLocale(&World.Locale);  // now M/d/yyyy with "."
  EXPECT_EQ(Store.ReadString("Usage", "UsageAdjustment", ""), "1.25");
  AutoReportList.clear();
  // Both variables are put back to other values, so the checks below see what the second load
  // read.
  UsageAdjustment = 1;
  LoadConfigFrom(Store, L);
  EXPECT_EQ(UsageAdjustment, 1.25);
  ASSERT_EQ(AutoReportList.size(), 2u);
  EXPECT_EQ(AutoReportList[0].LastRun, EncodeDate(2024, 1, 31));
}

// Runs the settings against a table in a database of its own. DB is a member of this derived
// class, so it opens after Dir exists and closes before Dir goes.
class TableStoreTest : public ConfigStoreTest {
protected:
  void SetUp() override {
    UseSettingsTable(DB);
  }
  void TearDown() override {
    // Unhooked while DB is still alive; the member is destroyed after TearDown.
    SetConfigTableStore(nullptr);
    std::error_code E;
    // An INI file left behind would draw the csDefault calls of the next test to itself. The form
    // with an error code keeps a failed removal from throwing.
    std::filesystem::remove(ConfigIniPath(), E);
  }
  TPlainDB DB{Dir.File("usage.db")};
};

TEST_F(TableStoreTest, AFailedSaveLeavesThePreviousSettingsWhole) {
  NotifySound = "old.wav";
  MaxMeanSamples = 7;
  SaveConfig(csTable, "English");
  {
    // The trigger is added after the first save, so that one succeeds. From now on inserting the
    // ExecProg row aborts, which stops the next save halfway. The block ends the lock before that
    // save starts.
    TSQLiteLock L(DB);
    DB.ExecSQL("CREATE TRIGGER fail BEFORE INSERT ON config WHEN NEW.PARAM = 'ExecProg' "
               "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  }
  NotifySound = "new.wav";
  MaxMeanSamples = 9;
  EXPECT_THROW(SaveConfig(csTable, "English"), ESQLiteException);
  // The exception must not leave the database locked.
  EXPECT_EQ(DB.LockCount(), 0);
  // Without this the variables would still hold the values of the failed save.
  ResetSettingsToDefaults();
  std::string L;
  LoadConfig(csTable, L);
  EXPECT_EQ(NotifySound, "old.wav");  // written before the failure, and rolled back
  EXPECT_EQ(MaxMeanSamples, 7);
}

TEST_F(TableStoreTest, AMigratedClearPasswordLeavesNoTraceInTheFile) {
  const std::string Clear = "Clear-Text-Password-4711";
  {
    // Writes the password past the protection, as an unmigrated table would hold it. UpdateFile
    // brings it to the database before the block ends.
    TSQLIniFile Ini(DB, "config");
    Ini.WriteString("Quota", "EmailPassword", Clear);
    Ini.UpdateFile();
  }
  std::string L;
  LoadConfig(csTable, L);
  EXPECT_EQ(EmailPassword, Clear);
  SaveConfig(csTable, L);
  // Searches the raw file, not the table: SQLite can leave the bytes of replaced rows in unused
  // space, where a query would not show them.
  EXPECT_EQ(ReadWholeFile(DB.FileName()).find(Clear), std::string::npos);
  EmailPassword.clear();
  LoadConfig(csTable, L);
  EXPECT_EQ(EmailPassword, Clear);
}

// The INI file beside the program takes every setting while it exists; without it they live in the
// table again.
TEST_F(TableStoreTest, TheIniBesideTheProgramWinsOverTheTable) {
  MaxMeanSamples = 11;
  SaveConfig(csDefault, "English");  // no INI yet: the table
  // From here csDefault means the file. The load takes 12 from it although the table holds 11, and
  // the later save puts 13 into the file.
  WriteWholeFile(ConfigIniPath(), "[Main]\r\nMaxMeanSamples=12\r\nUnit=9\r\n");
  std::string L;
  LoadConfig(csDefault, L);
  EXPECT_EQ(MaxMeanSamples, 12);
  EXPECT_EQ(Unit, 0);  // a hand edit out of range starts with the default
  MaxMeanSamples = 13;
  SaveConfig(csDefault, "English");
  EXPECT_EQ(TIniFile(ConfigIniPath()).ReadString("Main", "MaxMeanSamples", ""), "13");
  LoadConfig(csTable, L);
  EXPECT_EQ(MaxMeanSamples, 11);  // the table was not touched
  std::filesystem::remove(ConfigIniPath());
  LoadConfig(csDefault, L);
  EXPECT_EQ(MaxMeanSamples, 11);
}

TEST_F(TableStoreTest, ADefaultSaveWritesTheCurrentLanguageUnlessItCameFromAFile) {
  std::optional<std::string> Current = "Deutsch";
  // Current is captured by reference, so changing it below changes what the next csDefault save
  // asks for. That mode takes the language from this callback and disregards its argument.
  SetLanguageToSave([&] { return Current; });
  SaveConfig(csDefault, "ignored");
  std::string L;
  LoadConfig(csTable, L);
  EXPECT_EQ(L, "Deutsch");
  Current.reset();  // loaded from the user's file: the stored name stays
  SaveConfig(csDefault, "ignored");
  LoadConfig(csTable, L);
  EXPECT_EQ(L, "Deutsch");
  SaveConfig(csTable, "Italiano");  // other modes write what they are given
  LoadConfig(csTable, L);
  EXPECT_EQ(L, "Italiano");
  // The callback refers to a local variable and must be gone before the test returns.
  SetLanguageToSave(nullptr);
}

TEST_F(TableStoreTest, OnlyTheTwoStoresOfThisBuildOpen) {
  // A mode without a store is a caller's mistake and ends in an assertion, not in an empty result.
  EXPECT_THROW(OpenConfigStore(csSecondStore), EAssertionFailed);
  EXPECT_THROW(OpenConfigStore(5), EAssertionFailed);
}

TEST(CustomDateRange, MovesByWholeLengthsToContainToday) {
  // In the first case the 7-day range steps from 1-7 to 8-14 to 15-21 January, which holds the
  // 20th. In the third, 1480 days have passed since the start, and 211 whole weeks, 1477 days,
  // lead to 17 January 2024. The two-year range moves by its 731 days to 1 January 2025, and its
  // end is expected at today instead of 2027.
  struct TCase {
    int FromY, FromM, FromD, ToY, ToM, ToD;    // stored
    int NowY, NowM, NowD;                      // today
    int EFromY, EFromM, EFromD, EToY, EToM, EToD;
  } Cases[] = {
      {2024, 1, 1, 2024, 1, 7, 2024, 1, 20, 2024, 1, 15, 2024, 1, 21},
      {2024, 1, 1, 2024, 1, 7, 2024, 1, 3, 2024, 1, 1, 2024, 1, 7},
      {2020, 1, 1, 2020, 1, 7, 2024, 1, 20, 2024, 1, 17, 2024, 1, 23},
      {2023, 1, 1, 2024, 12, 31, 2025, 6, 15, 2025, 1, 1, 2025, 6, 15},
      // A range in the future (the clock was set back) moves back, not further forward.
      {2024, 3, 1, 2024, 3, 7, 2024, 2, 20, 2024, 2, 16, 2024, 2, 22},
  };
  for (const auto& C : Cases) {
    int32_t F = EncodeDate(C.FromY, C.FromM, C.FromD), T = EncodeDate(C.ToY, C.ToM, C.ToD);
    // Half a day is added to make it noon: the time of day must not influence the whole dates. F
    // and T are changed in place.
    ShiftCustomDateRange(F, T, EncodeDate(C.NowY, C.NowM, C.NowD) + 0.5);
    EXPECT_EQ(F, EncodeDate(C.EFromY, C.EFromM, C.EFromD)) << C.FromY << "-" << C.FromM << "-" << C.FromD;
    EXPECT_EQ(T, EncodeDate(C.EToY, C.EToM, C.EToD)) << C.FromY << "-" << C.FromM << "-" << C.FromD;
  }
}

TEST(GraphPosition, KeepsAWindowOnAnyMonitorAndCentresOneOffEveryMonitor) {
  // The second monitor lies to the left of the first, so its coordinates are negative. A check
  // that took negative positions as off the screen would move the first window.
  const TScreenInfo Two{1920, 1080, {{0, 0, 1920, 1080}, {-1280, 0, 1280, 1024}}};
  TGraphBounds LeftMonitor{-1000, 100, 290, 114};
  CheckGraphPosition(LeftMonitor, Two);
  EXPECT_EQ(LeftMonitor.Left, -1000);
  EXPECT_EQ(LeftMonitor.Top, 100);

  TGraphBounds Beyond{5000, 100, 290, 114};
  CheckGraphPosition(Beyond, Two);
  EXPECT_EQ(Beyond.Left, 960 - 145);
  EXPECT_EQ(Beyond.Top, 100);  // checked on its own

  // 3000 is below both monitors, so Top is centred to 540 - 57 = 483, while Left keeps its 100.
  TGraphBounds Below{100, 3000, 290, 114};
  CheckGraphPosition(Below, Two);
  EXPECT_EQ(Below.Left, 100);
  EXPECT_EQ(Below.Top, 540 - 57);
}

TEST(CommaText, QuotesItemsThatNeedItAndSplitsAtBlanks) {
  // A blank or a quote makes an item need quotes, and quotes inside it are doubled. An empty item
  // is written as a pair of quotes, because empty text stands for an empty list.
  EXPECT_EQ(ListToCommaText({"a", "b c", "d\"e", ""}), "a,\"b c\",\"d\"\"e\",\"\"");
  EXPECT_EQ(CommaTextToList("a,\"b c\",\"d\"\"e\""), (std::vector<std::string>{"a", "b c", "d\"e"}));
  EXPECT_EQ(CommaTextToList("x y,z"), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_TRUE(CommaTextToList("").empty());
}

}  // namespace

#include "engine/DiskDB.h"

// The program's own database: its lock and its other tables live beside the settings table.
TEST(SettingsOnUsageDatabase, LoadAndSaveGoThroughTheUsageDatabase) {
  TSettingsWorld World;
  TTempFolder Dir;
  auto DB = TDiskDB::OpenDatabase(Dir.File("usage.db"));
  UseSettingsTable(*DB);
  MaxMeanSamples = 8;
  EmailServer = "";
  SaveConfig(csTable, "English");
  ResetSettingsToDefaults();
  std::string L;
  LoadConfig(csTable, L);
  EXPECT_EQ(MaxMeanSamples, 8);
  EXPECT_EQ(L, "English");
  EXPECT_EQ(DB->LockCount(), 0);
  // The settings must let go of the database before DB closes it at the end of the test.
  SetConfigTableStore(nullptr);
}

TEST_F(ConfigStoreTest, KnownNetworksLoadAndSaveWithTheSettings) {
  // The age of a network is measured against this clock, so it has to be in place before the load.
  // Home was used one day earlier and stays.
  TFakeClock Clock({2026, 3, 31, 12, 0, 0, 0});
  TScopedClock Scoped(Clock);
  TMemIniFile From;
  From.WriteString("GWCache", "Count", "2");
  From.WriteString("GWCache", "Name-0", "Home");
  From.WriteString("GWCache", "MAC-0", "00-1A-2B-3C-4D-5E");
  From.WriteString("GWCache", "LastUse-0", "2026-03-30");
  From.WriteString("GWCache", "Name-1", "Old");
  From.WriteString("GWCache", "LastUse-1", "2024-06-01");  // unused for 30 days: forgotten
  std::string L;
  LoadConfigFrom(From, L);
  ASSERT_EQ(KnownNetworks.Count(), 1u);
  EXPECT_EQ(KnownNetworks.Items(0).Name, "Home");
  TMemIniFile To;
  SaveConfigTo(To, L);
  // The forgotten network is missing from the save as well, so it does not come back with the next
  // load.
  EXPECT_EQ(To.ReadString("GWCache", "Count", ""), "1");
  EXPECT_EQ(To.ReadString("GWCache", "MAC-0", ""), "00-1A-2B-3C-4D-5E");
}
