/*
 * Checks that TDynamicLibrary passes over a library in the current folder yet finds the system's,
 * and that SystemProc raises EOSError for a missing export as well as for a missing library.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "../TempFolder.h"
#include "common/DynamicLibrary.h"
#include "common/Exceptions.h"
#include "common/win32/ProcBinding.h"

namespace {

TEST(DynamicLibrary, NeverLoadsFromTheCurrentFolder) {
  // A loadable library under a name of its own, in the folder made current.
  wchar_t System[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(System, MAX_PATH), 0u);
  TTempFolder Temp;
  // The source is a real system DLL, so a refusal comes from where the copy lies and not from a
  // bad file.
  std::filesystem::copy_file(std::filesystem::path(System) / "version.dll", Temp.Path() / "trafnixprobe.dll");
  const std::filesystem::path Before = std::filesystem::current_path();
  std::filesystem::current_path(Temp.Path());
  TDynamicLibrary Planted, System32;
  const bool PlantedLoaded = Planted.Open("trafnixprobe.dll");
  const bool SystemLoaded = System32.Open("version.dll");
  std::filesystem::current_path(Before);
  EXPECT_FALSE(PlantedLoaded);
  EXPECT_TRUE(SystemLoaded);  // the system folder's
  EXPECT_NE(System32.Symbol("GetFileVersionInfoW"), nullptr);
}

TEST(SystemProc, LoadsTheSystemLibraryOnFirstUseAndRaisesForWhatIsMissing) {
  const auto Choose = SystemProc<void*>(L"comdlg32.dll", "ChooseColorW");
  EXPECT_NE(Choose, nullptr);
  // GetModuleHandleW finds only modules already loaded, so this shows that SystemProc has left the
  // library in the process.
  EXPECT_NE(GetModuleHandleW(L"comdlg32.dll"), nullptr);
  EXPECT_THROW(SystemProc<void*>(L"comdlg32.dll", "NoSuchExport"), EOSError);
  EXPECT_THROW(SystemProc<void*>(L"nosuchlibrary.dll", "ChooseColorW"), EOSError);
}

}  // namespace
