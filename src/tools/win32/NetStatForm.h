#pragma once
// The netstat window: the applications that own TCP and UDP endpoints, each with its connections
// as indented rows below it, refreshed once a second with the rates the capture measured.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/NetStatReader.h"
#include "tools/NetStatTables.h"
#include "tools/NetStatText.h"
#include "tools/NetStatTree.h"
#include "ui/win32/Controls.h"
#include "ui/win32/Forms.h"
#include "ui/win32/LinkLabel.h"
#include "ui/win32/ListView.h"
#include "ui/win32/Timer.h"

// The list view behind the tree: header clicks, double clicks and the expand keys.
class TNetStatListView : public TListView {
public:
  std::function<void(int Column)> OnColumnClick;
  std::function<void(int Index)> OnToggle;  // expand or collapse the row's application
  bool Notify(NMHDR& Header, LRESULT& Result) override;
  // Text, image and indent of a row at once.
  void SetRow(int Index, const std::string& Caption, int Image, int Indent);
  void SetSortGlyph(int Column, bool Ascending);  // -1: none
};

class TNetStatForm : public TForm {
public:
  // The system's tables unless a test gives others; names as the system gives them.
  explicit TNetStatForm(std::shared_ptr<const INetStatTables> Tables = SystemNetStatTables(),
                        INetStatNames& Names = SystemNetStatNames());
  ~TNetStatForm() override;

  TButton ToolButtonSave;
  TButton ToolButtonCopyAll;
  TGroupBox GroupBoxPreferences;
  TCheckBox cbResolveAddresses;
  TCheckBox cbOnlyEstablished;
  TNetStatListView vstApps;
  TLabel lblCaptureHint;
  TTimer Timer;

  TNetStatTree Tree;
  TNetStatTexts Texts;

  void TimerTimer() { RefreshIfVisible(); }
  void cbOnlyEstablishedClick() { RefreshIfVisible(); }
  void cbResolveAddressesClick();
  // Asks for the tables; the tree follows when they have been read.
  void RefreshIfVisible();
  // The refreshes asked for so far, and the latest one shown.
  uint64_t RefreshesAsked() const { return FReader.Asked(); }
  uint64_t RefreshesShown() const { return FReader.Answered(); }
  // A header click: the same column again reverses the order.
  void SortBy(int Column, bool Ascending);
  int SortColumn() const { return FSortColumn; }

  // The nodes as the rows show them, and the selected one (none: nullptr).
  const std::vector<TNetStatNode>& Rows() const { return FRows; }
  const TNetStatNode* SelectedNode() const;
  void SelectNode(const TNetStatNode& Node);
  void ToggleExpanded(int Row);

  void ActionCopyAllExecute();
  void ActionCopyRowExecute();
  void ActionSaveExecute();
  // Writes every node to FileName; FilterIndex as the save dialog's (1 HTML, 2 text, 3 CSV).
  void SaveToFile(const std::string& FileName, int FilterIndex);
  // Asks first, then ends the selected application's process.
  void ActionTerminateApplicationExecute();
  bool ActionTerminateApplicationUpdate() const { return CanTerminateApplication(SelectedNode()); }
  bool AvailableNonEmpty() const { return !Tree.Empty(); }
  bool AvailableRowSelected() const { return SelectedNode() != nullptr; }
  // The question before terminating; a test answers it.
  std::function<bool(const std::string& Question)> OnConfirm;

  void TranslateUI();

  // A node by what it stands for, so the selection survives a refresh that rebuilt the rows.
  struct TNodeKey {
    bool Valid = false;
    uint32_t PID = 0;
    bool IsApp = true;
    TNetStatDetailItem Detail;
  };

protected:
  void CreateParams(TCreateParams& Params) override;
  void FormCreate() override;
  void FormClose(TCloseAction& Action) override;
  void WndProc(TMessage& Message) override;

private:
  void FormActivate();
  void ShowSnapshot(const TNetStatSnapshot& Snapshot, bool OnlyEstablished);
  void Render();
  // Selects the row of the node the key stands for, or none.
  void Reselect(const TNodeKey& Key);
  void Layout();
  void LoadOptions();
  void SaveOptions();
  void ShowCaptureHint();
  void ShowPopupMenu(POINT At);
  void UpdateButtons();
  int ImageIndex(const TNetStatNode& Node);
  int GetIconIndex(const std::string& Path);

  const std::shared_ptr<const INetStatTables> FTables;
  std::vector<TNetStatNode> FRows;
  std::vector<std::vector<std::string>> FCells;  // what each row shows now
  std::map<std::string, int> FIcons;              // icon index by module path
  int FTempFolderIcon = -2;                       // not asked yet
  int FSortColumn = -1;
  bool FSortAscending = true;
  TDerivedFont FBoldFont{true, false};
  bool FHintShown = false;
  // Last, so that it goes first: no snapshot reaches the window once its members are going.
  TNetStatReader FReader;
};

// Ends the process PID (exit code 0) when it still runs the program ImagePath; raises the system's
// error when it cannot be opened for terminating or does not end, and refuses this program's own
// process and one whose program is not (or no longer) ImagePath.
void TerminateApplication(uint32_t PID, const std::string& ImagePath);

// The tray menu's Netstat: the open window to the front, or a new one.
TNetStatForm* ShowNetStatForm();
