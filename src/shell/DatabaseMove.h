#pragma once
// Moving the usage database to another folder, chosen in the hidden options: the open database is
// copied there and the copy checked before the INI file beside the program names the new folder, so
// that a failure at any step leaves the database in use where it was. The program then ends; the next
// start opens the copy.
#include <string>

class TDiskDB;
class TSQLiteDB;

class IDatabaseMoveHost {
public:
  virtual ~IDatabaseMoveHost() = default;
  virtual bool IsUserAdmin() = 0;
  // A warning with OK and Cancel; true for OK.
  virtual bool ConfirmWarning(const std::string& Text) = 0;
  virtual void ShowError(const std::string& Text) = 0;
  virtual void OpenFolder(const std::string& Folder) = 0;
  virtual void ShutdownAndExit() = 0;
};

// Whether Entered names another location than InForce: letter case is ignored as the user's locale
// folds it, and so are blanks around either.
bool DatabaseLocationChanged(const std::string& InForce, const std::string& Entered);

// A complete copy of Source in TargetFile (its folder made when missing), then the copy opened on its
// own and compared: integrity, the same tables and the same number of rows in each. Raises with the
// reason; a failed copy is removed again. Source's lock is held throughout.
void CopyDatabaseChecked(TSQLiteDB& Source, const std::string& TargetFile);

// The move to NewLocation (blank: beside the program), after the user agreed: the pending totals
// written, the copy made and checked (an existing database there is used only when the user says
// so), then every setting and [DB] Location written into IniFileName, the old folder shown and the
// program ended. Any failure is shown and changes nothing. True when the program is ending.
bool RelocateDatabase(IDatabaseMoveHost& Host, TDiskDB& DB, const std::string& NewLocation,
                      const std::string& IniFileName);
