#pragma once
// The statistics window's data commands: export of the page's list, backup, restore (a backup, or
// an import of another meter's export file) and reset. Each takes the dialogs it shows and the
// main window's parts it needs, so that the window only wires them.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/UnitFormat.h"

#include "stats/UsageCommandHooks.h"
#include "ui/win32/FileDialogs.h"
#include "ui/win32/ListView.h"

// The dialogs of the commands; WindowCommandUI gives the real ones, tests their own.
struct TUsageCommandUI {
  std::function<bool(TFileDialogOptions& Options, std::string& FileName)> PromptForFile;
  // Returns when access is granted, else raises EAbort (the settings password).
  std::function<void()> CheckPassword;
  // True when the export is to write plain byte counts.
  std::function<bool()> AskVolumeUnit;
  // The reset dialog for Name; false unless confirmed.
  std::function<bool(const std::string& Name, uint64_t& Received, uint64_t& Sent)> AskReset;
  // An error box; WithCaption: captioned "Trafnix".
  std::function<void(const std::string& Text, bool WithCaption)> ShowError;
  // True when the existing FileName may be replaced.
  std::function<bool(const std::string& FileName)> AskReplace;
  // Runs Job, which takes seconds, on a worker while the GUI thread goes on with its messages (the
  // owner disabled, as under a modal dialog); Job's failure is raised again. None: Job runs here.
  std::function<void(const std::function<void()>& Job)> RunApart;
};
TUsageCommandUI WindowCommandUI(HWND Owner);

// The export's unit question: a small modal dialog, true when "Byte" is chosen however it closes.
bool AskVolumeUnit(HWND Owner);

// Writes List to the file the user picks. Refill(true) before a byte-unit export refills the list
// with plain numbers, Refill(false) afterwards (also on failure) gives it its texts back. A
// failure shows in an error box. A name typed without an extension gets the file type's, and an
// existing file of that name is replaced only when the user agrees (the dialog asked about the name
// as typed).
// Rows: for a list too long to read from its window, what gives its rows, asked once the file is chosen
// (the list may have been refilled meanwhile); the rows are made on any thread (with plain numbers when
// RawNumbers), so that they are made and written apart from the GUI thread, and the list on screen keeps
// its texts.
using TExportRows = std::function<TListViewModel(bool RawNumbers)>;
// Such rows from a copy of a list's items: Texts(Item, Format) makes a row as the list does, in the unit
// formats of the moment, which are read here, on the GUI thread.
template <class T, class TTexts>
TExportRows ExportRowsOf(const std::vector<T>& Items, std::vector<std::string> Columns, TTexts Texts) {
  auto Copy = std::make_shared<const std::vector<T>>(Items);
  return [Copy, Columns = std::move(Columns), Plain = CurrentUnitFormat(false), Raw = CurrentUnitFormat(true),
          Texts](bool RawNumbers) {
    TListViewModel M;
    M.Columns = Columns;
    M.Items.reserve(Copy->size());
    for (const T& Item : *Copy) M.Items.push_back(Texts(Item, RawNumbers ? Raw : Plain));
    return M;
  };
}
void ExportPage(TUsageCommandUI& UI, const TListView& List, const std::string& PageCaption,
                const std::function<void(bool RawNumbers)>& Refill,
                const std::function<TExportRows()>& Rows = nullptr);
// Writes the pending totals, then copies the database to the file the user picks. Errors pass on.
void BackupUsageCommand(TUsageCommandUI& UI, const TUsageCommandHooks& Hooks);
// After the settings password, restores a backup or imports a file of another meter. True when the
// data may have changed: the window then rebuilds its users menu and refreshes every page. Errors
// show in an error box captioned "Trafnix"; a bad file changes nothing.
bool RestoreUsageCommand(TUsageCommandUI& UI, const TUsageCommandHooks& Hooks);
// After the settings password and the reset dialog, resets the filter's user or every user. True
// when reset: the window then refreshes every page and rebuilds its users menu. Errors pass on.
bool ResetUsageCommand(TUsageCommandUI& UI, const TUsageCommandHooks& Hooks, bool UserFilterOn,
                       const std::string& UserFilterName, const std::string& AllUsersText);
