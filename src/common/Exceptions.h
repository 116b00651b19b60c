#pragma once
// The one exception hierarchy of the program: every failure carries a message for the user.
#include <cstdint>
#include <exception>
#include <string>

class Exception : public std::exception {
public:
  explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
  const char* what() const noexcept override { return FMessage.c_str(); }
  const std::string& Message() const noexcept { return FMessage; }

private:
  std::string FMessage;
};

// Ends an operation without any message (the user cancelled, or the error was already shown).
class EAbort : public Exception {
public:
  EAbort() : Exception("Operation aborted") {}
};

// A consistency check failed; the message names the source unit and line.
class EAssertionFailed : public Exception {
public:
  EAssertionFailed(const std::string& Unit, int Line);
  const std::string& Unit() const noexcept { return FUnit; }
  int Line() const noexcept { return FLine; }

private:
  std::string FUnit;
  int FLine;
};

// An operating-system call failed; carries its error code.
class EOSError : public Exception {
public:
  EOSError(uint32_t ErrorCode, std::string Message)
      : Exception(std::move(Message)), FErrorCode(ErrorCode) {}
  uint32_t ErrorCode() const noexcept { return FErrorCode; }

private:
  uint32_t FErrorCode;
};

// A text that cannot be read as the value asked for (an address, a number).
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// Throws EAssertionFailed naming Unit and Line when Condition is false.
inline void Assert(bool Condition, const char* Unit, int Line) {
  if (!Condition) throw EAssertionFailed(Unit, Line);
}

// For the program's own checks: names this source file and line.
#define TFX_ASSERT(cond) ::Assert(static_cast<bool>(cond), ::AssertUnitName(__FILE__), __LINE__)
const char* AssertUnitName(const char* SourcePath) noexcept;
