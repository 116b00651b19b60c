#include "stats/win32/UsageCommands.h"

#include <filesystem>

#include "common/Format.h"
#include "common/IniFileStore.h"
#include "common/Language.h"
#include "common/win32/Wide.h"
#include "engine/DiskDB.h"
#include "engine/Settings.h"
#include "engine/SharedRoutines.h"
#include "stats/UsageBackup.h"
#include "stats/UsageExport.h"
#include "stats/UsageImport.h"
#include "stats/UsageReset.h"
#include "stats/UsageRestore.h"
#include "stats/win32/ResetInitForm.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/MessageBox.h"
#include "ui/win32/ModalJob.h"
#include "ui/win32/PasswordInput.h"

namespace {

class TVolumeUnitForm : public TDialogForm {
public:
  using TDialogForm::TDialogForm;
  TGroupBox Group;
  TRadioButton Automatic, Byte;
  TButton OK;

protected:
  void FormCreate() override {
    const HWND H = Handle();
    SetCaption(Translate("Export"));
    SetClientSize(180, 112);
    Group.Create(H, Translate("Volume unit"), 0, 0, 180, 70);
    // Both radio buttons are children of the form, not of the group box, so their positions count
    // from the form's corner.
    Automatic.Create(H, Translate("Automatic"), 12, 20, 150);
    Byte.Create(H, Translate("Byte"), 12, 42, 150);
    // Preselected, so closing the dialog without a choice keeps the formatted volumes.
    Automatic.SetChecked(true);
    OK.Create(H, Translate("OK"), 52, 80, 75);
    OK.ModalResult = mrOk;
    OK.SetDefault();
    CenterOn(FOwner);
  }
};

// FileName is taken as UTF-8; going through char8_t keeps the path class from reading it in the
// system code page. "C:\Reports\May.csv" gives "C:\Reports", a bare file name gives an empty
// string.
std::string Folder(const std::string& FileName) {
  const auto P = std::filesystem::path(std::u8string(FileName.begin(), FileName.end())).parent_path().u8string();
  return std::string(P.begin(), P.end());
}

}  // namespace

bool AskVolumeUnit(HWND Owner) {
  TVolumeUnitForm Form(Owner);
  Form.Create();
  Form.ShowModal();
  return Form.Byte.Checked();
}

TUsageCommandUI WindowCommandUI(HWND Owner) {
  TUsageCommandUI UI;
  UI.PromptForFile = [Owner](TFileDialogOptions& O, std::string& Name) { return PromptForFile(Owner, O, Name); };
  UI.CheckPassword = [Owner] { CheckPassword(Owner, UserPass); };
  UI.AskVolumeUnit = [Owner] { return AskVolumeUnit(Owner); };
  UI.AskReset = [Owner](const std::string& Name, uint64_t& Received, uint64_t& Sent) {
    TfmResetInit Form(Owner, Name);
    Form.Create();
    if (Form.ShowModal() != mrOk) return false;
    Received = Form.Received();
    Sent = Form.Sent();
    return true;
  };
  UI.ShowError = [Owner](const std::string& Text, bool WithCaption) {
    if (WithCaption)
      MessageBoxW(Owner, ToWide(Text).c_str(), L"Trafnix", MB_OK | MB_ICONERROR);
    else
      ShowMessageBox(Owner, Text, mtError);
  };
  UI.AskReplace = [Owner](const std::string& FileName) {
    return ShowMessageBox(Owner, TranslateFormat("%s already exists. Do you want to replace it?", FileName),
                          mtConfirmation, MB_YESNO) == IDYES;
  };
  UI.RunApart = [Owner](const std::function<void()>& Job) {
    const TWindowDisabled Disabled(Owner);
    RunModalJob(Job, nullptr, nullptr);
  };
  return UI;
}

void ExportPage(TUsageCommandUI& UI, const TListView& List, const std::string& PageCaption,
                const std::function<void(bool RawNumbers)>& Refill, const std::function<TExportRows()>& Rows) {
  TFileDialogOptions O;
  O.Save = true;
  O.Filter = ExportFilter();
  O.Title = Format("%s %s", Translate("Export"), PageCaption);
  O.InitialDir = ReportSaveFolder;
  O.FilterIndex = ReportSaveFormat >= efHTML && ReportSaveFormat <= efCSV ? ReportSaveFormat : efHTML;
  std::string Name;
  if (!UI.PromptForFile(O, Name)) return;
  const std::string FileName = ExportFileName(Name, O.FilterIndex);
  if (FileName != Name && FileExists(FileName) && !(UI.AskReplace && UI.AskReplace(FileName))) return;
  ReportSaveFolder = Folder(Name);
  ReportSaveFormat = O.FilterIndex;
  const bool Raw = UI.AskVolumeUnit();
  try {
    if (TExportRows Make = Rows ? Rows() : nullptr) {
      const int Type = O.FilterIndex;
      const auto Write = [Make = std::move(Make), Raw, FileName, Type, PageCaption] {
        ExportList(Make(Raw), FileName, Type, PageCaption);
      };
      UI.RunApart ? UI.RunApart(Write) : Write();
      return;
    }
    if (Raw && Refill) Refill(true);
    ExportList(List.Model(), FileName, O.FilterIndex, PageCaption);
  } catch (const Exception& E) {
    if (Raw && Refill) Refill(false);
    UI.ShowError(E.Message(), false);
    return;
  }
  if (Raw && Refill) Refill(false);
}

void BackupUsageCommand(TUsageCommandUI& UI, const TUsageCommandHooks& Hooks) {
  if (Hooks.FlushUsage) Hooks.FlushUsage();
  TFileDialogOptions O;
  O.Save = true;
  O.Filter = BackupFilter();
  O.DefaultExt = ".DB";
  std::string Name;
  if (!UI.PromptForFile(O, Name)) return;
  const std::string File = DiskDB->FileName();
  if (!UI.RunApart || !TUsageReader::Reaches(File)) return BackupUsage(*DiskDB, Name);
  // Copying and compacting years of rows takes seconds: read through a connection of its own on a
  // worker, from the rows just written.
  UI.RunApart([File, Name] { BackupUsageFile(File, Name); });
}

namespace {

// An import of years of hours takes seconds: with a database on disk it writes through a connection of
// its own on a worker, so the GUI thread neither waits for it nor for the shared connection's lock;
// the tick stays detached for the whole import.
void ImportCommand(TUsageCommandUI& UI, const std::string& Name, TImportKind Kind, const TUsageCommandHooks& Hooks) {
  const std::string User = GetCurrentUserName();
  const std::string File = DiskDB->FileName();
  if (!UI.RunApart || !TUsageReader::Reaches(File)) return ImportFile(*DiskDB, Name, Kind, User, Hooks);
  const TSamplingPause Pause(Hooks);
  UI.RunApart([File, Name, Kind, User] {
    TDiskDB DB(File);
    DB.Open();
    ImportFile(DB, Name, Kind, User, {});
  });
}

// The copy of a backup takes seconds too: the same way apart, the tick detached so that no flush lands
// in the data being replaced; the shared connection's totals go and the settings come once it stands.
std::optional<std::string> RestoreCommand(TUsageCommandUI& UI, const std::string& Name, const TUsageCommandHooks& Hooks) {
  if (!UI.RunApart || !RestoresApart(*DiskDB, Name)) return RestoreUsage(*DiskDB, Name);
  const std::string File = DiskDB->FileName();
  {
    const TSamplingPause Pause(Hooks);
    UI.RunApart([File, Name] { RestoreUsageFile(File, Name); });
  }
  return TakeRestoredUsage(*DiskDB);
}

}  // namespace

bool RestoreUsageCommand(TUsageCommandUI& UI, const TUsageCommandHooks& Hooks) {
  try {
    UI.CheckPassword();
  } catch (const EAbort&) {
    return false;
  }
  TFileDialogOptions O;
  O.Filter = RestoreFilter();
  std::string Name;
  if (!UI.PromptForFile(O, Name)) return false;
  try {
    switch (O.FilterIndex) {
      case rfBackup: {
        const std::optional<std::string> Language = RestoreCommand(UI, Name, Hooks);
        if (!Language) break;  // the backup held no settings: those in use stay
        if (!Language->empty()) ::Language().SetLanguage(*Language);
        if (Hooks.SettingsRestored) Hooks.SettingsRestored();
        break;
      }
      case rfDUMeter: ImportCommand(UI, Name, ikDUMeter, Hooks); break;
      case rfNetMeter: ImportCommand(UI, Name, ikNetMeter, Hooks); break;
      default: TFX_ASSERT(false);
    }
  } catch (const Exception& E) {
    UI.ShowError(E.Message(), true);
    // A restored backup whose settings failed to load has still replaced the data.
    return O.FilterIndex == rfBackup;
  }
  return true;
}

bool ResetUsageCommand(TUsageCommandUI& UI, const TUsageCommandHooks& Hooks, bool UserFilterOn,
                       const std::string& UserFilterName, const std::string& AllUsersText) {
  try {
    UI.CheckPassword();
  } catch (const EAbort&) {
    return false;
  }
  const std::string Name = UserFilterOn ? UserFilterName : AllUsersText;
  TResetRequest R;
  if (!UI.AskReset(Name, R.Received, R.Sent)) return false;
  R.UserFilterOn = UserFilterOn;
  R.UserName = UserFilterName;
  R.WindowsUser = GetCurrentUserName();
  R.Today = DayNumberOf(GetAdjustedNow());
  const std::string File = DiskDB->FileName();
  if (!UI.RunApart || !TUsageReader::Reaches(File)) {
    ResetUsage(*DiskDB, R, Hooks);
    return true;
  }
  // Deleting years of rows takes seconds: done through a connection of its own on a worker, the tick
  // detached; the shared connection's pending and session totals go once the rows are gone.
  const TSamplingPause Pause(Hooks);
  UI.RunApart([File, R] {
    TDiskDB DB(File);
    DB.Open();
    ResetUsage(DB, R, {});
  });
  TSQLiteLock Lock(*DiskDB);
  DiskDB->ClearPending();
  DiskDB->ResetSession();
  return true;
}
