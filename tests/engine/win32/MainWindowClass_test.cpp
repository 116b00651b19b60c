/*
 * Checks that the main window class name follows from the running module's path, and that paths
 * differing only in letter case give the same name.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "common/win32/Wide.h"
#include "engine/Shared.h"

TEST(MainWindowClassWin32, UsesThisModulesPathWhateverItsCase) {
  wchar_t Path[MAX_PATH];
  const DWORD N = GetModuleFileNameW(nullptr, Path, MAX_PATH);
  ASSERT_GT(N, 0u);
  // N leaves out the terminating null, so the view holds just the path.
  const std::string Own = FromWide(std::wstring_view(Path, N));
  EXPECT_EQ(GetMainWindowClassName(), MainWindowClassNameFor(Own));
  std::wstring Lower(Path, N);
  CharLowerBuffW(Lower.data(), N);
  EXPECT_EQ(GetMainWindowClassName(), MainWindowClassNameFor(FromWide(Lower)));
  // Non-ASCII letters fold through the invariant locale as well.
  EXPECT_EQ(MainWindowClassNameFor("c:\\\xC3\xA9t\xC3\xA9\\a.exe"), MainWindowClassNameFor("C:\\\xC3\x89T\xC3\x89\\A.EXE"));
}
