#pragma once
// The program's entry: which switches end the process at once, the one running copy per program file,
// and the start-up order up to the message loop. The steps themselves are the host's, so the order
// lives here once and the Windows host only carries them out.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Process-wide values set by the entry.
extern bool ReadOnlyMode;              // switch "readonly"
extern bool FirstRun;                  // no language was stored: the settings are new
extern bool AutoStarted;               // switch "auto"
extern std::string UserLanguage;       // the language name read with the settings
extern uint32_t TaskbarCreatedMessage; // broadcast when the taskbar is re-created
extern std::string VersionText;        // "major.minor.release" of the program's version block

// The arguments after the program name; a switch is "-name" or "/name", the name in any case.
void SetCommandLineArgs(std::vector<std::string> Args);
bool FindCmdLineSwitch(std::string_view Name);

// The name of the mutex that is the instance lock of one program file.
std::string InstanceLockName(const std::string& MainWindowClassName);

// "Portuguese (Brazilian)" was renamed; an empty name is the first run and means English.
std::string StartupLanguageName(const std::string& Stored);

class IProgramEntryHost {
public:
  virtual ~IProgramEntryHost() = default;
  // False when another copy of this program file holds the lock.
  virtual bool AcquireInstanceLock() = 0;
  // Lets the running copy come to the front and posts it the message to show its tray menu.
  virtual void HandOverToRunningCopy() = 0;
  // The main unit's start: the taskbar message, the version text, the update checker, the database.
  virtual void InitializeMainUnit() = 0;
  virtual void FinalizeMainUnit() = 0;
  virtual void RunApplicationWithoutForms() = 0;
  // Settings from the second store into the database's table store.
  virtual void RegToSql() = 0;
  virtual bool IsWindowsXPOrLater() = 0;
  virtual void ShowError(const std::string& Text) = 0;
  virtual void UseUserDefaultLocale() = 0;
  virtual void CreatePresenceMutexes(const std::string& Name) = 0;
  virtual void Sleep(uint32_t Milliseconds) = 0;
  // Loads every setting; returns the stored language (empty when none).
  virtual std::string LoadConfig() = 0;
  virtual void StartConnectionMonitor() = 0;
  // False when the language is not known.
  virtual bool SetLanguage(const std::string& Name) = 0;
  virtual void WaitForNPFService(uint32_t Seconds) = 0;
  // Application object initialised with its title, main form on the taskbar and not shown.
  virtual void InitializeApplication() = 0;
  virtual void CreateMainForm() = 0;
  virtual void CreateGraphForm() = 0;
  virtual void ApplySettings() = 0;
  virtual void ToggleGraph() = 0;
  virtual void RunMessageLoop() = 0;
};

// Runs the entry in its order; returns the process's exit code.
int RunProgramEntry(IProgramEntryHost& Host);
