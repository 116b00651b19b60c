// How long the running program's GUI thread keeps a caller waiting while a scenario runs, from
// another process, under Wine or Windows:
//   stall_probe.exe [--ticks=TRACE] STEP...
// A sampler thread sends WM_NULL to the main window with SendMessageTimeout every 20 ms and keeps the
// longest answer time; meanwhile the steps drive the program the way a user would:
//   wait=S                 go on sampling for S seconds
//   post=MSG[,WPARAM]      post a message to the main window
//   key=NAME[@TITLE/CLASS] a key to the program's open menu or focused window (or to the first
//                          control of CLASS in the window TITLE): down, up, left, right, enter,
//                          esc, tab, space, or one character (sent as a typed character)
//   until=TITLE[,S]        wait for a window of the program with that title (default 30 s)
//   gone=TITLE[,S]         wait until no window of the program has that title
//   click=TITLE/TEXT       click the button, check box or link label TEXT in the window TITLE
//   close=TITLE            post WM_CLOSE to the window TITLE
//   button=TITLE/TEXT      click the toolbar button captioned TEXT in the window TITLE (a drop-down
//                          button opens its menu; key steps then pick from it)
//   file=TITLE/NAME[,TYPE] in the file dialog TITLE: choose the file type TYPE (1-based) when given,
//                          type NAME as the file name and confirm
//   busy=TITLE[,S]         wait until the window TITLE has been enabled, and its thread answering, for
//                          a second again (a command that disables or holds it has ended); default 60 s
//   phase=NAME             begin phase NAME (the longest answer is also printed per phase)
//   windows                print the captions of the program's shown windows (to write steps)
//   controls=TITLE         print the controls of the window TITLE: id, class and text
//   rows=TITLE             print the row count of each shown list view in the window TITLE
// TITLE is a window caption's beginning. With --ticks, TRACE is Wine's trace of the program with
// WINEDEBUG=+timestamp,+msg: the gaps between the firings of its one-second timers (the sampling tick
// among them) show the ticks that were missed while the probe ran.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr DWORD SampleEveryMs = 20;
constexpr UINT AnswerTimeoutMs = 120000;

HWND MainWindow;
DWORD ProgramPid, GuiThread;

std::wstring Wide(const std::string& S) {
  std::wstring W(S.size(), L'\0');
  W.resize(MultiByteToWideChar(CP_UTF8, 0, S.data(), static_cast<int>(S.size()), W.data(), static_cast<int>(W.size())));
  return W;
}

std::wstring TextOf(HWND Wnd) {
  wchar_t Buffer[512];
  // From another process GetWindowText reads only the stored caption, which is what is wanted here.
  const int N = GetWindowTextW(Wnd, Buffer, 512);
  std::wstring T(Buffer, N > 0 ? N : 0);
  std::wstring Plain;
  for (wchar_t C : T)
    if (C != L'&') Plain += C;
  return Plain;
}

BOOL CALLBACK FindMain(HWND Wnd, LPARAM) {
  wchar_t Class[128];
  if (GetClassNameW(Wnd, Class, 128) && wcsncmp(Class, L"TMainTrafnixForm", 16) == 0) {
    MainWindow = Wnd;
    return FALSE;
  }
  return TRUE;
}

struct TFind {
  std::wstring Title;
  bool MenuOnly;
  HWND Found;
};
BOOL CALLBACK FindTopLevel(HWND Wnd, LPARAM Param) {
  auto* F = reinterpret_cast<TFind*>(Param);
  DWORD Pid = 0;
  GetWindowThreadProcessId(Wnd, &Pid);
  if (Pid != ProgramPid || !IsWindowVisible(Wnd)) return TRUE;
  if (F->MenuOnly) {
    wchar_t Class[16];
    if (GetClassNameW(Wnd, Class, 16) && wcscmp(Class, L"#32768") == 0) F->Found = Wnd;
  } else if (TextOf(Wnd).compare(0, F->Title.size(), F->Title) == 0 && !F->Title.empty()) {
    F->Found = Wnd;
  }
  return F->Found ? FALSE : TRUE;
}
HWND ProgramWindow(const std::wstring& Title) {
  TFind F{Title, false, nullptr};
  EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&F));
  return F.Found;
}
HWND OpenMenu() {
  TFind F{L"", true, nullptr};
  EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&F));
  return F.Found;
}

BOOL CALLBACK PrintWindow(HWND Wnd, LPARAM) {
  DWORD Pid = 0;
  GetWindowThreadProcessId(Wnd, &Pid);
  wchar_t Class[64] = L"";
  GetClassNameW(Wnd, Class, 64);
  if (Pid == ProgramPid && IsWindowVisible(Wnd)) std::printf("window \"%ls\" (%ls)\n", TextOf(Wnd).c_str(), Class);
  return TRUE;
}

BOOL CALLBACK PrintControl(HWND Wnd, LPARAM) {
  wchar_t Class[64] = L"";
  GetClassNameW(Wnd, Class, 64);
  std::printf("  control %#x (%ls) \"%ls\"%s\n", GetDlgCtrlID(Wnd), Class, TextOf(Wnd).c_str(), IsWindowVisible(Wnd) ? "" : " hidden");
  return TRUE;
}

BOOL CALLBACK PrintDialogTexts(HWND Wnd, LPARAM) {
  DWORD Pid = 0;
  GetWindowThreadProcessId(Wnd, &Pid);
  wchar_t Class[16] = L"";
  GetClassNameW(Wnd, Class, 16);
  if (Pid == ProgramPid && IsWindowVisible(Wnd) && wcscmp(Class, L"#32770") == 0) EnumChildWindows(Wnd, PrintControl, 0);
  return TRUE;
}

BOOL CALLBACK PrintRows(HWND Wnd, LPARAM) {
  wchar_t Class[32] = L"";
  GetClassNameW(Wnd, Class, 32);
  if (_wcsicmp(Class, L"SysListView32") == 0 && IsWindowVisible(Wnd))
    std::printf("list view %#x: %ld rows\n", GetDlgCtrlID(Wnd), static_cast<long>(SendMessageW(Wnd, LVM_GETITEMCOUNT, 0, 0)));
  return TRUE;
}

BOOL CALLBACK FindChild(HWND Wnd, LPARAM Param) {
  auto* F = reinterpret_cast<TFind*>(Param);
  if (TextOf(Wnd) == F->Title) {
    F->Found = Wnd;
    return FALSE;
  }
  return TRUE;
}

// The sampler: answer times of WM_NULL, the longest kept with when it began.
std::atomic<bool> Sampling{true};
DWORD Longest, LongestAt, Samples, Over100, TimedOut;
// The same per phase of the steps; an answer counts in the phase in which its question was sent.
struct TPhase {
  std::string Name;
  DWORD Longest = 0, LongestAt = 0;
};
std::mutex PhaseLock;
std::vector<TPhase> Phases{{"start"}};
DWORD Started;

void Sample() {
  DWORD Next = GetTickCount();
  while (Sampling) {
    size_t Phase;
    {
      std::lock_guard G(PhaseLock);
      Phase = Phases.size() - 1;
    }
    const DWORD T0 = GetTickCount();
    DWORD_PTR Result;
    const bool Answered = SendMessageTimeoutW(MainWindow, WM_NULL, 0, 0, SMTO_NORMAL, AnswerTimeoutMs, &Result);
    const DWORD Took = GetTickCount() - T0;
    ++Samples;
    if (!Answered) ++TimedOut;
    if (Took > 100) ++Over100;
    if (Took > Longest) Longest = Took, LongestAt = T0 - Started;
    {
      std::lock_guard G(PhaseLock);
      TPhase& P = Phases[Phase];
      if (Took > P.Longest) P.Longest = Took, P.LongestAt = T0 - Started;
    }
    Next += SampleEveryMs;
    const DWORD Now = GetTickCount();
    if (static_cast<LONG>(Next - Now) > 0) Sleep(Next - Now);
    else Next = Now;
  }
}

bool WaitFor(const std::wstring& Title, bool Present, double Seconds) {
  const DWORD Deadline = GetTickCount() + static_cast<DWORD>(Seconds * 1000);
  while ((ProgramWindow(Title) != nullptr) != Present)
    if (static_cast<LONG>(GetTickCount() - Deadline) > 0) return false;
    else Sleep(50);
  return true;
}

BOOL CALLBACK FindClass(HWND Wnd, LPARAM Param) {
  auto* F = reinterpret_cast<TFind*>(Param);
  wchar_t Class[64] = L"";
  GetClassNameW(Wnd, Class, 64);
  if (F->Title == Class) {
    F->Found = Wnd;
    return FALSE;
  }
  return TRUE;
}

void PostKey(const std::string& Name, HWND Target) {
  if (!Target) Target = OpenMenu();
  if (!Target) {
    GUITHREADINFO Info{};
    Info.cbSize = sizeof Info;
    if (GetGUIThreadInfo(GuiThread, &Info)) Target = Info.hwndFocus ? Info.hwndFocus : Info.hwndActive;
  }
  if (!Target) Target = MainWindow;
  static const struct {
    const char* Name;
    WPARAM Key;
  } Keys[] = {{"down", VK_DOWN}, {"up", VK_UP},   {"left", VK_LEFT}, {"right", VK_RIGHT},
              {"enter", VK_RETURN}, {"esc", VK_ESCAPE}, {"tab", VK_TAB}, {"space", VK_SPACE}};
  for (const auto& K : Keys)
    if (Name == K.Name) {
      PostMessageW(Target, WM_KEYDOWN, K.Key, 1);
      PostMessageW(Target, WM_KEYUP, K.Key, 0xC0000001);
      return;
    }
  PostMessageW(Target, WM_CHAR, static_cast<unsigned char>(Name[0]), 1);
}

// The program's memory for the toolbar's answers, which carry pointers and so cannot cross processes.
class TRemoteBuffer {
public:
  TRemoteBuffer() : FProcess(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, ProgramPid)) {
    if (FProcess) FAt = VirtualAllocEx(FProcess, nullptr, Size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~TRemoteBuffer() {
    if (FAt) VirtualFreeEx(FProcess, FAt, 0, MEM_RELEASE);
    if (FProcess) CloseHandle(FProcess);
  }
  bool Valid() const { return FAt != nullptr; }
  LPARAM At() const { return reinterpret_cast<LPARAM>(FAt); }
  bool Read(void* To, size_t Bytes) const { return ReadProcessMemory(FProcess, FAt, To, std::min(Bytes, Size), nullptr); }
  static constexpr size_t Size = 4096;

private:
  HANDLE FProcess;
  void* FAt = nullptr;
};

bool ClickToolbarButton(HWND Window, const std::wstring& Text) {
  TFind F{L"ToolbarWindow32", false, nullptr};
  if (Window) EnumChildWindows(Window, FindClass, reinterpret_cast<LPARAM>(&F));
  TRemoteBuffer Buffer;
  if (!F.Found || !Buffer.Valid()) return false;
  const int Count = static_cast<int>(SendMessageW(F.Found, TB_BUTTONCOUNT, 0, 0));
  for (int I = 0; I < Count; ++I) {
    TBBUTTON B{};
    if (!SendMessageW(F.Found, TB_GETBUTTON, I, Buffer.At()) || !Buffer.Read(&B, sizeof B) || (B.fsStyle & BTNS_SEP)) continue;
    wchar_t Caption[256] = L"";
    const LRESULT N = SendMessageW(F.Found, TB_GETBUTTONTEXTW, B.idCommand, Buffer.At());
    if (N <= 0 || N >= 255 || !Buffer.Read(Caption, (N + 1) * sizeof(wchar_t))) continue;
    std::wstring Plain;
    for (int C = 0; C < N; ++C)
      if (Caption[C] != L'&') Plain += Caption[C];
    RECT R{};
    if (Plain != Text || !SendMessageW(F.Found, TB_GETITEMRECT, I, Buffer.At()) || !Buffer.Read(&R, sizeof R)) continue;
    const LPARAM Middle = MAKELPARAM((R.left + R.right) / 2, (R.top + R.bottom) / 2);
    PostMessageW(F.Found, WM_LBUTTONDOWN, MK_LBUTTON, Middle);
    // A drop-down button opens its menu on the press; the release would then reach the menu.
    for (int Try = 0; Try < 20 && !OpenMenu(); ++Try) Sleep(50);
    if (!OpenMenu()) PostMessageW(F.Found, WM_LBUTTONUP, 0, Middle);
    return true;
  }
  return false;
}

BOOL CALLBACK FindFileNameEdit(HWND Wnd, LPARAM Param) {
  wchar_t Class[16] = L"";
  GetClassNameW(Wnd, Class, 16);
  const int Id = GetDlgCtrlID(Wnd);
  if (_wcsicmp(Class, L"Edit") != 0 || (Id != 0x480 && Id != 0x47c)) return TRUE;
  *reinterpret_cast<HWND*>(Param) = Wnd;
  return FALSE;
}

// The system's file dialog: its file type list (cmb1), the file name (edt1, or the edit box inside
// cmb13) and OK.
bool ChooseFile(HWND Dialog, const std::wstring& Name, int Type) {
  if (!Dialog) return false;
  if (Type > 0) {
    HWND Types = GetDlgItem(Dialog, 0x470);
    if (!Types) return false;
    SendMessageW(Types, CB_SETCURSEL, Type - 1, 0);
    // Dialogs take the choice on either notification.
    for (WORD Code : {CBN_SELCHANGE, CBN_SELENDOK})
      SendMessageW(Dialog, WM_COMMAND, MAKEWPARAM(0x470, Code), reinterpret_cast<LPARAM>(Types));
  }
  HWND Edit = nullptr;
  EnumChildWindows(Dialog, FindFileNameEdit, reinterpret_cast<LPARAM>(&Edit));
  HWND OK = GetDlgItem(Dialog, IDOK);
  if (!Edit || !OK) return false;
  DWORD_PTR Result;
  SendMessageTimeoutW(Edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Name.c_str()), SMTO_NORMAL, 5000, &Result);
  PostMessageW(OK, BM_CLICK, 0, 0);
  return true;
}

// True once the window TITLE has been enabled, and its thread answering, for a second without a break,
// within Seconds: a command that disables the window, or holds its thread, has ended.
bool WaitIdle(const std::wstring& Title, double Seconds) {
  const DWORD Began = GetTickCount(), Deadline = Began + static_cast<DWORD>(Seconds * 1000);
  DWORD EnabledSince = Began, Disabled = 0;
  bool Was = true;
  while (static_cast<LONG>(GetTickCount() - Deadline) <= 0) {
    HWND W = ProgramWindow(Title);
    const DWORD Now = GetTickCount();
    DWORD_PTR Result;
    const bool Enabled = W && IsWindowEnabled(W) && SendMessageTimeoutW(W, WM_NULL, 0, 0, SMTO_NORMAL, 100, &Result);
    if (!Enabled) Disabled += GetTickCount() - Now + 50;
    if (Enabled && !Was) EnabledSince = Now;
    Was = Enabled;
    if (Enabled && Now - EnabledSince >= 1000) {
      std::printf("busy %ls: busy for about %.1f s, idle after %.1f s\n", Title.c_str(), Disabled / 1000.0,
                  (EnabledSince - Began) / 1000.0);
      return true;
    }
    Sleep(50);
  }
  return false;
}

void BeginPhase(const std::string& Name) {
  std::lock_guard G(PhaseLock);
  Phases.push_back({Name});
}

bool RunStep(const std::string& Step) {
  const size_t Eq = Step.find('=');
  const std::string Verb = Step.substr(0, Eq), Arg = Eq == std::string::npos ? "" : Step.substr(Eq + 1);
  const size_t Comma = Arg.rfind(',');
  const std::string Head = Comma == std::string::npos ? Arg : Arg.substr(0, Comma);
  const double Number = Comma == std::string::npos ? 30 : std::atof(Arg.c_str() + Comma + 1);
  if (Verb == "wait") {
    Sleep(static_cast<DWORD>(std::atof(Arg.c_str()) * 1000));
  } else if (Verb == "post") {
    PostMessageW(MainWindow, std::atoi(Head.c_str()), Comma == std::string::npos ? 0 : static_cast<WPARAM>(Number), 0);
  } else if (Verb == "key") {
    const size_t At = Arg.find('@'), Slash = Arg.find('/', At);
    HWND Control = nullptr;
    if (At != std::string::npos) {
      HWND Window = ProgramWindow(Wide(Arg.substr(At + 1, Slash - At - 1)));
      TFind F{Wide(Arg.substr(Slash + 1)), false, nullptr};
      if (Window) EnumChildWindows(Window, FindClass, reinterpret_cast<LPARAM>(&F));
      if (!(Control = F.Found)) {
        std::fprintf(stderr, "stall_probe: key %s: no such control\n", Arg.c_str());
        return false;
      }
    }
    PostKey(Arg.substr(0, At), Control);
  } else if (Verb == "until" || Verb == "gone") {
    if (!WaitFor(Wide(Head), Verb == "until", Number)) {
      std::fprintf(stderr, "stall_probe: %s %s: not within %g s\n", Verb.c_str(), Head.c_str(), Number);
      return false;
    }
  } else if (Verb == "click") {
    const size_t Slash = Arg.find('/');
    HWND Window = ProgramWindow(Wide(Arg.substr(0, Slash)));
    TFind F{Wide(Arg.substr(Slash + 1)), false, nullptr};
    if (Window) EnumChildWindows(Window, FindChild, reinterpret_cast<LPARAM>(&F));
    if (!F.Found) {
      std::fprintf(stderr, "stall_probe: click %s: no such button\n", Arg.c_str());
      return false;
    }
    wchar_t Class[16] = L"";
    GetClassNameW(F.Found, Class, 16);
    if (_wcsicmp(Class, L"Button") == 0) {
      PostMessageW(F.Found, BM_CLICK, 0, 0);
    } else {  // a label that takes clicks
      PostMessageW(F.Found, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
      PostMessageW(F.Found, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    }
  } else if (Verb == "button" || Verb == "file") {
    const size_t Slash = Arg.find('/');
    HWND Window = ProgramWindow(Wide(Arg.substr(0, Slash)));
    const bool Done = Verb == "button" ? ClickToolbarButton(Window, Wide(Arg.substr(Slash + 1)))
                                       : ChooseFile(Window, Wide(Head.substr(Slash + 1)), Comma == std::string::npos ? 0 : static_cast<int>(Number));
    if (!Done) {
      std::fprintf(stderr, "stall_probe: %s %s: no such window or control\n", Verb.c_str(), Arg.c_str());
      if (Window) EnumChildWindows(Window, PrintControl, 0);
      return false;
    }
  } else if (Verb == "busy") {
    if (!WaitIdle(Wide(Head), Comma == std::string::npos ? 60 : Number)) {
      std::fprintf(stderr, "stall_probe: busy %s: still disabled\n", Head.c_str());
      return false;
    }
  } else if (Verb == "phase") {
    BeginPhase(Arg);
  } else if (Verb == "windows") {
    EnumWindows(PrintWindow, 0);
  } else if (Verb == "rows") {
    if (HWND Window = ProgramWindow(Wide(Arg))) EnumChildWindows(Window, PrintRows, 0);
  } else if (Verb == "controls") {
    if (HWND Window = ProgramWindow(Wide(Arg))) EnumChildWindows(Window, PrintControl, 0);
  } else if (Verb == "close") {
    HWND Window = ProgramWindow(Wide(Arg));
    if (!Window) {
      std::fprintf(stderr, "stall_probe: close %s: no such window\n", Arg.c_str());
      return false;
    }
    PostMessageW(Window, WM_CLOSE, 0, 0);
  } else {
    std::fprintf(stderr, "stall_probe: unknown step %s\n", Step.c_str());
    return false;
  }
  return true;
}

// Ticks seen in Wine's message trace between From and To (tick counts, the trace's own clock). Every
// timer of the program fires on the GUI thread as WM_TIMER to one window, told apart by its id; those
// that fire about once a second are the sampling tick and its kin, and a gap in them longer than a
// second and a half stands for the ticks it lacks.
void CountTicks(const char* Path, DWORD From, DWORD To) {
  std::ifstream In(Path);
  char Thread[16];
  std::snprintf(Thread, sizeof Thread, ":%04lx:", static_cast<unsigned long>(GuiThread));
  std::string Line;
  std::map<std::string, std::vector<DWORD>> Fired;  // by window and timer id
  const std::string Mark = "(WM_TIMER) hwnd 0x";
  while (std::getline(In, Line)) {
    const size_t At = Line.find(Mark);
    if (At == std::string::npos || Line.find(":trace:msg:peek_message") == std::string::npos ||
        Line.find(Thread) == std::string::npos)
      continue;
    const DWORD When = static_cast<DWORD>(std::atof(Line.c_str()) * 1000 + 0.5);
    // The firings just outside the run bound the gaps that cross its ends.
    if (When + 1100 >= From && When <= To + 1100) Fired[Line.substr(At + Mark.size(), Line.find(" lp", At) - At - Mark.size())].push_back(When);
  }
  DWORD Missed = 0;
  size_t Timers = 0;
  for (const auto& [Timer, Times] : Fired) {
    if (Times.size() < 3) continue;
    std::vector<DWORD> Gaps;
    for (size_t I = 1; I < Times.size(); ++I) Gaps.push_back(Times[I] - Times[I - 1]);
    std::vector<DWORD> Sorted = Gaps;
    std::sort(Sorted.begin(), Sorted.end());
    const DWORD Median = Sorted[Sorted.size() / 2];
    if (Median < 900 || Median > 1100) continue;
    DWORD Lacking = 0;
    for (DWORD Gap : Gaps)
      if (Gap > 1500) Lacking += (Gap + 500) / 1000 - 1;
    ++Timers;
    Missed = std::max(Missed, Lacking);
    std::printf("one-second timer (window and id %s): fired %zu times, missed %lu, longest gap %lu ms\n", Timer.c_str(),
                Times.size(), static_cast<unsigned long>(Lacking), static_cast<unsigned long>(Sorted.back()));
  }
  if (Timers) std::printf("ticks missed: %lu\n", static_cast<unsigned long>(Missed));
  else std::printf("ticks missed: unknown (no one-second timer in the trace)\n");
}
}  // namespace

int main(int Argc, char** Argv) {
  const char* TicksPath = nullptr;
  std::vector<std::string> Steps;
  for (int I = 1; I < Argc; ++I)
    if (std::strncmp(Argv[I], "--ticks=", 8) == 0) TicksPath = Argv[I] + 8;
    else Steps.push_back(Argv[I]);
  for (int Try = 0; !MainWindow && Try < 600; ++Try) {
    EnumWindows(FindMain, 0);
    if (!MainWindow) Sleep(50);
  }
  if (!MainWindow) {
    std::fprintf(stderr, "stall_probe: the program's main window did not appear\n");
    return 2;
  }
  GuiThread = GetWindowThreadProcessId(MainWindow, &ProgramPid);
  Started = GetTickCount();
  std::thread Sampler(Sample);
  bool Ok = true;
  for (const std::string& S : Steps)
    if (!(Ok = RunStep(S))) {
      EnumWindows(PrintWindow, 0);  // what was shown instead, with a dialog's texts
      EnumWindows(PrintDialogTexts, 0);
      break;
    }
  Sampling = false;
  Sampler.join();
  if (Phases.size() > 1)
    for (const TPhase& P : Phases)
      std::printf("phase %s: longest %lu ms (at %.1f s)\n", P.Name.c_str(), static_cast<unsigned long>(P.Longest),
                  P.LongestAt / 1000.0);
  const DWORD Ended = GetTickCount();
  std::printf("probe: %.1f s, %lu answers, longest %lu ms (at %.1f s), over 100 ms: %lu, timed out: %lu\n",
              (Ended - Started) / 1000.0, static_cast<unsigned long>(Samples), static_cast<unsigned long>(Longest),
              LongestAt / 1000.0, static_cast<unsigned long>(Over100), static_cast<unsigned long>(TimedOut));
  if (TicksPath) CountTicks(TicksPath, Started, Ended);
  return Ok ? 0 : 1;
}
