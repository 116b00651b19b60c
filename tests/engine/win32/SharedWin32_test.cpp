/*
 * Checks the Windows-side helpers against the real system: functions bound at run time, secrets
 * protected for storage, program launching with its error text, and the parsing of URL hosts. The
 * tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "engine/DataProtection.h"
#include "engine/SharedRoutines.h"
#include "engine/win32/ShellRoutines.h"
#include "engine/win32/SystemFunctions.h"

TEST(SystemFunctions, BindsWhatTheSystemHasAndToleratesTheRest) {
  const TSystemFunctions& F = SystemFunctions();
  EXPECT_NE(F.GetExtendedTcpTable, nullptr);
  EXPECT_NE(F.NotifyAddrChange, nullptr);
  EXPECT_TRUE(F.HasIfTable2());
  // Each call returns the same object, so a reference to it can be kept.
  EXPECT_EQ(&F, &SystemFunctions());
  // A name the library lacks stays empty, as a missing function on an older Windows would.
  EXPECT_EQ(GetProcAddress(GetModuleHandleW(L"iphlpapi.dll"), "NoSuchFunctionAnywhere"), nullptr);
}

TEST(DataProtection, RoundTripsThroughTheUsersProtection) {
  const std::string Secret = "p\xC3\xA4ss word";
  const std::string Stored = ProtectForStore(Secret);
  // rfind from position 0 tests for a prefix.
  EXPECT_EQ(Stored.rfind(ProtectedValueMarker, 0), 0u);
  EXPECT_EQ(Stored.find("ss word"), std::string::npos);
  EXPECT_EQ(UnprotectFromStore(Stored), Secret);
  // The marker decides the path: marked text that cannot be unprotected gives no value, while
  // unmarked text comes back as it is.
  EXPECT_EQ(UnprotectFromStore(std::string(ProtectedValueMarker) + "AAAAAAAA"), std::nullopt);
  EXPECT_EQ(UnprotectFromStore("plain"), "plain");
}

TEST(ShellRoutines, AMissingFileGivesItsErrorText) {
  const std::string File = "C:\\no such folder\\nothing here.exe";
  const uint32_t Code = ShellLaunch(File, "");
  // Windows reports 2 for a missing file and 3 for a missing folder; either fits this path.
  EXPECT_TRUE(Code == 2 || Code == 3) << Code;
  const std::string Message = LaunchErrorMessage(File, Code);
  EXPECT_EQ(Message.rfind("Unable to launch " + File + ": The specified ", 0), 0u) << Message;
  EXPECT_NE(Message.find("was not found."), std::string::npos) << Message;
}

TEST(ShellRoutines, URLHostsAndVersions) {
  EXPECT_EQ(ExtractURLHost("example.org"), "example.org");
  EXPECT_EQ(ExtractURLHost("http://www.example.org:8080/path?q=1"), "www.example.org");
  EXPECT_TRUE(IsWindows7OrLater());
  EXPECT_TRUE(IsWindowsXPOrLater());
}
