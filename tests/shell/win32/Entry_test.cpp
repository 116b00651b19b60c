// The program itself under Wine: switches, the one running copy per program file, and the exit.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "../../common/win32/ChildProcess.h"
#include "common/SQLIniFile.h"
#include "common/win32/Wide.h"
#include "engine/DiskDB.h"
#include "engine/Shared.h"

namespace {

std::wstring ExePath() {
  std::wstring P = L"Z:" + ToWide(TRAFNIX_EXE);
  for (auto& C : P)
    if (C == L'/') C = L'\\';
  return P;
}

struct TSearch {
  DWORD Pid;
  const wchar_t* ClassPrefix;
  bool VisibleOnly;
  HWND Found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND W, LPARAM P) {
  auto& S = *reinterpret_cast<TSearch*>(P);
  DWORD Pid = 0;
  GetWindowThreadProcessId(W, &Pid);
  wchar_t Class[256] = {};
  GetClassNameW(W, Class, 256);
  if (Pid == S.Pid && wcsncmp(Class, S.ClassPrefix, wcslen(S.ClassPrefix)) == 0 && (!S.VisibleOnly || IsWindowVisible(W))) {
    S.Found = W;
    return FALSE;
  }
  return TRUE;
}

HWND WaitForWindow(DWORD Pid, const wchar_t* ClassPrefix, bool VisibleOnly, DWORD TimeoutMs = 15000) {
  const ULONGLONG End = GetTickCount64() + TimeoutMs;
  do {
    TSearch S{Pid, ClassPrefix, VisibleOnly};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&S));
    if (S.Found) return S.Found;
    Sleep(50);
  } while (GetTickCount64() < End);
  return nullptr;
}

std::wstring ClassOf(HWND W) {
  wchar_t Class[256] = {};
  GetClassNameW(W, Class, 256);
  return Class;
}

// Settings with a language stored are not a first run: the program starts without its setup wizard.
void StoreLanguage(const std::wstring& ProgramFile) {
  const std::wstring Db = ProgramFile.substr(0, ProgramFile.rfind(L'.')) + L".db";
  auto DB = TDiskDB::OpenDatabase(FromWide(Db));
  TSQLIniFile Config(*DB, "config");
  Config.WriteString("Main", "UserLanguage", "English");
  Config.UpdateFile();
}

// A copy of the program in a folder of its own, which keeps its own usage database beside it.
struct TProgramCopy {
  explicit TProgramCopy(const std::wstring& Name, bool FirstRun = false) {
    wchar_t Temp[MAX_PATH];
    GetTempPathW(MAX_PATH, Temp);
    Dir = std::wstring(Temp) + L"trafnix-" + Name + L"-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(Dir.c_str(), nullptr);
    Exe = Dir + L"\\trafnix.exe";
    Made = CopyFileW(ExePath().c_str(), Exe.c_str(), FALSE);
    if (!FirstRun) StoreLanguage(Exe);
  }
  ~TProgramCopy() {
    for (const wchar_t* F : {L"\\trafnix.exe", L"\\trafnix.ini", L"\\trafnix.db", L"\\trafnix.db-wal", L"\\trafnix.db-shm"})
      DeleteFileW((Dir + F).c_str());
    RemoveDirectoryW(Dir.c_str());
  }
  std::wstring Dir, Exe;
  BOOL Made = FALSE;
};

// Posted to the menu, whose loop reads its thread's queue: no other window of the desktop can take
// the key, as it could with simulated input.
void PressKey(HWND Menu, WORD Key) {
  PostMessageW(Menu, WM_KEYDOWN, Key, 1);
  PostMessageW(Menu, WM_KEYUP, Key, 0xC0000001);
}

TEST(ProgramEntryWin32, SwitchesEndTheProcessAtOnce) {
  for (const wchar_t* Switch : {L"-install", L"/UNINSTALL", L"/Install", L"-regserver", L"/UnRegServer"}) {
    SCOPED_TRACE(FromWide(Switch));
    TChildProcess P(ExePath(), Switch);
    ASSERT_TRUE(P.Started) << "error " << P.Error;
    DWORD Code = 99;
    ASSERT_TRUE(P.Ends(10000, Code));
    EXPECT_EQ(Code, 0u);
  }
}

TEST(ProgramEntryWin32, OneRunningCopyPerProgramFile) {
  StoreLanguage(ExePath());
  TChildProcess First(ExePath(), L"");
  ASSERT_TRUE(First.Started) << "error " << First.Error;
  const HWND Main = WaitForWindow(First.Pid(), L"TMainTrafnixForm", false);
  ASSERT_NE(Main, nullptr);
  EXPECT_FALSE(IsWindowVisible(Main));
  EXPECT_EQ(FromWide(ClassOf(Main)), MainWindowClassNameFor(FromWide(ExePath())));

  // A second start of the same file hands over and ends; the first shows its tray menu.
  {
    TChildProcess Second(ExePath(), L"/hello");
    DWORD Code = 99;
    ASSERT_TRUE(Second.Ends(10000, Code));
    EXPECT_EQ(Code, 0u);
  }
  EXPECT_NE(WaitForWindow(First.Pid(), L"#32768", true), nullptr) << "no tray menu in the running copy";
  EXPECT_TRUE(First.Running());

  // A copy in another folder is another program: it runs beside the first.
  {
    TProgramCopy Copy(L"copy");
    ASSERT_TRUE(Copy.Made);
    TChildProcess Other(Copy.Exe, L"");
    const HWND OtherMain = WaitForWindow(Other.Pid(), L"TMainTrafnixForm", false);
    ASSERT_NE(OtherMain, nullptr);
    EXPECT_NE(ClassOf(OtherMain), ClassOf(Main));
    Sleep(1500);
    EXPECT_TRUE(Other.Running());
    EXPECT_TRUE(First.Running());
  }

  // Exit, the last item of the tray menu, ends the first copy cleanly.
  const HWND Menu = WaitForWindow(First.Pid(), L"#32768", true);
  ASSERT_NE(Menu, nullptr);
  PressKey(Menu, VK_UP);
  PressKey(Menu, VK_RETURN);
  DWORD Code = 99;
  EXPECT_TRUE(First.Ends(10000, Code));
  EXPECT_EQ(Code, 0u);
}

TEST(ProgramEntryWin32, ACancelledSessionEndGoesOnAndARealOneSavesAndEnds) {
  TProgramCopy Copy(L"session");
  ASSERT_TRUE(Copy.Made);
  // A portable copy: its settings go to the INI file beside it.
  const std::wstring Ini = Copy.Dir + L"\\trafnix.ini";
  WritePrivateProfileStringW(L"Main", L"MaxMeanSamples", L"7", Ini.c_str());
  WritePrivateProfileStringW(L"Main", L"UserLanguage", L"English", Ini.c_str());
  TChildProcess P(Copy.Exe, L"");
  const HWND Main = WaitForWindow(P.Pid(), L"TMainTrafnixForm", false);
  ASSERT_NE(Main, nullptr);
  DWORD_PTR Answer = 0;
  ASSERT_TRUE(SendMessageTimeoutW(Main, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 5000, &Answer));
  EXPECT_EQ(Answer, TRUE);  // the end is never refused
  SendMessageTimeoutW(Main, WM_ENDSESSION, FALSE, 0, SMTO_NORMAL, 5000, &Answer);
  Sleep(1500);
  EXPECT_TRUE(P.Running());
  EXPECT_TRUE(IsWindow(Main));
  wchar_t Value[16] = {};
  GetPrivateProfileStringW(L"Main", L"DisplayOnStartup", L"none", Value, 16, Ini.c_str());
  EXPECT_EQ(std::wstring(Value), L"none");  // nothing saved yet

  SendMessageTimeoutW(Main, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 5000, &Answer);
  DWORD Code = 99;
  EXPECT_TRUE(P.Ends(10000, Code));
  EXPECT_EQ(Code, 0u);
  GetPrivateProfileStringW(L"Main", L"DisplayOnStartup", L"none", Value, 16, Ini.c_str());
  EXPECT_NE(std::wstring(Value), L"none");
  GetPrivateProfileStringW(L"Main", L"MaxMeanSamples", L"", Value, 16, Ini.c_str());
  EXPECT_EQ(std::wstring(Value), L"7");  // loaded at start, written back
}

TEST(ProgramEntryWin32, TheFirstRunShowsTheSetupWizardAndStoresTheLanguage) {
  TProgramCopy Copy(L"first", true);
  ASSERT_TRUE(Copy.Made);
  {
    TChildProcess P(Copy.Exe, L"");
    ASSERT_TRUE(P.Started) << "error " << P.Error;
    const HWND Wizard = WaitForWindow(P.Pid(), L"TrafnixForm", true);
    ASSERT_NE(Wizard, nullptr) << "no setup wizard";
    wchar_t Caption[64] = {};
    GetWindowTextW(Wizard, Caption, 64);
    EXPECT_EQ(std::wstring(Caption), L"Trafnix");
    // Cancelled: the program goes on; its end stores the language it runs in.
    PostMessageW(Wizard, WM_CLOSE, 0, 0);
    const HWND Main = WaitForWindow(P.Pid(), L"TMainTrafnixForm", false);
    ASSERT_NE(Main, nullptr);
    for (int I = 0; I < 100 && IsWindowVisible(Wizard); ++I) Sleep(50);
    EXPECT_FALSE(IsWindowVisible(Wizard));
    DWORD_PTR Answer = 0;
    SendMessageTimeoutW(Main, WM_ENDSESSION, TRUE, 0, SMTO_NORMAL, 5000, &Answer);
    DWORD Code = 99;
    ASSERT_TRUE(P.Ends(10000, Code));
  }
  // The second start is no first run.
  TChildProcess Again(Copy.Exe, L"");
  const HWND Main = WaitForWindow(Again.Pid(), L"TMainTrafnixForm", false);
  ASSERT_NE(Main, nullptr);
  Sleep(1500);
  EXPECT_EQ(WaitForWindow(Again.Pid(), L"TrafnixForm", true, 500), nullptr) << "the wizard came again";
}

}  // namespace
