#include "ui/win32/Clipboard.h"

#include <cstring>

#include "common/win32/Wide.h"

bool SetClipboardText(HWND Owner, const std::string& Text) {
  const std::wstring W = ToWide(Text);
  const size_t Bytes = (W.size() + 1) * sizeof(wchar_t);
  HGLOBAL Memory = GlobalAlloc(GMEM_MOVEABLE, Bytes);
  if (!Memory) return false;
  void* Data = GlobalLock(Memory);
  if (!Data) {
    GlobalFree(Memory);
    return false;
  }
  std::memcpy(Data, W.c_str(), Bytes);
  GlobalUnlock(Memory);
  if (!OpenClipboard(Owner)) {
    GlobalFree(Memory);
    return false;
  }
  EmptyClipboard();
  // On success the clipboard owns the memory.
  const bool Done = SetClipboardData(CF_UNICODETEXT, Memory) != nullptr;
  CloseClipboard();
  if (!Done) GlobalFree(Memory);
  return Done;
}

std::string GetClipboardText(HWND Owner) {
  if (!OpenClipboard(Owner)) return {};
  std::string Text;
  if (HANDLE Memory = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* Data = static_cast<const wchar_t*>(GlobalLock(Memory))) {
      Text = FromWide(Data);
      GlobalUnlock(Memory);
    }
  }
  CloseClipboard();
  return Text;
}
