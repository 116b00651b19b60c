#include "engine/SharedRoutines.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/Settings.h"

namespace {

bool IsOne(double F) { return std::fabs(F - 1.0) <= 1e-12; }
bool IsZero(double F) { return std::fabs(F) <= 1e-12; }

void SwapWhenAsked(uint64_t& In, uint64_t& Out, bool Swap) {
  if (Swap && SwapInOut) std::swap(In, Out);
}

}  // namespace

TDateTime GetAdjustedNow() { return Now() + TZOffSetMins / 1440.0; }

uint64_t ScaleUsage(uint64_t Value, double Factor, bool Divide) {
  if (IsOne(Factor)) return Value;
  if (IsZero(Factor) || !std::isfinite(Factor)) return 0;
  // nearbyint rounds half to even in the default rounding mode.
  const double R = std::nearbyint(Divide ? static_cast<double>(Value) / Factor : static_cast<double>(Value) * Factor);
  if (!(R > 0)) return 0;  // negative factors and NaN
  if (R >= 18446744073709551616.0) return UINT64_MAX;
  return static_cast<uint64_t>(R);
}

void ApplyUsageAdjustment(uint64_t& In, uint64_t& Out, bool Swap) {
  const double F = UsageAdjustment;
  In = ScaleUsage(In, F, false);
  Out = ScaleUsage(Out, F, false);
  SwapWhenAsked(In, Out, Swap);
}

void RemoveUsageAdjustment(uint64_t& In, uint64_t& Out, bool Swap) {
  const double F = UsageAdjustment;
  In = ScaleUsage(In, F, true);
  Out = ScaleUsage(Out, F, true);
  SwapWhenAsked(In, Out, Swap);
}

void SplitCommandLine(const std::string& CommandLine, std::string& Program, std::string& Params) {
  bool Quoted = false;
  for (size_t I = 0; I < CommandLine.size(); ++I) {
    if (CommandLine[I] == '"') Quoted = !Quoted;
    else if (CommandLine[I] == ' ' && !Quoted) {
      Program = CommandLine.substr(0, I);
      Params = CommandLine.substr(I + 1);
      return;
    }
  }
  Program = CommandLine;
  Params.clear();
}

std::string ShellExecuteErrorText(uint32_t Code) {
  switch (Code) {
    case 0: return "The operating system is out of resources.";
    case 2: return "The specified file was not found.";
    case 3: return "The specified path was not found.";
    case 5: return "Denied access to the specified file.";
    case 8: return "There was not enough memory to complete the operation.";
    case 11: return "The .exe file is invalid.";
    case 26: return "A sharing violation occurred.";
    case 27: return "The file name association is incomplete or invalid.";
    case 28: return "The DDE transaction timed out.";
    case 29: return "The DDE transaction failed.";
    case 30: return "The DDE transaction could not be completed.";
    case 31: return "No program is associated to open this file.";
    case 32: return "The specified dynamic-link library was not found.";
    default: return "Unknown error (" + std::to_string(Code) + ").";
  }
}

std::string LaunchErrorMessage(const std::string& FileName, uint32_t Code) {
  return "Unable to launch " + FileName + ": " + ShellExecuteErrorText(Code);
}

std::string QuoteLaunchPath(const std::string& FileName) {
  const bool Absolute = (FileName.size() > 2 && FileName[1] == ':' && (FileName[2] == '\\' || FileName[2] == '/')) ||
                        FileName.rfind("\\\\", 0) == 0;
  if (!Absolute || FileName.find(' ') == std::string::npos) return FileName;
  return "\"" + FileName + "\"";
}

std::string PercentEncode(const std::string& Text) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string R;
  for (unsigned char C : Text) {
    if ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' || C == '_' ||
        C == '.' || C == '~') {
      R += static_cast<char>(C);
    } else {
      R += '%';
      R += Hex[C >> 4];
      R += Hex[C & 15];
    }
  }
  return R;
}

std::string OnlineManualURL(const std::string& LanguageName) {
  return "https://www.trafnix.com/products/trafnix/manual/?lang=" + PercentEncode(LanguageName);
}

int FitColumnWidth(int ClientWidth, int ScrollBarWidth, int Count) {
  if (Count <= 0) return 0;
  const int W = (ClientWidth - ScrollBarWidth) / Count;  // truncates toward zero as Trunc does
  return W;
}

std::string ColumnWidthKey(const std::string& ParentName, const std::string& ListViewName, int Column) {
  return ParentName + "." + ListViewName + ".Column-" + std::to_string(Column);
}
