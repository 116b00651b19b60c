/*
 * Creates or empties a file and writes to it through one descriptor, held from construction to
 * destruction.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/Exceptions.h"
#include "common/Stream.h"

TFileStream::TFileStream(const std::string& FileName) : FFileName(FileName) {
  const int H = open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (H < 0) {
    const int Code = errno;
    throw EOSError(static_cast<uint32_t>(Code),
                   "Cannot create file \"" + FileName + "\". " + std::strerror(Code));
  }
  FHandle = H;
}

TFileStream::~TFileStream() { close(static_cast<int>(FHandle)); }

void TFileStream::Write(std::string_view Bytes) {
  // A write may take only part of the bytes: if 4 of 10 are accepted, the next pass offers the
  // other 6.
  while (!Bytes.empty()) {
    const ssize_t N = write(static_cast<int>(FHandle), Bytes.data(), Bytes.size());
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) {
      // A return of zero sets no errno, so it is reported as a full disk.
      const int Code = N < 0 ? errno : ENOSPC;
      throw EOSError(static_cast<uint32_t>(Code),
                     "Cannot write to file \"" + FFileName + "\". " + std::strerror(Code));
    }
    Bytes.remove_prefix(static_cast<size_t>(N));
    FPosition += static_cast<uint64_t>(N);
  }
}
