/*
 * Applies the user's clock offset and traffic correction, and supplies helpers for launching
 * programs, building web addresses, sizing columns and dropping dial-up connections. Display and
 * storage scaling both go through Scale, which classifies the factor before any arithmetic, so the
 * two directions agree on what counts as one or zero. TZOffSetMins, UsageAdjustment and SwapInOut
 * are read anew at each call, so a changed setting applies from the next one. The only state kept
 * here is the cached user name, guarded by its own mutex.
 */
#include "engine/SharedRoutines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <utility>

#include "engine/RasLogger.h"
#include "engine/Settings.h"
#include "platform/UserName.h"

// A TDateTime counts days, so the minutes become a fraction of a day: an offset of 90 gives 5400 /
// 86400 = 0.0625.
TDateTime GetAdjustedNow() { return Now() + TZOffSetMins * 60.0 / SecsPerDay; }

int32_t HourIndexOf(TDateTime Moment) {
  int Day;
  TTimeParts T;
  DecodeDateTime(Moment, Day, T);
  return Day * 24 + T.Hour;
}

int32_t DayOfHourIndex(int32_t HourIndex) {
  // Plain division would round toward zero and put hour -1 into day 0. Here -1 and -24 both give
  // day -1, and -25 gives -2. Adding 1 before negating also keeps the lowest int32_t from
  // overflowing.
  return HourIndex >= 0 ? HourIndex / 24 : -((-(HourIndex + 1)) / 24) - 1;
}

namespace {

enum TFactorKind { fkOne, fkZero, fkOther };

// Compares with a tolerance, so a factor that differs from 1 only by rounding noise, such as 1 +
// 1e-13, leaves the counts untouched.
TFactorKind FactorKind(double F) {
  if (std::isnan(F)) return fkOne;  // an unreadable factor corrects nothing
  if (std::fabs(F) <= 1e-12) return fkZero;
  const double Smaller = std::min(std::fabs(F), 1.0);
  return std::fabs(F - 1.0) <= std::max(1e-12, 1e-12 * Smaller) ? fkOne : fkOther;
}

// To the nearest integer with halves to even, saturated to the unsigned range.
uint64_t ToCount(double V) {
  // Written as a negated test so that NaN gives 0 too, along with negative products.
  if (!(V > 0)) return 0;
  // The literal rounds to 2^64 as a double, one above the largest uint64_t; converting such a
  // value would be undefined, so it is caught before the cast.
  if (V >= 18446744073709551615.0) return UINT64_MAX;
  return static_cast<uint64_t>(std::nearbyint(V));
}

void Scale(uint64_t& In, uint64_t& Out, bool Swap, bool Divide) {
  const double F = UsageAdjustment;
  switch (FactorKind(F)) {
    case fkOne:
      // Skipping the arithmetic keeps counts above 2^53 exact, which a trip through double would
      // not.
      break;
    case fkZero:
      // Covers both directions, so a zero factor never reaches the division below.
      In = Out = 0;
      break;
    case fkOther:
      In = ToCount(Divide ? static_cast<double>(In) / F : static_cast<double>(In) * F);
      Out = ToCount(Divide ? static_cast<double>(Out) / F : static_cast<double>(Out) * F);
      break;
  }
  // The exchange comes after the scaling and applies for every kind of factor, including one.
  if (SwapInOut && Swap) std::swap(In, Out);
}

std::mutex UserNameLock;
std::string CachedUserName = "Error";
bool UserNameKnown = false;

}  // namespace

void ApplyUsageAdjustment(uint64_t& In, uint64_t& Out, bool Swap) { Scale(In, Out, Swap, false); }
void RemoveUsageAdjustment(uint64_t& In, uint64_t& Out, bool Swap) { Scale(In, Out, Swap, true); }

bool UsageAdjustmentDiscards() {
  const double F = UsageAdjustment;
  const TFactorKind Kind = FactorKind(F);
  // A negative factor makes each product or quotient negative or zero, which ToCount turns into 0.
  // NaN is classed as one and so discards nothing.
  return Kind == fkZero || (Kind == fkOther && F < 0);
}

// The name of a process does not change: asked until the system answers once, then kept.
std::string GetCurrentUserName() {
  std::lock_guard<std::mutex> L(UserNameLock);
  if (!UserNameKnown) {
    std::string Name;
    // A failed query leaves the flag clear: this call returns "Error" and the next one asks again.
    // The lock is held during the query, so concurrent first callers wait for its result.
    if (SystemUserName(Name)) {
      CachedUserName = Name;
      UserNameKnown = true;
    }
  }
  return CachedUserName;
}

void SplitCommandLine(const std::string& CommandLine, std::string& Program, std::string& Params) {
  bool Quoted = false;
  for (size_t I = 0; I < CommandLine.size(); ++I) {
    if (CommandLine[I] == '"') Quoted = !Quoted;
    else if (CommandLine[I] == ' ' && !Quoted) {
      // For "C:\My App\a.exe" /x, with the quotes, the space in the folder name is passed over and
      // Params becomes /x. Only one space is dropped; further ones stay at the start of Params.
      // Params is cut from CommandLine after Program is assigned, so the two must not be the same
      // string.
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
  // Absolute means a drive letter path or a UNC path. A name that already starts with a quote
  // fails both tests and is not quoted twice.
  const bool Absolute = (FileName.size() > 2 && FileName[1] == ':' && (FileName[2] == '\\' || FileName[2] == '/')) ||
                        FileName.rfind("\\\\", 0) == 0;
  if (!Absolute || FileName.find(' ') == std::string::npos) return FileName;
  return "\"" + FileName + "\"";
}

std::string PercentEncode(const std::string& Text) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string R;
  // Works byte by byte, so a multi-byte character becomes several escapes; a space becomes %20.
  // The unsigned type keeps bytes above 127 from giving a negative index into Hex.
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

std::string MakerSiteURL(const std::string& Path) { return "https://www.trafnix.com" + Path; }

std::string OnlineManualURL(const std::string& LanguageName) {
  return MakerSiteURL("/products/trafnix/manual/?lang=" + PercentEncode(LanguageName));
}

int FitColumnWidth(int ClientWidth, int ScrollBarWidth, int Count) {
  if (Count <= 0) return 0;
  // A 300 pixel client area with a 17 pixel scroll bar and 4 columns gives 70 each; the 3 left
  // over stay unused.
  const int W = (ClientWidth - ScrollBarWidth) / Count;  // truncates toward zero as Trunc does
  return W;
}

std::string ColumnWidthKey(const std::string& ParentName, const std::string& ListViewName, int Column) {
  return ParentName + "." + ListViewName + ".Column-" + std::to_string(Column);
}

bool IsDialupConnected(const IRasApi& Ras) {
  TRasItemList L;
  TRasLogger::GetConnections(L, Ras);
  return L.Count() > 0;
}

void HangUpDialup(const std::string& EntryName, const IRasApi& Ras) {
  // Without the hang-up entry point nothing can be disconnected, so the connections are not even
  // listed.
  if (!Ras.Bindings().HangUp) return;
  TRasItemList L;
  TRasLogger::GetConnections(L, Ras);
  for (int I = 0; I < L.Count(); ++I)
    if (EntryName.empty() || L.GetItem(I).EntryName == EntryName) Ras.HangUp(L.GetItem(I).Handle);
}
