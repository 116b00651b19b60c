/*
 * Writes a new file front to back, replacing an existing one of that name. The constructor opens
 * the handle or throws, so Write and the destructor have a valid one.
 */
#include <windows.h>

#include <algorithm>

#include "common/Exceptions.h"
#include "common/Stream.h"
#include "common/win32/Wide.h"
#include "platform/win32/OSError.h"

TFileStream::TFileStream(const std::string& FileName) : FFileName(FileName) {
  // Others may read the report while it is written, as they could the file of an editor.
  HANDLE H = CreateFileW(ToWide(FileName).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (H == INVALID_HANDLE_VALUE) {
    // The code is read first, because building the message may change the thread's last error.
    const DWORD Code = GetLastError();
    throw EOSError(Code, "Cannot create file \"" + FileName + "\". " + SysErrorMessage(Code));
  }
  FHandle = reinterpret_cast<intptr_t>(H);
}

TFileStream::~TFileStream() { CloseHandle(reinterpret_cast<HANDLE>(FHandle)); }

void TFileStream::Write(std::string_view Bytes) {
  while (!Bytes.empty()) {
    // WriteFile takes a 32-bit count, so 2.5 GiB goes out as 1, 1 and 0.5 GiB. Zero bytes written
    // counts as failure; otherwise the loop would not end.
    const DWORD Chunk = static_cast<DWORD>(std::min<size_t>(Bytes.size(), 1u << 30));
    DWORD Written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(FHandle), Bytes.data(), Chunk, &Written, nullptr) || Written == 0) {
      const DWORD Code = GetLastError();
      throw EOSError(Code, "Cannot write to file \"" + FFileName + "\". " + SysErrorMessage(Code));
    }
    Bytes.remove_prefix(Written);
    FPosition += Written;
  }
}
