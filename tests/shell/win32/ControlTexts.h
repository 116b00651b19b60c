/*
 * Asks the controls themselves through window messages, past the program's own control classes, so
 * a test sees what was really set. The readers return wide strings, and Utf8Of converts a whole
 * list for comparing with UTF-8 literals. Tabs and columns are read through pointers into the
 * caller's memory, so those windows must belong to the calling process.
 */
#pragma once
// What a window's controls show, read the way a person sees it: a control's class and caption, the
// items of a list, the tabs of a page control and the headings of a list view's columns.
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "common/win32/Wide.h"

inline std::string ClassOf(HWND W) {
  wchar_t Name[64] = {};
  GetClassNameW(W, Name, 64);
  return FromWide(Name);
}

inline std::wstring WideText(HWND W) {
  // One place more than the length for the closing zero; the resize below then cuts to what was
  // really copied.
  std::wstring Text(static_cast<size_t>(GetWindowTextLengthW(W)) + 1, L'\0');
  Text.resize(static_cast<size_t>(GetWindowTextW(W, Text.data(), static_cast<int>(Text.size()))));
  return Text;
}

inline std::vector<std::wstring> ComboItems(HWND W) {
  std::vector<std::wstring> Items;
  // For a window that is not a combo box the count may be zero or negative, and the list stays
  // empty.
  const int Count = static_cast<int>(SendMessageW(W, CB_GETCOUNT, 0, 0));
  for (int I = 0; I < Count; ++I) {
    std::wstring Item(static_cast<size_t>(SendMessageW(W, CB_GETLBTEXTLEN, I, 0)) + 1, L'\0');
    Item.resize(static_cast<size_t>(SendMessageW(W, CB_GETLBTEXT, I, reinterpret_cast<LPARAM>(Item.data()))));
    Items.push_back(Item);
  }
  return Items;
}

inline std::vector<std::wstring> TabTexts(HWND W) {
  std::vector<std::wstring> Texts;
  const int Count = static_cast<int>(SendMessageW(W, TCM_GETITEMCOUNT, 0, 0));
  for (int I = 0; I < Count; ++I) {
    wchar_t Text[128] = {};
    TCITEMW Item{};
    Item.mask = TCIF_TEXT;
    Item.pszText = Text;
    // Counts the closing zero, so a caption is read up to 127 characters.
    Item.cchTextMax = 128;
    SendMessageW(W, TCM_GETITEMW, I, reinterpret_cast<LPARAM>(&Item));
    Texts.push_back(Text);
  }
  return Texts;
}

inline std::vector<std::wstring> ColumnTexts(HWND W) {
  std::vector<std::wstring> Texts;
  for (int I = 0;; ++I) {
    wchar_t Text[128] = {};
    LVCOLUMNW Column{};
    Column.mask = LVCF_TEXT;
    Column.pszText = Text;
    Column.cchTextMax = 128;
    // Columns are asked for by rising index until one is refused, which ends the otherwise endless
    // loop.
    if (!SendMessageW(W, LVM_GETCOLUMNW, I, reinterpret_cast<LPARAM>(&Column))) break;
    Texts.push_back(Text);
  }
  return Texts;
}

inline std::vector<std::string> Utf8Of(const std::vector<std::wstring>& Texts) {
  std::vector<std::string> Out;
  for (const std::wstring& T : Texts) Out.push_back(FromWide(T));
  return Out;
}
