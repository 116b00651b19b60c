#pragma once
// The check for a newer version: the version file on the maker's web server names the current
// version, and a different one offers the download page. On demand it reports every outcome; the
// automatic check runs at most once a week and speaks only when a new version is found.
#include <cstdint>
#include <memory>
#include <string>

#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "common/IniFile.h"
#include "ui/Dialogs.h"

class ECannotReadLocal : public Exception {
public:
  using Exception::Exception;
};
class ECannotReadRemote : public Exception {
public:
  using Exception::Exception;
};

// The four numbers of the program file's fixed version information.
struct TProgramVersion {
  uint16_t Major = 0, Minor = 0, Release = 0, Build = 0;
};

// "major.minor.release", all three always: the About box, the tray hint, the version file's query.
std::string VersionTextOf(const TProgramVersion& V);
// The version compared with the server's: a release of 0 is left out ("6.2").
std::string LocalVersionText(const TProgramVersion& V);

// Whether more than 7 whole days lie between Now and the day of the last automatic check (either
// way, so a clock set back far does not stop the checks for good).
bool IsAutoCheckDue(TDateTime Now, int32_t LastCheck);

// What the server answered for the version file.
struct TVersionFile {
  uint32_t Status = 0;  // the HTTP status
  std::string Body;
};

// What the checker needs of the system and the windows: the program's version, the version file,
// a wait window, the update window and message boxes. The Windows side shows them over an owner form.
class IUpdateCheckHost {
public:
  virtual ~IUpdateCheckHost() = default;
  // Raises ECannotReadLocal when the version cannot be read.
  virtual TProgramVersion ReadProgramVersion() = 0;
  virtual void ShowWait(const std::string& Text) = 0;
  virtual void HideWait() = 0;
  // Reads the file at Address while the wait window shows; raises ECannotReadRemote with the
  // system's text, or EAbort when the user cancelled the wait.
  virtual TVersionFile ReadVersionFile(const std::string& Address) = 0;
  // Offers InfoPageURL for download (modal).
  virtual void ShowUpdateFound(const std::string& Local, const std::string& Remote, const std::string& InfoPageURL) = 0;
  virtual void ShowMessage(const std::string& Text, TMsgDlgType Type) = 0;
};

class TUpdateCheck {
public:
  // The two addresses are relative to the server (UpdateServerURL), which a setting gives, so they
  // may be made before the settings are read.
  TUpdateCheck(std::string VersionFileURL, std::string InfoPageURL);

  bool FAutoCheck = false;
  int32_t FLastCheck = 0;  // day number of the last successful automatic check
  bool FPromptUser = true;
  std::string FVersionFileURL;
  std::string FInfoPageURL;

  std::string FLangAutoCheckPermissionRequest = "Would you like to check for new versions of %s automatically?";
  std::string FLangCheckingIsInProgress = "Checking for Update";
  std::string FLangUpdateFoundTitle = "Update Found";
  std::string FLangUpdateFoundBody = "New version of %s is available!";
  std::string FLangUpdateFoundLocalVersion = "Your version";
  std::string FLangUpdateFoundRemoteVersion = "New version";
  std::string FLangUpdateFoundDownloadButton = "&Download Now";
  std::string FLangCurrentVersionInstalled =
      "No new version is available at this time. You are using the latest version.";
  std::string FLangErrorCannotReadRemoteVersion = "Unable to read remote version information";
  std::string FLangErrorCannotReadLocalVersion = "Unable to read local version information";
  std::string FLangErrorUnexpectedException = "Unexpected exception occured";
  std::string FLangErrorCommNoProxySpecified = "No proxy user name and password specified";
  std::string FLangErrorCommServerReturnedUnrecognized = "The server has returned an unrecognized answer";
  std::string FLangErrorCommServerReturnedNoData = "The server has returned no data";

  // [AutoUpdate] QueryForAutoCheck, AutoCheckEnabled, LastAutoCheckDate.
  void ReadOptions(TCustomIniFile& Store);
  void SaveOptions(TCustomIniFile& Store) const;

  // The full addresses on the configured server.
  std::string VersionFileAddress() const;
  std::string InfoPageAddress() const;

  // True when the check ran to the end (whatever it found). Silent keeps quiet about "no new
  // version" and about failures to read a version; an unexpected error is always shown.
  bool CheckNow(IUpdateCheckHost& Host, bool Silent);
  // CheckNow, silent, when automatic checks are on and one is due; a check that ran records today.
  void CheckAuto(IUpdateCheckHost& Host);

  // The version in a version file's answer; raises ECannotReadRemote.
  std::string RemoteVersionOf(const TVersionFile& File) const;
  // The version in a version file's body: whole decimal numbers separated by ".", blanks or line
  // breaks, joined again with "."; raises ECannotReadRemote.
  std::string ParseRemoteVersion(const std::string& Body) const;

private:
  bool FRunning = false;
};

// The texts of the checker in the current interface language.
void TranslateUpdateTexts(TUpdateCheck& Check);

// The process's checker (made by the main unit's start), or nullptr.
extern std::unique_ptr<TUpdateCheck> UpdateChecker;
// The checker with the program's addresses, made once.
void CreateUpdateChecker(const std::string& VersionText);
// The [AutoUpdate] section loads and saves through UpdateChecker (kept as stored while there is none).
void RegisterAutoUpdateSettings();
