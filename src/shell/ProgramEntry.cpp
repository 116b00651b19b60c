/*
 * Takes the program from its switches to the message loop and calls the host for the steps that
 * touch the system. FindCmdLineSwitch searches the arguments kept by SetCommandLineArgs, so those
 * must be set before the entry runs. A copy that does not get the instance lock ends before the
 * main unit is initialised.
 */
#include "shell/ProgramEntry.h"

#include "common/Language.h"
#include "engine/Settings.h"
#include "platform/TextCase.h"
#include "common/Utf.h"

bool ReadOnlyMode = false;
bool FirstRun = false;
bool AutoStarted = false;
std::string UserLanguage;
uint32_t TaskbarCreatedMessage = 0;
std::string VersionText;

namespace {
std::vector<std::string>& Args() {
  static std::vector<std::string> A;
  return A;
}
std::u16string Upper(std::string_view S) { return UpperCaseInvariant(Utf8ToUtf16(S)); }
}  // namespace

void SetCommandLineArgs(std::vector<std::string> A) { Args() = std::move(A); }

bool FindCmdLineSwitch(std::string_view Name) {
  const std::u16string Wanted = Upper(Name);
  // The whole rest after the "-" or "/" must match: "/AUTO" is the switch "auto", "-autostart" is
  // not, and a lone "-" is no switch.
  for (const std::string& A : Args())
    if (A.size() > 1 && (A[0] == '-' || A[0] == '/') && Upper(std::string_view(A).substr(1)) == Wanted) return true;
  return false;
}

std::string InstanceLockName(const std::string& MainWindowClassName) { return MainWindowClassName + ".Instance"; }

std::string StartupLanguageName(const std::string& Stored) {
  if (Stored.empty()) return "English";
  if (Stored == "Portuguese (Brazilian)") return "Portuguese (Brazil)";
  return Stored;
}

int RunProgramEntry(IProgramEntryHost& H) {
  if (FindCmdLineSwitch("install") || FindCmdLineSwitch("uninstall")) return 0;
  // The lock comes before anything that touches the usage database: two copies of one file would
  // both count the same traffic into it.
  if (!H.AcquireInstanceLock()) {
    H.HandOverToRunningCopy();
    return 0;
  }
  H.InitializeMainUnit();
  // Its destructor finalizes the main unit on each return below and when an exception unwinds
  // through here.
  struct TFinalize {
    IProgramEntryHost& H;
    ~TFinalize() { H.FinalizeMainUnit(); }
  } Finalize{H};

  if (FindCmdLineSwitch("regserver") || FindCmdLineSwitch("unregserver")) {
    H.RunApplicationWithoutForms();
    return 0;
  }
  if (FindCmdLineSwitch("regtosql")) {
    H.RegToSql();
    return 0;
  }
  if (!H.IsWindowsXPOrLater()) {
    H.ShowError(Translate("This application requires Windows XP or above"));
    return 0;
  }
  H.UseUserDefaultLocale();
  H.CreatePresenceMutexes("TFXMUTEX");
  ReadOnlyMode = FindCmdLineSwitch("readonly");
  AutoStarted = FindCmdLineSwitch("auto");
  // The instance lock is already held during these ten seconds, so a copy started meanwhile hands
  // over and ends.
  if (AutoStarted) H.Sleep(10000);

  UserLanguage = H.LoadConfig();
  H.StartConnectionMonitor();
  // Reads the name as stored; the "English" that replaces an empty one goes only to SetLanguage.
  FirstRun = UserLanguage.empty();
  // An unknown stored language falls back to English rather than ending the program.
  if (!H.SetLanguage(StartupLanguageName(UserLanguage))) H.SetLanguage("English");

  // Searching backwards from position 0 can match only at the start, so this tests for the prefix.
  if (InterfaceGuid.rfind("rpcap://", 0) == 0) H.WaitForNPFService(60);

  H.InitializeApplication();
  H.CreateMainForm();
  H.CreateGraphForm();
  H.ApplySettings();
  if (DisplayOnStartup) H.ToggleGraph();
  H.RunMessageLoop();
  return 0;
}
