/*
 * Runs the program entry against a host that records each call by name, and compares the recorded
 * sequence, or just its language calls, with the expected one. A test first sets the host's
 * answers and the globals it needs, then Run installs the command line, calls RunProgramEntry and
 * returns the steps recorded so far. The answers choose the path: a taken lock leads to the
 * handover, an unknown language to English. Since steps are compared as a list, a missing, extra
 * or misplaced call fails the test.
 */
#include <gtest/gtest.h>

#include "engine/Settings.h"
#include "shell/ProgramEntry.h"

namespace {

// Records the steps in the order the entry takes them.
struct TRecordingHost : IProgramEntryHost {
  std::vector<std::string> Steps;
  bool LockFree = true;
  std::string StoredLanguage = "Deutsch";
  std::vector<std::string> KnownLanguages = {"English", "Deutsch", "Portuguese (Brazil)"};
  void Add(const std::string& S) { Steps.push_back(S); }
  bool AcquireInstanceLock() override { Add("lock"); return LockFree; }
  void HandOverToRunningCopy() override { Add("handover"); }
  void InitializeMainUnit() override { Add("unit-init"); }
  void FinalizeMainUnit() override { Add("unit-final"); }
  void RunApplicationWithoutForms() override { Add("run-empty"); }
  void RegToSql() override { Add("regtosql"); }
  bool IsWindowsXPOrLater() override { return true; }
  void ShowError(const std::string& T) override { Add("error:" + T); }
  void UseUserDefaultLocale() override { Add("locale"); }
  void CreatePresenceMutexes(const std::string& N) override { Add("mutexes:" + N); }
  void Sleep(uint32_t Ms) override { Add("sleep:" + std::to_string(Ms)); }
  std::string LoadConfig() override { Add("load"); return StoredLanguage; }
  void StartConnectionMonitor() override { Add("connmon"); }
  bool SetLanguage(const std::string& N) override {
    // Recorded before the answer, so a refused name shows up too.
    Add("language:" + N);
    return std::find(KnownLanguages.begin(), KnownLanguages.end(), N) != KnownLanguages.end();
  }
  void WaitForNPFService(uint32_t S) override { Add("npf:" + std::to_string(S)); }
  void InitializeApplication() override { Add("app"); }
  void CreateMainForm() override { Add("main"); }
  void CreateGraphForm() override { Add("graph"); }
  void ApplySettings() override { Add("apply"); }
  void ToggleGraph() override { Add("toggle"); }
  void RunMessageLoop() override { Add("loop"); }
};

class ProgramEntryTest : public ::testing::Test {
protected:
  void TearDown() override {
    SetCommandLineArgs({});
    InterfaceGuid = SavedGuid;
    DisplayOnStartup = false;
  }
  // The host keeps its steps between calls, so a test that runs the entry more than once has to
  // clear them first. The exit code is 0 on each path taken here, the handover included.
  std::vector<std::string> Run(std::vector<std::string> Args) {
    SetCommandLineArgs(std::move(Args));
    EXPECT_EQ(RunProgramEntry(Host), 0);
    return Host.Steps;
  }
  TRecordingHost Host;
  std::string SavedGuid = InterfaceGuid;
};

using TSteps = std::vector<std::string>;

TEST_F(ProgramEntryTest, StartsInItsOrder) {
  InterfaceGuid = "rpcap://\\Device\\NPF_{X}";
  DisplayOnStartup = true;
  EXPECT_EQ(Run({"/auto", "-readonly"}),
            (TSteps{"lock", "unit-init", "locale", "mutexes:TFXMUTEX", "sleep:10000", "load", "connmon",
                    "language:Deutsch", "npf:60", "app", "main", "graph", "apply", "toggle", "loop", "unit-final"}));
  EXPECT_TRUE(ReadOnlyMode);
  EXPECT_TRUE(AutoStarted);
  EXPECT_FALSE(FirstRun);
}

TEST_F(ProgramEntryTest, SwitchesThatEndAtOnce) {
  // The switches match without regard to case and after either sign. Installing ends before the
  // lock is taken, while the others run between the unit's initialization and finalization but
  // load no configuration.
  const struct {
    const char* Switch;
    TSteps Steps;
  } Cases[] = {
      {"-install", {}},
      {"/UNINSTALL", {}},
      {"-RegServer", {"lock", "unit-init", "run-empty", "unit-final"}},
      {"/unregserver", {"lock", "unit-init", "run-empty", "unit-final"}},
      {"-regtosql", {"lock", "unit-init", "regtosql", "unit-final"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Switch);
    Host.Steps.clear();
    EXPECT_EQ(Run({C.Switch}), C.Steps);
  }
  // Not a switch: the name alone, or a longer name.
  EXPECT_FALSE((SetCommandLineArgs({"install", "-installer", "-"}), FindCmdLineSwitch("install")));
}

TEST_F(ProgramEntryTest, ASecondCopyHandsOverBeforeTouchingAnything) {
  Host.LockFree = false;
  EXPECT_EQ(Run({"/hello"}), (TSteps{"lock", "handover"}));
}

TEST_F(ProgramEntryTest, LanguageAtStartUp) {
  // An empty stored name means a first run in English. The stored Portuguese name is replaced
  // before the first attempt, so one call is enough; "Klingon" is tried, refused and followed by
  // English.
  const struct {
    const char* Stored;
    TSteps LanguageSteps;
    bool FirstRun;
  } Cases[] = {
      {"", {"language:English"}, true},
      {"Portuguese (Brazilian)", {"language:Portuguese (Brazil)"}, false},
      {"Klingon", {"language:Klingon", "language:English"}, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Stored);
    Host.Steps.clear();
    Host.StoredLanguage = C.Stored;
    TSteps Got;
    for (const std::string& S : Run({}))
      if (S.rfind("language:", 0) == 0) Got.push_back(S);
    EXPECT_EQ(Got, C.LanguageSteps);
    EXPECT_EQ(FirstRun, C.FirstRun);
    // The stored name stays in UserLanguage even when another language is in use.
    EXPECT_EQ(UserLanguage, C.Stored);
  }
}

}  // namespace
