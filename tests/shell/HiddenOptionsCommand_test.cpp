/*
 * Runs RunHiddenOptions with a fake host, where Edit plays the user's typing and Accept the
 * closing button. Results are read from the global settings, the INI file and the host's counters.
 * The host is not an administrator by default, so a real change of location ends in one error
 * instead of a move.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "../common/TempFolder.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "shell/HiddenOptionsCommand.h"

namespace {

struct TFakeCommandHost : IHiddenOptionsHost {
  bool Visible = true, Accept = true, Admin = false;
  std::function<void(THiddenOptions&)> Edit;
  int Shown = 0, Applied = 0, Exits = 0;
  std::vector<std::string> Errors;
  bool IsSettingsWindowVisible() override { return Visible; }
  bool EditOptions(THiddenOptions& O) override {
    ++Shown;
    // Edits are made even when Accept is false, so a cancelled run shows that they are dropped.
    if (Edit) Edit(O);
    return Accept;
  }
  void ApplyDisplayOptions() override { ++Applied; }
  bool IsUserAdmin() override { return Admin; }
  bool ConfirmWarning(const std::string&) override { return true; }
  void ShowError(const std::string& Text) override { Errors.push_back(Text); }
  void OpenFolder(const std::string&) override {}
  void ShutdownAndExit() override { ++Exits; }
};

class HiddenOptionsCommandTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    DiskDB = TDiskDB::OpenDatabase(Temp.File("usage.db"));
    std::ofstream(Ini()) << "[DB]\nLocation=D:\\Data\n";
  }
  void TearDown() override {
    // DiskDB is a global, not a fixture member, so it has to be closed here, while Temp still
    // exists.
    DiskDB.reset();
    ResetSettingsToDefaults();
  }
  std::string Ini() const { return Temp.File("trafnix.ini"); }
  TTempFolder Temp;
  TFakeCommandHost Host;
};

TEST_F(HiddenOptionsCommandTest, OKCopiesBackAndAppliesCancelAndAHiddenWindowChangeNothing) {
  Host.Edit = [](THiddenOptions& O) {
    EXPECT_EQ(O.DBLocation(), "D:\\Data");
    O.SetValueText(hrMeanSamples, "9");
  };
  Host.Accept = false;
  RunHiddenOptions(Host, Ini());
  // 5 is the default restored in SetUp.
  EXPECT_EQ(MaxMeanSamples, 5);
  EXPECT_EQ(Host.Applied, 0);
  Host.Visible = false;
  Host.Accept = true;
  RunHiddenOptions(Host, Ini());
  // The one showing is the cancelled run; with the settings window hidden the options are not even
  // offered.
  EXPECT_EQ(Host.Shown, 1);
  Host.Visible = true;
  RunHiddenOptions(Host, Ini());
  EXPECT_EQ(MaxMeanSamples, 9);
  EXPECT_EQ(Host.Applied, 1);
  EXPECT_TRUE(Host.Errors.empty());
}

TEST_F(HiddenOptionsCommandTest, ALocationChangedOnlyInLetterCaseIsNoMoveAndARefusedMoveKeepsTheRest) {
  Host.Edit = [](THiddenOptions& O) { O.SetValueText(hrDBLocation, "d:\\DATA"); };
  RunHiddenOptions(Host, Ini());
  // An attempted move would have left an error, as the host is not an administrator.
  EXPECT_TRUE(Host.Errors.empty());
  Host.Edit = [](THiddenOptions& O) {
    O.SetValueText(hrDBLocation, "D:\\Other");
    O.SetValueText(hrMeanSamples, "9");
  };
  RunHiddenOptions(Host, Ini());  // not an administrator
  ASSERT_EQ(Host.Errors.size(), 1u);
  EXPECT_EQ(MaxMeanSamples, 9);
  // One for the letter-case run and one for the refused move, which still applies the other
  // options.
  EXPECT_EQ(Host.Applied, 2);
  EXPECT_EQ(Host.Exits, 0);
  EXPECT_EQ(DatabaseLocationInForce(Ini()), "D:\\Data");
  // A missing INI file gives an empty location, not a failure.
  EXPECT_EQ(DatabaseLocationInForce(Temp.File("none.ini")), "");
}

}  // namespace
