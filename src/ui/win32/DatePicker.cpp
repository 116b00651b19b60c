/*
 * Wraps the system date control and converts between its SYSTEMTIME and the program's day numbers.
 * SetDay and Day exchange the date with the control by messages, and Notify turns its change
 * notification into OnChange. FSetting ties SetDay to Notify, so that a date set by code stays
 * silent.
 */
#include "ui/win32/DatePicker.h"

#include <commctrl.h>

#include "common/DateTime.h"

void TDatePicker::Create(HWND Parent, int X, int Y, int Width, int Height) {
  // The static's initialiser runs once, on the first Create, because the control's window class
  // must exist before CreateHandle uses it.
  static const bool Registered = [] {
    INITCOMMONCONTROLSEX C{sizeof C, ICC_DATE_CLASSES};
    return InitCommonControlsEx(&C) != FALSE;
  }();
  (void)Registered;
  CreateHandle(Parent, DATETIMEPICK_CLASSW, DTS_SHORTDATEFORMAT | WS_TABSTOP, 0, X, Y, Width, Height, "");
}

int TDatePicker::Day() const {
  SYSTEMTIME T{};
  SendMessageW(Handle(), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&T));
  int Day = 0;
  // Fields that form no date give day 0.
  return TryEncodeDate(T.wYear, T.wMonth, T.wDay, Day) ? Day : 0;
}

void TDatePicker::SetDay(int DayNumber) {
  const TDateParts D = DecodeDate(DayNumber);
  SYSTEMTIME T{};
  T.wYear = static_cast<WORD>(D.Year);
  T.wMonth = static_cast<WORD>(D.Month);
  T.wDay = static_cast<WORD>(D.Day);
  FSetting = true;
  SendMessageW(Handle(), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&T));
  FSetting = false;
}

bool TDatePicker::Notify(NMHDR& Header, LRESULT& Result) {
  if (Header.code != DTN_DATETIMECHANGE) return false;
  if (!FSetting && OnChange) OnChange();
  Result = 0;
  return true;
}
