#pragma once
// The first-run setup wizard's decisions: the language the user's locale suggests, the step line,
// and what the main window does for the wizard (language, connection list, the accepted choices).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TAdapterList;

// The English name of the translation for a Windows language identifier (primary language in the
// low 10 bits, sub-language above); "English" for the languages without one.
std::string GetLocaleLanguageName(uint16_t LanguageId);

// The language names sorted for the language list (the locale's order, letter case ignored), and the
// position of Preferred in it. A preferred language the list lacks selects "English", so the first
// page always starts with a choice; -1 only when neither is listed.
std::vector<std::string> SortedLanguageNames(std::vector<std::string> Names);
int PreferredLanguageIndex(const std::vector<std::string>& Sorted, const std::string& Preferred);

// "Step 2 of 3", translated.
std::string WizardStepText(int PageIndex, int PageCount);

// What the wizard asks of the main window.
class ISetupWizardHost {
public:
  virtual ~ISetupWizardHost() = default;
  // The named language becomes current and the interface follows it; raises for an unknown name.
  virtual void SelectLanguage(const std::string& Name) = 0;
  // The connection list rebuilt: the names in list order; Selected is the stored connection's
  // position, -1 when it is not listed.
  virtual std::vector<std::string> RefreshConnections(int& Selected) = 0;
  // Finish: the connection at Index (-1: none chosen) is stored, the automatic update check set and
  // every setting saved.
  virtual void Accept(int ConnectionIndex, bool AutoCheck) = 0;
};

// The main window's side, over its connection list (none: an empty list).
class TMainWizardHost : public ISetupWizardHost {
public:
  struct THooks {
    // After the language changed: the language menu's check and the translation of every window.
    std::function<void()> LanguageChanged;
    // A new connection was stored: the sampling starts counting samples again.
    std::function<void()> ConnectionChanged;
    std::function<void()> SaveSettings;
    // Rebuilds the list and lets the windows that show it follow; the list's own rebuild when unset.
    std::function<void()> RebuildList;
  };
  TMainWizardHost(TAdapterList* List, THooks Hooks) : FList(List), FHooks(std::move(Hooks)) {}

  void SelectLanguage(const std::string& Name) override;
  std::vector<std::string> RefreshConnections(int& Selected) override;
  void Accept(int ConnectionIndex, bool AutoCheck) override;

private:
  TAdapterList* FList;
  THooks FHooks;
};
