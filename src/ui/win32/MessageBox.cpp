/*
 * Shows a system message box with icon and title chosen by the message type, and returns the
 * button pressed.
 */
#include "ui/win32/MessageBox.h"

#include "common/win32/Wide.h"

int ShowMessageBox(HWND Owner, const std::string& Text, TMsgDlgType Type, UINT Buttons) {
  UINT Icon = MB_ICONINFORMATION;
  switch (Type) {
    case mtInformation: Icon = MB_ICONINFORMATION; break;
    case mtConfirmation: Icon = MB_ICONQUESTION; break;
    case mtWarning: Icon = MB_ICONWARNING; break;
    case mtError: Icon = MB_ICONERROR; break;
  }
  const char* Caption = MessageCaption(Type);
  const std::wstring WideCaption = Caption ? ToWide(Caption) : std::wstring();
  // A null caption is passed on as null, for which MessageBoxW shows its own default title.
  return MessageBoxW(Owner, ToWide(Text).c_str(), Caption ? WideCaption.c_str() : nullptr, Buttons | Icon);
}
