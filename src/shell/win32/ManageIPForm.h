#pragma once
// "IP Address Range Manager": edits a copy of the LAN exclusion ranges (add IPv4 or IPv6 ranges in a
// small editor, edit, delete, select all, import from and export to a text file); the caller copies
// the result back on OK. TManageIPEditForm is the editor of one range.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/IgnoreRanges.h"
#include "ui/Dialogs.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Frames.h"
#include "ui/win32/IPEdit.h"
#include "ui/win32/ListView.h"

// Message boxes of the two dialogs; the tests put their own here.
using TRangeMessage = std::function<void(HWND Owner, const std::string& Text, TMsgDlgType Type)>;
void SetRangeMessageHandler(TRangeMessage Handler);

class TManageIPEditForm : public TDialogForm {
public:
  explicit TManageIPEditForm(HWND Owner) : TDialogForm(Owner) {}
  TGroupBox RangeGroupBox;
  TLabel LabelFrom, LabelTo;
  std::unique_ptr<TIPEdit> FromEdit, ToEdit;
  TModalControlFrame ModalCtrl;

  // Each puts an edit of the address's family in place and shows the address.
  void SetFromAddr(const TIPAddr& Value);
  void SetToAddr(const TIPAddr& Value);
  TIPAddr GetFromAddr() const { return FromEdit->EditAddr(); }
  TIPAddr GetToAddr() const { return ToEdit->EditAddr(); }
  // OK: refused (the dialog stays) for an empty end or a reversed range.
  void ModalCtrlOKButtonClick();

protected:
  void FormCreate() override;

private:
  void PlaceEdit(std::unique_ptr<TIPEdit>& Edit, int X, const TIPAddr& Value);
};

// A list view that reports selection changes and double-clicks.
class TRangeListView : public TListView {
public:
  std::function<void()> OnSelectionChange;
  std::function<void()> OnDblClick;
  bool Notify(NMHDR& Header, LRESULT& Result) override;
  std::vector<int> SelectedIndexes() const;
  void SelectAll();
};

class TManageIPForm : public TDialogForm {
public:
  explicit TManageIPForm(HWND Owner) : TDialogForm(Owner) {}
  ~TManageIPForm() override { SaveColumns(); }
  TLabel LabelInfo;
  TRangeListView ListView;
  TButton ButtonAdd, ButtonDel, ButtonClear, ButtonExport;
  TModalControlVerticalFrame ModalControlFrame;
  TIPAddrPairListEx Ranges;

  void SetRanges(const TIPAddrPairListEx& List) { Ranges.Assign(List); UpdateList(); }
  void GetRanges(TIPAddrPairListEx& List) const { List.Assign(Ranges); }

  // The pop-up of "Add..." at the mouse, then the chosen family's editor.
  void ButtonAddClick();
  void ActionAddIPv4Execute();
  void ActionAddIPv6Execute();
  // The one selected range in the editor.
  void ActionEditExecute();
  void ActionDelExecute();
  void ActionSelectAllExecute();
  // The file dialogs, then ImportFile or ExportFile.
  void ActionImportExecute();
  void ActionExportExecute();
  void ImportFile(const std::string& FileName);
  void ExportFile(const std::string& FileName);
  // Enables what the selection and the list allow.
  void UpdateActions();
  bool CanEdit() const;
  bool CanDelete() const;
  bool CanExport() const { return !Ranges.empty(); }

protected:
  void FormCreate() override;
  void FormDestroy() override { SaveColumns(); }

private:
  // The column widths into the settings, while the list still has its window.
  void SaveColumns();
  void UpdateList();
  // The editor for From..To; true and both ends read back on OK.
  bool EditRange(TIPAddr& From, TIPAddr& To);
  void AddRange(const TIPAddr& Empty);
  void ShowListMenu();
};

// The settings window's "Setup...": the manager over IgnoreRanges, owned by Owner; true when the user
// confirmed a new list (the settings then count as changed).
bool ShowIPRangeManager(HWND Owner);
