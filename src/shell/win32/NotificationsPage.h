#pragma once
// The Notifications page of the settings window: the condition, the hours it watches and the actions
// of a traffic notification, with the two Test buttons. The settings window gives the page a blank
// child window to live in; the page keeps its controls on a panel of its own there.
#include <windows.h>

#include <functional>
#include <string>

#include "ui/win32/Controls.h"
#include "ui/win32/Frames.h"
#include "ui/win32/LinkLabel.h"

class TNotificationsPage {
public:
  TNotificationsPage(HWND Parent, std::function<void()> OnChange);
  TNotificationsPage(const TNotificationsPage&) = delete;
  TNotificationsPage& operator=(const TNotificationsPage&) = delete;

  // Settings variables to controls, and back.
  void LoadFromSettings();
  void SaveToSettings();
  // The amount and the period must be whole numbers within their ranges.
  bool Validate(std::string& Error);
  void TranslateUI();

  // Every control of the two groups but the file choosers and the shutdown list follows the
  // "Enable notifications" box.
  void EnableNotificationControls();
  // The shutdown list follows its box, the e-mail link its box.
  void UpdateDependentControls();
  // "Send an e-mail to <recipient>", or "<not configured>" without a server and a recipient.
  void UpdateSendEmailCaption();

  // The Test buttons and the link. By default: the main window's notification sound and message, the
  // shell's launch, and the e-mail settings dialog.
  std::function<void(const std::string& SoundFile, const std::string& Text)> OnTestSound;
  std::function<void(const std::string& Program, const std::string& Params)> OnTestExec;
  std::function<void()> OnConfigureEmail;

  TPanel Page;
  TCheckBox cbEnableNotifications;
  TGroupBox GroupCondition, GroupActions;
  TComboBox cmbNotifyCondition, NotifyVolumeComboBox, NotifyTimeUnitComboBox, ComboBoxTraffic, ShutdownComboBox;
  TLabel lblThan, lblWithin, lblTraffic;
  TFrameSpinEditor SpinEditorDataMb, SpinEditorNotifyMin;
  TCheckBox cbMsgAndSound, cbExecProg, cbDropDialup, cbShutdown, cbShowGraphNotify, cbSendEmail;
  TFrameFileChooser AlertChooser, ExecChooser;
  TButton btnTestSoundNotify, btnTestExec;
  TLinkLabel llConfigEmail;

private:
  void Changed();
  void btnTestSoundNotifyClick();
  void btnTestExecClick();
  TCheckBox* ActionBox(int Bit);

  std::function<void()> FOnChange;
  bool FLoading = false;
};
