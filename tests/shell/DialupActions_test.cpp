// The dial-up submenu, dialling with the launch list, and the launch lines, over a scripted RAS.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../engine/FakeRas.h"
#include "shell/DialupActions.h"

namespace {

TEST(DialupMenu, ListsTheEntriesSortedWithTheConnectedOnesChecked) {
  TFakeRas Ras;
  Ras.Entries = {"Work", "Home", "Backup"};
  Ras.Connect("Work");
  const TDialupMenu M = BuildDialupMenu(true, Ras);
  EXPECT_TRUE(M.Visible);
  EXPECT_EQ(M.Entries, (std::vector<std::string>{"Backup", "Home", "Work"}));
  // Runs parallel to Entries: Work sorts to index 2, so the third flag is the one set.
  EXPECT_EQ(M.Active, (std::vector<bool>{false, false, true}));

  // Off, or no phone book: nothing to show.
  EXPECT_FALSE(BuildDialupMenu(false, Ras).Visible);
  EXPECT_TRUE(BuildDialupMenu(false, Ras).Entries.empty());
  // With DialDlg unbound the menu stays hidden, although the option is on and the phone book has
  // entries.
  Ras.Bound.DialDlg = false;
  EXPECT_FALSE(BuildDialupMenu(true, Ras).Visible);
  TFakeRas Empty;
  EXPECT_FALSE(BuildDialupMenu(true, Empty).Visible);
}

TEST(DialupMenu, AConnectedEntryIsHungUpAnotherDialledWithoutTheLaunchList) {
  TFakeRas Ras;
  Ras.Entries = {"Home", "Work"};
  Ras.Connect("Work");
  // A second connection of the same entry: one click on Work has to hang up both, hence two hangup
  // lines in the log.
  Ras.Connect("Work");
  const TDialupMenu M = BuildDialupMenu(true, Ras);
  // Indexes follow the sorted menu, so 1 is Work, which is connected, and 0 is Home, which is not.
  DialupMenuClick(M, 1, Ras);
  DialupMenuClick(M, 0, Ras);
  DialupMenuClick(M, 7, Ras);  // out of range: nothing
  EXPECT_EQ(Ras.Log(), (std::vector<std::string>{"hangup Work", "hangup Work", "dial Home"}));
}

// Keeps process starts and wait window calls in one log, so their order relative to each other can
// be checked. The hooks capture this object by pointer, so it must outlive them.
struct TLaunchWorld {
  std::set<std::string> Files;
  std::vector<std::string> Log;
  TLaunchHooks Hooks() {
    TLaunchHooks H;
    H.FileExists = [this](const std::string& F) { return Files.count(F) > 0; };
    H.StartProcess = [this](const TProcessStart& S) {
      // Logged before the result is known, so a start that fails leaves a line too.
      Log.push_back("start [" + S.Program + "] " + S.CommandLine);
      return S.Program != "C:\\bad.exe";
    };
    H.ShowProgress = [this](const std::string& T) { Log.push_back("wait " + T); };
    H.CloseProgress = [this] { Log.push_back("close"); };
    return H;
  }
};

TEST(DialAndLaunch, StartsEveryLineInOrderOnlyAfterAConnection) {
  TFakeRas Ras;
  Ras.Entries = {"Home"};
  TLaunchWorld W;
  W.Files = {"C:\\Program Files\\Mail\\mail.exe", "C:\\bad.exe", "C:\\news.exe"};
  const std::vector<std::string> Apps = {"C:\\Program Files\\Mail\\mail.exe /check", "C:\\bad.exe",
                                         "C:\\missing\\x.exe", "\"C:\\news.exe\" -q"};
  // Not connected: nothing starts and no wait window.
  EXPECT_FALSE(DialAndLaunch("Home", Apps, W.Hooks(), Ras));
  EXPECT_TRUE(W.Log.empty());

  // Makes the dial succeed; without this hook the call above returned false.
  Ras.OnDial = [](TFakeRas&, const std::string&) { return true; };
  EXPECT_TRUE(DialAndLaunch("Home", Apps, W.Hooks(), Ras));
  // The wait text is shown again for each line, even one whose program is missing, and the window
  // closes once after the last. The command line is rebuilt from the program found: mail.exe gets
  // quotes because its path has a blank, while news.exe loses the quotes it was written with.
  EXPECT_EQ(W.Log, (std::vector<std::string>{
                       "wait Launching ...",
                       "start [C:\\Program Files\\Mail\\mail.exe] \"C:\\Program Files\\Mail\\mail.exe\" /check",
                       "wait Launching ...", "start [C:\\bad.exe] C:\\bad.exe",  // fails: skipped silently
                       "wait Launching ...",                                     // no such file: not started
                       "wait Launching ...", "start [C:\\news.exe] C:\\news.exe -q", "close"}));

  // An empty list: the dial alone, no wait window.
  W.Log.clear();
  // The result tells whether the connection was made, not whether something was launched.
  EXPECT_TRUE(DialAndLaunch("Home", {}, W.Hooks(), Ras));
  EXPECT_TRUE(W.Log.empty());
}

TEST(LaunchLines, TheProgramIsFoundByCuttingOptionsOffAndQuotesTakenOff) {
  // "C:\Program" exists too and matches the first line up to a blank, so getting app.exe there
  // shows that the longest existing name wins. The last name contains quotes, which a quoted line
  // has to write doubled.
  const std::set<std::string> Files = {"C:\\Program Files\\App\\app.exe", "C:\\Program", "C:\\Pro",
                                       "D:\\a \"b\".exe"};
  const TFileExists Exists = [&](const std::string& F) { return Files.count(F) > 0; };
  const struct {
    const char* Line;
    const char* Program;
    // Keeps its leading blank, so for an unquoted line Program followed by Params gives the line
    // back.
    const char* Params;
    // When false, Program still holds the text up to the first blank: "C:\none here.exe -x" splits
    // into "C:\none" and " here.exe -x".
    bool Found;
  } Cases[] = {
      {"C:\\Program Files\\App\\app.exe -x --y", "C:\\Program Files\\App\\app.exe", " -x --y", true},
      {"\"C:\\Program Files\\App\\app.exe\" -x", "C:\\Program Files\\App\\app.exe", " -x", true},
      {"\"C:\\Program Files\\App\\app.exe\"", "C:\\Program Files\\App\\app.exe", "", true},
      // A file named by the start of a line is the program when no longer name exists.
      {"C:\\Pro gram", "C:\\Pro", " gram", true},
      {"\"D:\\a \"\"b\"\".exe\"", "D:\\a \"b\".exe", "", true},
      {"C:\\none here.exe -x", "C:\\none", " here.exe -x", false},
      {"", "", "", false},
  };
  for (const auto& C : Cases) {
    // Adds the line under test to each failure message, as the expectations do not name the case.
    SCOPED_TRACE(C.Line);
    const TLaunchTarget T = FindLaunchProgram(C.Line, Exists);
    EXPECT_EQ(T.Program, C.Program);
    EXPECT_EQ(T.Params, C.Params);
    EXPECT_EQ(T.Found, C.Found);
  }
}

TEST(LaunchLines, AnAddedProgramWithASpaceIsQuotedAndABareNameIsSearched) {
  EXPECT_EQ(LaunchLineOf("C:\\Program Files\\App\\app.exe"), "\"C:\\Program Files\\App\\app.exe\"");
  // Without a blank the path is stored as it is.
  EXPECT_EQ(LaunchLineOf("C:\\Tools\\app.exe"), "C:\\Tools\\app.exe");
  // What Add stores is found again, quotes and all.
  const std::set<std::string> Files = {"C:\\Program Files\\App\\app.exe"};
  const TFileExists Exists = [&](const std::string& F) { return Files.count(F) > 0; };
  EXPECT_TRUE(FindLaunchProgram(LaunchLineOf("C:\\Program Files\\App\\app.exe"), Exists).Found);

  TProcessStart S;
  // A name without a folder is accepted although Exists does not know it. Program stays empty and
  // the whole line becomes the command line, which leaves the search to the system.
  ASSERT_TRUE(LaunchStartOf("notepad.exe C:\\notes.txt", Exists, S));
  EXPECT_EQ(S.Program, "");
  EXPECT_EQ(S.CommandLine, "notepad.exe C:\\notes.txt");
  // A path that does not exist is never left to the system to guess at.
  EXPECT_FALSE(LaunchStartOf("C:\\Program Files\\Gone\\gone.exe", Exists, S));
  // Quotes and options make no difference: the path inside is checked and refused in the same way.
  EXPECT_FALSE(LaunchStartOf("\"C:\\x y\\z.exe\" -a", Exists, S));
}

}  // namespace
