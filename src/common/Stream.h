#pragma once
// Byte streams that report files and mail bodies are written to. The caller owns the stream; the
// writers only append to it. Every failure raises (disk full, closed file).
#include <cstddef>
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

// Collects small writes and hands them to Target in large pieces, so that a report of many short
// values makes few system calls. Flush before Target is closed: what is still held when the
// buffer is destroyed without a Flush is lost (a failure is already on its way then).
class TBufferedStream : public TStream {
public:
  explicit TBufferedStream(TStream& Target, size_t Capacity = 64u << 10) : FTarget(Target), FCapacity(Capacity) {
    FBuffer.reserve(Capacity);
  }
  void Write(std::string_view Bytes) override {
    if (FBuffer.size() + Bytes.size() > FCapacity) Flush();
    if (Bytes.size() >= FCapacity)
      FTarget.Write(Bytes);
    else
      FBuffer += Bytes;
  }
  void Flush() {
    if (FBuffer.empty()) return;
    FTarget.Write(FBuffer);
    FBuffer.clear();
  }
  uint64_t Position() const override { return FTarget.Position() + FBuffer.size(); }
  uint64_t Size() const override { return FTarget.Size() + FBuffer.size(); }

private:
  TStream& FTarget;
  const size_t FCapacity;
  std::string FBuffer;
};
