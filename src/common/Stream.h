#pragma once
// Byte streams that report files and mail bodies are written to. The caller owns the stream; the
// writers only append to it. Every failure raises (disk full, closed file).
#include <cstdint>
#include <string>
#include <string_view>

class TStream {
public:
  virtual ~TStream() = default;
  // Writes all of Bytes at the position, which then moves past them.
  virtual void Write(std::string_view Bytes) = 0;
  virtual uint64_t Position() const = 0;
  virtual uint64_t Size() const = 0;
};

// The whole of a file (UTF-8 name); raises "Cannot open file "<name>"" or "Cannot read file "<name>"".
std::string ReadFileBytes(const std::string& FileName);

// A stream in memory that grows at its end, for mail bodies and tests.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  // Starts with Initial, positioned after it.
  explicit TMemoryStream(std::string Initial) : FData(std::move(Initial)) {}
  void Write(std::string_view Bytes) override { FData += Bytes; }
  uint64_t Position() const override { return FData.size(); }
  uint64_t Size() const override { return FData.size(); }
  const std::string& Data() const { return FData; }

private:
  std::string FData;
};

// A file created (or emptied) for writing, closed by the destructor. Writes go to the system at
// once, so nothing is lost when the caller fails half-way.
class TFileStream : public TStream {
public:
  // FileName is UTF-8. Raises EOSError "Cannot create file "<name>". <reason>" when it cannot.
  explicit TFileStream(const std::string& FileName);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;
  void Write(std::string_view Bytes) override;
  uint64_t Position() const override { return FPosition; }
  uint64_t Size() const override { return FPosition; }

private:
  std::string FFileName;
  intptr_t FHandle;
  uint64_t FPosition = 0;
};
