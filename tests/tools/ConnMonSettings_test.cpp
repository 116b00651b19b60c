/*
 * Checks how the "ConnMon" section of an in-memory ini file becomes the global host list and its
 * three settings, and how they are written back. The section handler has to be registered before
 * it is looked up, so the constructor does that ahead of any Load or Save. Tests put values in
 * Store or in ConnMonHosts, run one direction and examine the other side.
 */
#include <gtest/gtest.h>

#include "engine/SettingsKeys.h"
#include "ConnMonFixture.h"

namespace {
struct TConnMonSettings_ : TConnMonWorld {
  TConnMonSettings_() { RegisterConnMonSettings(); }
  // What the settings store does with the section at load and at save.
  void Load() { SectionHandler("ConnMon").Load(Store); }
  void Save(TCustomIniFile& To) { SectionHandler("ConnMon").Save(To); }
  std::vector<std::string> Names() {
    TConnMonLock L(ConnMonHosts);
    std::vector<std::string> R;
    for (size_t I = 0; I < ConnMonHosts.Count(); ++I) R.push_back(ConnMonHosts[I].HostName());
    return R;
  }
  TMemIniFile Store;
};
}  // namespace

TEST_F(TConnMonSettings_, NoStoredHostsGiveTheDefaultHosts) {
  for (const char* Count : {"", "0", "-3", "many"}) {
    // Removes the keys of the previous pass, so a pass that writes no Count really has none.
    Store.EraseSection("ConnMon");
    if (*Count) Store.WriteString("ConnMon", "Count", Count);
    Store.WriteString("ConnMon", "HostName-0", "ignored");
    // Load must replace the list, not append to it.
    AddHost("left over");
    Load();
    EXPECT_EQ(Names(), DefaultConnMonHosts()) << Count;
  }
  EXPECT_EQ(DefaultConnMonHosts().size(), 3u);
}

TEST_F(TConnMonSettings_, StoredHostsLoadInOrderAMissingOneAsEmpty) {
  AddHost("left over");
  Store.WriteString("ConnMon", "Count", "3");
  Store.WriteString("ConnMon", "HostName-0", "router.lan");
  Store.WriteString("ConnMon", "HostName-2", "10.1.2.3");
  // A Count of 3 reads indexes 0 to 2. The gap at 1 stays as an empty name, so later hosts keep
  // their positions.
  Store.WriteString("ConnMon", "HostName-3", "beyond the count");
  Store.WriteString("ConnMon", "TimeOut", "90");
  Store.WriteString("ConnMon", "Retries", "3");
  Store.WriteString("ConnMon", "Enabled", "1");
  Load();
  EXPECT_EQ(Names(), (std::vector<std::string>{"router.lan", "", "10.1.2.3"}));
  EXPECT_EQ(ConnMonHosts.TimeOut, 90u);
  EXPECT_EQ(ConnMonHosts.Retries, 3u);
  EXPECT_TRUE(ConnMonHosts.Enabled);
}

TEST_F(TConnMonSettings_, APeriodValueBelowOneOrUnreadableGivesItsDefault) {
  // The last value is 2^32, one more than a uint32_t can hold, and falls back like the others.
  for (const char* Bad : {"0", "-5", "x", "4294967296"}) {
    Store.WriteString("ConnMon", "TimeOut", Bad);
    Store.WriteString("ConnMon", "Retries", Bad);
    // 7 is neither stored nor a default, so the 60 and 2 below can come only from Load.
    ConnMonHosts.TimeOut = 7;
    ConnMonHosts.Retries = 7;
    Load();
    EXPECT_EQ(ConnMonHosts.TimeOut, 60u) << Bad;
    EXPECT_EQ(ConnMonHosts.Retries, 2u) << Bad;
  }
}

TEST_F(TConnMonSettings_, SaveWritesEveryKeyAndAReloadGivesTheSameList) {
  AddHost("a.example");
  AddHost("");
  ConnMonHosts.TimeOut = 120;
  ConnMonHosts.Retries = 4;
  ConnMonHosts.Enabled = true;
  Save(Store);
  EXPECT_EQ(Store.ReadString("ConnMon", "Count", ""), "2");
  EXPECT_EQ(Store.ReadString("ConnMon", "HostName-0", ""), "a.example");
  // The fallback text tells a key stored as empty from a key that was not written.
  EXPECT_EQ(Store.ReadString("ConnMon", "HostName-1", "<none>"), "");
  EXPECT_EQ(Store.ReadString("ConnMon", "TimeOut", ""), "120");
  EXPECT_EQ(Store.ReadString("ConnMon", "Retries", ""), "4");
  EXPECT_EQ(Store.ReadString("ConnMon", "Enabled", ""), "1");

  ResetConnMonHosts();
  Load();
  EXPECT_EQ(Names(), (std::vector<std::string>{"a.example", ""}));
  EXPECT_EQ(ConnMonHosts.TimeOut, 120u);
  EXPECT_EQ(ConnMonHosts.Retries, 4u);
  EXPECT_TRUE(ConnMonHosts.Enabled);
}
