#pragma once
// "Load on Windows startup": one value under the machine-wide Run key, not a setting of the
// settings store. When the program may not write the key itself, reg.exe does it elevated.
// GUI thread only.
#include <cstdint>
#include <functional>
#include <string>

inline constexpr const char* AutorunKeyPath = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* AutorunValueName = "Trafnix";

// The program file in double quotes (inner quotes doubled) and the switch that delays the start.
std::string AutorunValueData(const std::string& ProgramPath);
// reg.exe's parameters that add (with ValueData) or delete the value.
std::string AutorunRegParameters(bool Enable, const std::string& ValueData);
// Text as one argument of a program's command line: in double quotes, with every quote, and the
// backslashes before one, escaped so the argument reads back exactly as Text.
std::string QuoteCommandLineArgument(const std::string& Text);

// The Run key of the machine. The key is never created.
class IAutorunKey {
public:
  virtual ~IAutorunKey() = default;
  // True when the key opens for reading and holds the value, whatever its data.
  virtual bool ValueExists() = 0;
  // Raise EOSError when the key does not open for writing or the call fails (a missing value
  // included).
  virtual void WriteValue(const std::string& Data) = 0;
  virtual void DeleteValue() = 0;
};

// Starts the system's reg.exe through the shell with elevation asked for, hidden, without waiting;
// the shell's result (32 or below is a failure, the user's refusal included).
class IRegElevation {
public:
  virtual ~IRegElevation() = default;
  virtual uint32_t RunRegElevated(const std::string& Parameters) = 0;
};

class TAutorun {
public:
  using TShowError = std::function<void(const std::string& Text)>;
  TAutorun(IAutorunKey& Key, IRegElevation& Elevation, std::string ProgramPath, TShowError ShowError)
      : FKey(Key), FElevation(Elevation), FProgramPath(std::move(ProgramPath)), FShowError(std::move(ShowError)) {}

  bool IsAutorunEnabled();
  // Writes or removes the value; when that fails, reg.exe is asked to do it elevated, and only a
  // failure to start it is shown. What reg.exe then does shows at the next IsAutorunEnabled.
  void SetAutorun(bool Enable);

private:
  IAutorunKey& FKey;
  IRegElevation& FElevation;
  std::string FProgramPath;
  TShowError FShowError;
};
