#pragma once
// The notification-area icon: added, changed and deleted through Shell_NotifyIconW, with its own
// hidden window for the shell's callbacks. It re-adds itself when the taskbar is re-created.
#include <windows.h>
#include <shellapi.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/TrayClick.h"

class TTrayIcon {
public:
  // The shell's notices reach the icon's window as this message, the mouse message in lParam.
  static constexpr UINT CallbackMessage = WM_APP + 10;
  TTrayIcon();
  ~TTrayIcon();
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;

  bool Visible() const { return FVisible; }
  // Adding raises an EOSError when the shell refuses the icon (the caller retries later).
  void SetVisible(bool Value);

  // Cut to the record's field.
  void SetHint(const std::string& Hint);
  const std::string& Hint() const { return FHint; }

  // The icons the index chooses from (owned); SetIcon shows one outside the list (owned as well).
  void SetIcons(std::vector<HICON> Icons);
  void SetIconIndex(int Index);
  int IconIndex() const { return FIconIndex; }
  void SetIcon(HICON Icon);
  // The picture shown now (still owned here).
  HICON CurrentIcon() const;

  // The icon's identity from Windows 7 on; nothing below it. The shell ties a GUID to one program
  // file, so an add it refuses with the GUID is tried again without it, by the window alone.
  void SetGuid(const std::array<uint8_t, 16>& Guid);
  bool HasGuid() const { return FHasGuid; }

  // The shell's call; tests put a stand-in here.
  using TShellNotify = BOOL (*)(DWORD Message, NOTIFYICONDATAW* Data);
  static TShellNotify ShellNotify;

  std::string BalloonTitle, BalloonHint;
  DWORD BalloonFlags = NIIF_INFO;  // the balloon's icon
  void ShowBalloonHint();

  std::function<void()> OnClick, OnDblClick;
  // Right button: the popup menu's place.
  std::function<void()> OnPopup;

  HWND Handle() const { return FWnd; }
  // The size of the notification record for this Windows version.
  static DWORD RecordSize();

private:
  static LRESULT CALLBACK WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  void HandleCallback(LPARAM Event);
  NOTIFYICONDATAW Record(UINT Flags) const;
  bool Notify(DWORD Action, UINT Flags);
  bool Add();
  void Refresh();

  HWND FWnd = nullptr;
  bool FVisible = false;
  std::string FHint;
  std::vector<HICON> FIcons;
  HICON FOwnIcon = nullptr;
  int FIconIndex = 0;
  bool FHasGuid = false;
  GUID FGuid{};
  TTrayClickFilter FClicks;
};
