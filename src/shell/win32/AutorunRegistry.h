#pragma once
// The Windows side of the automatic start entry: the Run key of HKEY_LOCAL_MACHINE and the
// elevated reg.exe.
#include <string>

#include "shell/Autorun.h"

// One value of a key under HKEY_LOCAL_MACHINE; the Run key's "Trafnix" unless told otherwise.
class TRegistryAutorunKey : public IAutorunKey {
public:
  explicit TRegistryAutorunKey(std::string KeyPath = AutorunKeyPath, std::string ValueName = AutorunValueName)
      : FKeyPath(std::move(KeyPath)), FValueName(std::move(ValueName)) {}
  bool ValueExists() override;
  void WriteValue(const std::string& Data) override;
  void DeleteValue() override;

private:
  std::string FKeyPath, FValueName;
};

// reg.exe of the system folder (never one found by a search of the current folder), started with
// the verb "runas", hidden, with no owner window.
class TShellRegElevation : public IRegElevation {
public:
  uint32_t RunRegElevated(const std::string& Parameters) override;
};

// The program's own entry, for the settings window: the running program file, the real key and
// reg.exe; a failure to start reg.exe goes to ShowError.
bool IsSystemAutorunEnabled();
void SetSystemAutorun(bool Enable, const TAutorun::TShowError& ShowError);
