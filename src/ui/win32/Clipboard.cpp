/*
 * Puts UTF-8 text on the Windows clipboard as UTF-16 and reads it back. Both directions hold the
 * clipboard open through a scoped object, so it is closed on return and on an exception alike.
 */
#include "ui/win32/Clipboard.h"

#include <windows.h>

#include <cstring>

#include "common/win32/Wide.h"
#include "platform/win32/OSError.h"

namespace {
struct TOpenClipboard {
  TOpenClipboard() {
    // Another program may hold it for a moment.
    for (int Try = 0; !OpenClipboard(nullptr); ++Try) {
      // Ten waits of 10 ms come first, so the eleventh failed attempt raises.
      if (Try == 10) RaiseLastOSError();
      Sleep(10);
    }
  }
  ~TOpenClipboard() { CloseClipboard(); }
};
}  // namespace

void SetClipboardText(const std::string& Text) {
  const std::wstring W = ToWide(Text);
  // CF_UNICODETEXT ends with a zero character: "abc" takes 4 * 2 = 8 bytes.
  const size_t Bytes = (W.size() + 1) * sizeof(wchar_t);
  HGLOBAL Memory = GlobalAlloc(GMEM_MOVEABLE, Bytes);
  if (!Memory) RaiseLastOSError();
  std::memcpy(GlobalLock(Memory), W.c_str(), Bytes);
  GlobalUnlock(Memory);
  TOpenClipboard Open;
  EmptyClipboard();
  // The clipboard owns the memory once it took it.
  if (!SetClipboardData(CF_UNICODETEXT, Memory)) {
    GlobalFree(Memory);
    RaiseLastOSError();
  }
}

std::string ClipboardText() {
  TOpenClipboard Open;
  HANDLE Data = GetClipboardData(CF_UNICODETEXT);
  if (!Data) return {};
  const auto* W = static_cast<const wchar_t*>(GlobalLock(Data));
  std::string Text = W ? FromWide(W) : std::string();
  GlobalUnlock(Data);
  return Text;
}
