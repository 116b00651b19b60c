// The Run key itself, in this build's own Wine prefix only: nowhere else may a test write the
// machine-wide key. reg.exe is never started; its fallback goes to a recording stand-in.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "common/win32/Wide.h"
#include "platform/Process.h"
#include "shell/win32/AutorunRegistry.h"

namespace {

// True only under Wine with the prefix that the launcher made in this build folder.
bool InOwnWinePrefix() {
  const HMODULE Ntdll = GetModuleHandleW(L"ntdll.dll");
  if (!Ntdll || !GetProcAddress(Ntdll, "wine_get_version")) return false;
  wchar_t Buf[4096];
  const DWORD N = GetEnvironmentVariableW(L"WINEPREFIX", Buf, 4096);
  if (N == 0 || N >= 4096) return false;
  return FromWide(std::wstring_view(Buf, N)) == std::string(TRAFNIX_BUILD_DIR) + "/wineprefix";
}

std::wstring RunKey() { return ToWide(AutorunKeyPath); }

// The stored value's type and text, read with no help from the code under test.
bool ReadRunValue(DWORD& Type, std::wstring& Text) {
  HKEY Key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, RunKey().c_str(), 0, KEY_READ, &Key) != ERROR_SUCCESS) return false;
  wchar_t Buf[1024] = {};
  DWORD Size = sizeof Buf - sizeof(wchar_t);
  const LSTATUS S = RegQueryValueExW(Key, L"Trafnix", nullptr, &Type, reinterpret_cast<BYTE*>(Buf), &Size);
  RegCloseKey(Key);
  Text = Buf;
  return S == ERROR_SUCCESS;
}

class TRecordingElevation : public IRegElevation {
public:
  uint32_t RunRegElevated(const std::string& Parameters) override {
    Runs.push_back(Parameters);
    return 42;
  }
  std::vector<std::string> Runs;
};

class AutorunRegistry : public ::testing::Test {
protected:
  void SetUp() override {
    if (!InOwnWinePrefix()) GTEST_SKIP() << "writes HKLM only in the build's own Wine prefix";
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, RunKey().c_str(), L"Trafnix");
  }
  void TearDown() override {
    if (InOwnWinePrefix()) RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, RunKey().c_str(), L"Trafnix");
  }
  TRegistryAutorunKey Key;
};

}  // namespace

TEST_F(AutorunRegistry, ValueIsWrittenAsTextAndRemoved) {
  const std::string Data = AutorunValueData("C:\\Program Files\\Trafnix \u00e9\\trafnix.exe");
  EXPECT_FALSE(Key.ValueExists());
  Key.WriteValue(Data);
  EXPECT_TRUE(Key.ValueExists());
  DWORD Type = 0;
  std::wstring Text;
  ASSERT_TRUE(ReadRunValue(Type, Text));
  EXPECT_EQ(Type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(FromWide(Text), Data);
  Key.DeleteValue();
  EXPECT_FALSE(Key.ValueExists());
  try {
    Key.DeleteValue();
    ADD_FAILURE() << "deleting a missing value succeeded";
  } catch (const EOSError& E) {
    EXPECT_EQ(E.ErrorCode(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
  }
}

TEST_F(AutorunRegistry, MissingKeyIsNeitherReadNorCreated) {
  TRegistryAutorunKey Missing("Software\\Trafnix test key that does not exist");
  EXPECT_FALSE(Missing.ValueExists());
  EXPECT_THROW(Missing.WriteValue("x"), EOSError);
  EXPECT_THROW(Missing.DeleteValue(), EOSError);
  HKEY K;
  EXPECT_NE(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Trafnix test key that does not exist", 0, KEY_READ, &K),
            ERROR_SUCCESS);
}

// The settings window's round: the program's own path lands in the key, and the check sees it.
TEST_F(AutorunRegistry, ProgramEntryRoundTrip) {
  TRecordingElevation Elevation;
  std::vector<std::string> Errors;
  TAutorun A(Key, Elevation, ProgramPath(), [&](const std::string& T) { Errors.push_back(T); });
  A.SetAutorun(true);
  EXPECT_TRUE(IsSystemAutorunEnabled());
  DWORD Type = 0;
  std::wstring Text;
  ASSERT_TRUE(ReadRunValue(Type, Text));
  EXPECT_EQ(FromWide(Text), "\"" + ProgramPath() + "\" /auto");
  A.SetAutorun(false);
  EXPECT_FALSE(IsSystemAutorunEnabled());
  EXPECT_TRUE(Elevation.Runs.empty());
  // Already gone: the direct delete fails, and the forced delete is left to reg.exe.
  A.SetAutorun(false);
  EXPECT_EQ(Elevation.Runs, std::vector<std::string>{AutorunRegParameters(false, "")});
  EXPECT_TRUE(Errors.empty());
}
