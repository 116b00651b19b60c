/*
 * Wraps shell, token and list-view calls behind functions that take UTF-8 text and hide the
 * Windows structures. Launching runs in layers: OpenOnlineManual calls LaunchFile, which calls
 * ShellLaunch and turns a failure code into a message box. The group check and the privilege
 * change each release what they acquire before returning. Failures elsewhere are quiet, giving
 * false, the unchanged text or no effect.
 */
#include "engine/win32/ShellRoutines.h"

#include <commctrl.h>
#include <shellapi.h>
#include <shlwapi.h>

#include "common/win32/Wide.h"
#include "engine/SharedRoutines.h"
#include "platform/win32/WindowsVersion.h"

uint32_t ShellLaunch(const std::string& FileName, const std::string& Params) {
  const std::wstring File = ToWide(QuoteLaunchPath(FileName));
  const std::wstring P = ToWide(Params);
  const HINSTANCE R = ShellExecuteW(GetActiveWindow(), nullptr, File.c_str(), Params.empty() ? nullptr : P.c_str(),
                                    nullptr, SW_SHOWNORMAL);
  // The result is a number disguised as a handle: above 32 means success, and lower values are
  // error codes.
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(R));
}

void LaunchFile(const std::string& FileName, const std::string& Params) {
  const uint32_t R = ShellLaunch(FileName, Params);
  if (R > 32) return;
  MessageBoxW(GetActiveWindow(), ToWide(LaunchErrorMessage(FileName, R)).c_str(), L"Trafnix", MB_OK | MB_ICONERROR);
}

void OpenOnlineManual(const std::string& LanguageName) { LaunchFile(OnlineManualURL(LanguageName), ""); }

void ShowFileProperties(const std::string& FileName) {
  const std::wstring File = ToWide(FileName);
  SHELLEXECUTEINFOW I{};
  I.cbSize = sizeof I;
  // "properties" is a verb of the file's context menu, not a registered command; this flag lets
  // the shell find it there.
  I.fMask = SEE_MASK_INVOKEIDLIST;
  I.lpVerb = L"properties";
  I.lpFile = File.c_str();
  I.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&I);
}

bool IsInBuiltinGroup(uint32_t RID) {
  SID_IDENTIFIER_AUTHORITY Nt = SECURITY_NT_AUTHORITY;
  PSID Group = nullptr;
  // Two sub-authorities form the SID S-1-5-32-RID; the administrators' RID 544 gives S-1-5-32-544.
  if (!AllocateAndInitializeSid(&Nt, 2, SECURITY_BUILTIN_DOMAIN_RID, RID, 0, 0, 0, 0, 0, 0, &Group)) return false;
  BOOL Member = FALSE;
  // Counts only groups enabled in the token, so an administrator running unelevated under UAC gets
  // false.
  const bool Ok = CheckTokenMembership(nullptr, Group, &Member);
  FreeSid(Group);
  return Ok && Member;
}

bool IsUserAdmin() { return IsInBuiltinGroup(DOMAIN_ALIAS_RID_ADMINS); }

void EnableShutdownPrivilege() {
  HANDLE Token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &Token)) return;
  TOKEN_PRIVILEGES P{};
  P.PrivilegeCount = 1;
  P.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // This can switch on a privilege the token already holds, but cannot grant a new one.
  if (LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &P.Privileges[0].Luid))
    AdjustTokenPrivileges(Token, FALSE, &P, 0, nullptr, nullptr);
  CloseHandle(Token);
}

// The true version: GetVersionEx reports what the manifest claims.
bool IsWindowsXPOrLater() { return IsWindowsVersionAtLeast(5, 1); }
bool IsWindowsVistaOrLater() { return IsWindowsVersionAtLeast(6, 0); }
bool IsWindows7OrLater() { return IsWindowsVersionAtLeast(6, 1); }

std::string ExtractURLHost(const std::string& Text) {
  const std::wstring W = ToWide(Text);
  if (!PathIsURLW(W.c_str())) return Text;
  wchar_t Host[256];
  DWORD Size = 256;
  if (FAILED(UrlGetPartW(W.c_str(), Host, &Size, URL_PART_HOSTNAME, 0)) || Size == 0) return Text;
  return FromWide(std::wstring_view(Host, Size));
}

void FitListViewColumns(HWND ListView) {
  HWND Header = reinterpret_cast<HWND>(SendMessageW(ListView, LVM_GETHEADER, 0, 0));
  const int Count = Header ? static_cast<int>(SendMessageW(Header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  if (Count <= 0) return;
  RECT R;
  GetClientRect(ListView, &R);
  const int W = FitColumnWidth(R.right - R.left, GetSystemMetrics(SM_CXVSCROLL), Count);
  // Redrawing is held back so that the list repaints once, not after each column.
  SendMessageW(ListView, WM_SETREDRAW, FALSE, 0);
  for (int I = 0; I < Count; ++I) SendMessageW(ListView, LVM_SETCOLUMNWIDTH, I, W);
  SendMessageW(ListView, WM_SETREDRAW, TRUE, 0);
}
