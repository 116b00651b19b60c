/*
 * Switches automatic startup on and off by writing or deleting one registry value. SetAutorun
 * tries the key directly; if that raises an Exception, the same change is phrased as reg.exe
 * parameters and run elevated, and an error is shown only when that launch fails.
 */
#include "shell/Autorun.h"

#include "common/Exceptions.h"
#include "common/TextRules.h"

std::string AutorunValueData(const std::string& ProgramPath) { return QuotedText(ProgramPath, '"') + " /auto"; }

std::string QuoteCommandLineArgument(const std::string& Text) {
  std::string Q = "\"";
  size_t Backslashes = 0;
  for (char C : Text) {
    if (C == '\\') {
      ++Backslashes;
      continue;
    }
    // Backslashes count as escapes only before a quote.
    Q.append(C == '"' ? Backslashes * 2 + 1 : Backslashes, '\\');
    Backslashes = 0;
    Q += C;
  }
  Q.append(Backslashes * 2, '\\');
  return Q + "\"";
}

std::string AutorunRegParameters(bool Enable, const std::string& ValueData) {
  const std::string Value = std::string("HKLM\\") + AutorunKeyPath + " /v " + AutorunValueName;
  if (!Enable) return "DELETE " + Value + " /f";
  // The data holds quotes of its own, which become \" inside the outer pair.
  return "ADD " + Value + " /t REG_SZ /d " + QuoteCommandLineArgument(ValueData);
}

bool TAutorun::IsAutorunEnabled() { return FKey.ValueExists(); }

void TAutorun::SetAutorun(bool Enable) {
  const std::string Data = AutorunValueData(FProgramPath);
  try {
    if (Enable) FKey.WriteValue(Data);
    else FKey.DeleteValue();
    return;
  } catch (const Exception&) {
    // Most often the key is writable by administrators only: reg.exe tries again elevated.
  }
  if (FElevation.RunRegElevated(AutorunRegParameters(Enable, Data)) <= 32)
    FShowError("Setting automatic startup failed");
}
