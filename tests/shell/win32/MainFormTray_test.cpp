// The tray menu, the icon's clicks, the hot keys, the language menu and the dial-up features of the
// main window in this process; RAS is scripted, so nothing is ever dialled.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../../common/TempFolder.h"
#include "../../engine/FakeRas.h"
#include "../../ui/win32/MessagePump.h"
#include "../../ui/win32/OwnDialog.h"
#include "common/Exceptions.h"
#include "common/Language.h"
#include "common/win32/Wide.h"
#include "engine/ConfigStore.h"
#include "engine/DiskDB.h"
#include "engine/PrivateMessages.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "platform/Process.h"
#include "shell/ProgramEntry.h"
#include "shell/win32/MainForm.h"
#include "ui/win32/Application.h"
#include "MainFormFixture.h"
#include "TickFakes.h"

namespace {

class MainFormTrayWin32 : public TMainFormTest {
protected:
  void SetUp() override {
    TMainFormTest::SetUp();
    // The tests look at the errors themselves.
    Application().OnException = [this](const std::string& M) { Errors.push_back(M); };
  }
  void TearDown() override {
    if (Main && !Main->Life().IsShutDown()) Main->ShutdownAndExit();
    Application().ProcessMessages();
    TMainFormTest::TearDown();
    ReadOnlyMode = false;
  }

  TMainTrafnixForm* StartMain() {
    Main = Application().CreateForm<TMainTrafnixForm>(std::make_unique<TCountingAdapters>());
    Main->Ras = &Ras;
    Main->CreateGraphForm();
    Main->ApplySettings();
    return Main;
  }

  TFakeRas Ras;
  TMainTrafnixForm* Main = nullptr;
  std::vector<std::string> Errors;
};

// The popup menu of this process, while it is open.
BOOL CALLBACK TakeOwnPopupMenu(HWND W, LPARAM P) {
  DWORD Pid = 0;
  GetWindowThreadProcessId(W, &Pid);
  wchar_t Class[16] = {};
  GetClassNameW(W, Class, 16);
  if (Pid == GetCurrentProcessId() && std::wstring(Class) == L"#32768" && IsWindowVisible(W)) {
    *reinterpret_cast<HWND*>(P) = W;
    return FALSE;
  }
  return TRUE;
}

HWND OwnPopupMenu() {
  HWND Found = nullptr;
  EnumWindows(TakeOwnPopupMenu, reinterpret_cast<LPARAM>(&Found));
  return Found;
}

struct TShownItem {
  std::string Caption;  // "-" for a separator
  UINT State = 0;
  UINT Type = 0;
  HMENU Submenu = nullptr;
};

std::vector<TShownItem> ReadMenu(HMENU Menu) {
  std::vector<TShownItem> Items;
  for (int I = 0, N = GetMenuItemCount(Menu); I < N; ++I) {
    wchar_t Text[128] = {};
    MENUITEMINFOW Info{};
    Info.cbSize = sizeof Info;
    Info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
    Info.dwTypeData = Text;
    Info.cch = 128;
    GetMenuItemInfoW(Menu, I, TRUE, &Info);
    Items.push_back({(Info.fType & MFT_SEPARATOR) ? "-" : FromWide(Text), Info.fState, Info.fType, Info.hSubMenu});
  }
  return Items;
}

std::vector<std::string> CaptionsOf(const std::vector<TShownItem>& Items) {
  std::vector<std::string> Out;
  for (const auto& I : Items) Out.push_back(I.Caption);
  return Out;
}

// Posted to the menu, whose loop reads this thread's queue.
void PressKey(HWND Menu, WORD Key) {
  PostMessageW(Menu, WM_KEYDOWN, Key, 1);
  PostMessageW(Menu, WM_KEYUP, Key, 0xC0000001);
}

// Opens the tray menu and runs Inspect on it once it is up, inside its loop; Inspect chooses or
// closes it.
void WithTrayMenu(TMainTrafnixForm& Main, const std::function<void(HWND Window, HMENU Menu)>& Inspect) {
  TTimer T;
  bool Done = false;
  T.SetInterval(100);
  T.OnTimer = [&] {
    const HWND W = OwnPopupMenu();
    if (!W || Done) return;
    Done = true;
    Inspect(W, reinterpret_cast<HMENU>(SendMessageW(W, MN_GETHMENU, 0, 0)));
  };
  // As a second start asks the running copy.
  PostMessageW(Main.Handle(), TM_SHOWTRAYMENU, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return Done; }, 10000)) << "no tray menu";
  EXPECT_TRUE(PumpUntil([] { return OwnPopupMenu() == nullptr; }, 5000)) << "the menu stayed open";
}

TEST_F(MainFormTrayWin32, TheMenuShowsItsItemsAndRunsTheChosenOne) {
  ShowDialupFeatures = true;
  Ras.Entries = {"Work", "Home"};
  Ras.Connect("Work");
  StartMain();
  WithTrayMenu(*Main, [&](HWND W, HMENU Menu) {
    const auto Top = ReadMenu(Menu);
    EXPECT_EQ(CaptionsOf(Top),
              (std::vector<std::string>{"Show &Graph", "&Speed Meter...", "&Usage Report", "&Quota...", "&Settings...",
                                        "&Tools", "Dial-up", "-", "&Help", "Trafnix", "&Exit"}));
    EXPECT_TRUE(Top[0].State & MFS_DEFAULT);
    EXPECT_EQ(CaptionsOf(ReadMenu(Top[5].Submenu)),
              (std::vector<std::string>{"&Trace Route...", "&Ping...", "&NetStat", "Connection Monitor"}));
    const auto Dialup = ReadMenu(Top[6].Submenu);
    EXPECT_EQ(CaptionsOf(Dialup), (std::vector<std::string>{"Home", "Work", "-", "Drop all dial-up connections"}));
    EXPECT_FALSE(Dialup[0].State & MFS_CHECKED);
    EXPECT_TRUE(Dialup[1].State & MFS_CHECKED);
    const auto Product = ReadMenu(Top[9].Submenu);
    EXPECT_EQ(CaptionsOf(Product), (std::vector<std::string>{"&Language", "&About Trafnix"}));
    const auto Languages = ReadMenu(Product[0].Submenu);
    // Every language of the program's file, alphabetically, then a separator and the file item.
    ASSERT_EQ(Languages.size(), Language().GetLanguageList().size() + 2);
    EXPECT_EQ(Languages.front().Caption, "Arabic");
    const auto English = std::find_if(Languages.begin(), Languages.end(), [](const auto& I) { return I.Caption == "English"; });
    ASSERT_NE(English, Languages.end());
    EXPECT_TRUE(English->Type & MFT_RADIOCHECK);
    EXPECT_EQ(Languages.back().Caption, "Open File...");
    // The first item: the graph comes up.
    PressKey(W, VK_DOWN);
    PressKey(W, VK_RETURN);
  });
  EXPECT_TRUE(PumpUntil([&] { return Main->GraphForm()->Visible(); }));
  EXPECT_TRUE(Main->GraphToggleChecked());

  // Shown now: the toggle reads "Hide", and Reset Graph is offered.
  WithTrayMenu(*Main, [&](HWND, HMENU Menu) {
    const auto Top = ReadMenu(Menu);
    EXPECT_EQ(Top[0].Caption, "Hide &Graph");
    EXPECT_EQ(Top[1].Caption, "&Reset Graph");
    EndMenu();
  });
  // A connected entry of the submenu hangs up; the other one dials, without launching anything.
  Main->RunTrayCommand(TTrayCommand(tcDialupEntry + 1));
  Main->RunTrayCommand(TTrayCommand(tcDialupEntry + 0));
  EXPECT_EQ(Ras.Log(), (std::vector<std::string>{"hangup Work", "dial Home"}));
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(MainFormTrayWin32, ReadOnlyModeHasNoSettingsAndNoExit) {
  ReadOnlyMode = true;
  StartMain();
  WithTrayMenu(*Main, [&](HWND, HMENU Menu) {
    const auto Captions = CaptionsOf(ReadMenu(Menu));
    EXPECT_EQ(std::count(Captions.begin(), Captions.end(), "&Settings..."), 0);
    EXPECT_EQ(std::count(Captions.begin(), Captions.end(), "&Exit"), 0);
    EXPECT_EQ(Captions.back(), "Trafnix");
    EndMenu();
  });
  Main->ActionExitExecute();
  Application().ProcessMessages();
  EXPECT_FALSE(Main->Life().IsShutDown());
}

TEST_F(MainFormTrayWin32, ASingleClickWaitsAndADoubleClickRunsOnlyItsOwnCommand) {
  TrayIconMode = 3;             // the graph
  TrayIconDoubleClickMode = 1;  // the graph as well: a dropped click would toggle it twice
  StartMain();
  const HWND Icon = Main->TrayIcon.Handle();
  auto Mouse = [&](UINT Msg) { SendMessageW(Icon, TTrayIcon::CallbackMessage, 0, Msg); };
  Mouse(WM_LBUTTONDOWN);
  Mouse(WM_LBUTTONUP);
  EXPECT_TRUE(Main->TimerClick.Enabled());
  EXPECT_EQ(Main->TimerClick.Interval(), GetDoubleClickTime());
  EXPECT_FALSE(Main->GraphToggleChecked());  // not yet
  Mouse(WM_LBUTTONDBLCLK);
  Mouse(WM_LBUTTONUP);
  EXPECT_FALSE(Main->TimerClick.Enabled());
  EXPECT_TRUE(Main->GraphToggleChecked());
  Sleep(GetDoubleClickTime() + 100);
  Application().ProcessMessages();
  EXPECT_TRUE(Main->GraphToggleChecked());  // the click's command was dropped

  // A single click alone runs after the double-click time.
  Mouse(WM_LBUTTONDOWN);
  Mouse(WM_LBUTTONUP);
  EXPECT_TRUE(PumpUntil([&] { return !Main->GraphToggleChecked(); }, GetDoubleClickTime() + 3000));
  EXPECT_FALSE(Main->TimerClick.Enabled());

  // Nothing on the double click: the click acts at once.
  TrayIconDoubleClickMode = 2;
  Mouse(WM_LBUTTONDOWN);
  Mouse(WM_LBUTTONUP);
  EXPECT_TRUE(Main->GraphToggleChecked());
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(MainFormTrayWin32, HotKeysFollowTheSettingsAndRunTheirCommands) {
  const uint16_t Graph = 0x2000 | 0x4000 | 0x8000 | 0x7A;  // Shift+Ctrl+Alt+F11
  const uint16_t Usage = 0x2000 | 0x4000 | 0x8000 | 0x7B;
  GraphShortCut = Graph;
  UsageShortCut = Usage;
  StartMain();
  EXPECT_EQ(Main->RegisteredHotKeys(), (std::vector<int>{1, 2}));
  PostMessageW(Main->Handle(), WM_HOTKEY, 1, 0);
  EXPECT_TRUE(PumpUntil([&] { return Main->GraphToggleChecked(); }));

  // Click-through: only while the graph is see-through.
  EXPECT_FALSE(EnableClickThrough);
  std::vector<bool> Told;
  Main->OnClickThroughChanged = [&](bool On) { Told.push_back(On); };
  Main->HandleHotKey(0);
  EXPECT_FALSE(EnableClickThrough);
  EnableTransparent = true;
  Main->HandleHotKey(0);
  EXPECT_TRUE(EnableClickThrough);
  EXPECT_EQ(Told, std::vector<bool>{true});

  // A hot key set to 0 and applied is released: another window can take it now.
  GraphShortCut = 0;
  Main->ApplySettings();
  EXPECT_EQ(Main->RegisteredHotKeys(), (std::vector<int>{2}));
  const THotKey K = SplitShortCut(7, Graph);
  EXPECT_TRUE(RegisterHotKey(nullptr, 7, K.Modifiers, K.Key));
  // Taken by someone else: the error box, and the other hot key still works.
  GraphShortCut = Graph;
  TTimer Closer;
  std::string BoxText;
  Closer.SetInterval(200);
  Closer.OnTimer = [&] {
    if (const HWND Box = FindOwnDialog()) {
      wchar_t Text[256] = {};
      GetDlgItemTextW(Box, 0xFFFF, Text, 256);
      BoxText = FromWide(Text);
      PostMessageW(Box, WM_COMMAND, IDOK, 0);
    }
  };
  Main->ApplySettings();
  UnregisterHotKey(nullptr, 7);
  EXPECT_EQ(Main->RegisteredHotKeys(), (std::vector<int>{2}));
  EXPECT_NE(BoxText.find("Cannot use Shift+Ctrl+Alt+F11 as a hotkey"), std::string::npos) << BoxText;
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// The quota windows of this process that are shown.
BOOL CALLBACK CountQuotaWindows(HWND W, LPARAM P) {
  DWORD Pid = 0;
  GetWindowThreadProcessId(W, &Pid);
  wchar_t Caption[32] = {};
  GetWindowTextW(W, Caption, 32);
  if (Pid == GetCurrentProcessId() && IsWindowVisible(W) && std::wstring(Caption) == L"My Quota")
    reinterpret_cast<std::vector<HWND>*>(P)->push_back(W);
  return TRUE;
}

TEST_F(MainFormTrayWin32, AHeldUsageHotKeyOpensOneQuotaWindow) {
  TTempFolder Dir;
  DiskDB = TDiskDB::OpenDatabase(Dir.File("usage.db"));  // the report the quota window shows
  UsageShortCut = 0x2000 | 0x4000 | 0x8000 | 0x7B;
  UsageHotkeyOpensQuota = true;
  StartMain();
  ASSERT_EQ(Main->RegisteredHotKeys(), (std::vector<int>{2}));
  // Presses that arrive while the quota window's own loop runs.
  for (int I = 0; I < 3; ++I) PostMessageW(Main->Handle(), WM_HOTKEY, 2, 0);
  size_t MostShown = 0;
  int Ticks = 0;
  TTimer Closer;
  Closer.SetInterval(100);
  Closer.OnTimer = [&] {
    std::vector<HWND> Shown;
    EnumWindows(CountQuotaWindows, reinterpret_cast<LPARAM>(&Shown));
    MostShown = std::max(MostShown, Shown.size());
    // A few looks first, so the presses behind the first one have all been delivered.
    if (++Ticks >= 5)
      for (HWND W : Shown) PostMessageW(W, WM_CLOSE, 0, 0);
  };
  Closer.SetEnabled(true);
  EXPECT_TRUE(PumpUntil([&] { return Ticks >= 8; }));
  Closer.SetEnabled(false);
  EXPECT_EQ(MostShown, 1u);
  UsageHotkeyOpensQuota = false;
  DiskDB.reset();
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(MainFormTrayWin32, TheClickBalloonNamesTheDialupConnectionsWithTheirSpeed) {
  TrayIconMode = 0;             // the current rate
  TrayIconDoubleClickMode = 2;  // nothing on a double click: the click acts at once
  StartMain();
  Ras.Connect("Home").Stats.Bps = 56000;
  auto Click = [&] {
    for (UINT M : {WM_LBUTTONDOWN, WM_LBUTTONUP})
      SendMessageW(Main->TrayIcon.Handle(), TTrayIcon::CallbackMessage, 0, M);
    return Main->TrayIcon.BalloonHint;
  };
  EXPECT_EQ(Click().substr(0, 18), "Home 56.0 kbit\r\n\r\n");
  ShowDialupSpeedInTooltip = false;  // the hidden option
  EXPECT_EQ(Click().find("Home"), std::string::npos);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST_F(MainFormTrayWin32, TheLanguageMenuTranslatesAndABadFileKeepsTheLanguage) {
  Language().SetLanguage("English");  // as the program's entry does before the window exists
  StartMain();
  const TLanguageMenu& Menu = Main->LanguageMenu();
  ASSERT_GE(Menu.CheckedIndex(), 0);
  EXPECT_EQ(Menu.Names()[Menu.CheckedIndex()], Language().LanguageName());
  int Translated = 0;
  Main->UITexts.AddCaption("test.caption", "Settings", [&](const std::string&) { ++Translated; });
  Main->RunTrayCommand(TTrayCommand(tcLanguage + Menu.CheckedIndex()));
  EXPECT_EQ(Translated, 1);

  TTempFolder Dir;
  const std::string Bad = Dir.File("two.ini");
  std::ofstream(Bad) << "[A]\nSettings = a\n[B]\nSettings = b\n";
  const std::string Before = Language().LanguageName();
  Main->ChooseLanguageFile = [&](std::string& F) {
    F = Bad;
    return true;
  };
  // The error goes to the caller (the menu's barrier shows it); nothing else changes.
  EXPECT_THROW(Main->RunTrayCommand(tcOpenLanguageFile), Exception);
  EXPECT_EQ(Language().LanguageName(), Before);
  EXPECT_FALSE(Language().LoadedFromFile());
  EXPECT_EQ(Translated, 1);
  Main->UITexts.Remove("test.caption");
}

TEST_F(MainFormTrayWin32, TheStartUpDialLaunchesTheListAndATrayDialDoesNot) {
  TTempFolder Dir;
  const std::string Marker = Dir.File("launched.txt");
  wchar_t System[MAX_PATH] = {};
  GetSystemDirectoryW(System, MAX_PATH);
  const std::string Cmd = FromWide(System) + "\\cmd.exe";
  Ras.Entries = {"Home"};
  Ras.OnDial = [](TFakeRas& R, const std::string& E) {
    R.Connect(E);
    return true;
  };
  DialRasEntry = true;
  DialRasName = "Home";
  DialLaunchApps = {Cmd + " /c echo up> \"" + Marker + "\""};
  DialUpAutoConnectDelay = 1;  // the tick asks for it once, on its second sample
  StartMain();
  EXPECT_TRUE(PumpUntil([&] { return std::filesystem::exists(Marker); }, 15000)) << "the launch list did not run";
  EXPECT_EQ(Ras.Log(), std::vector<std::string>{"dial Home"});

  std::filesystem::remove(Marker);
  Ras.Drop("Home");
  ShowDialupFeatures = true;
  WithTrayMenu(*Main, [](HWND, HMENU) { EndMenu(); });
  Main->RunTrayCommand(TTrayCommand(tcDialupEntry + 0));
  Sleep(1500);
  EXPECT_FALSE(std::filesystem::exists(Marker));
  EXPECT_EQ(Ras.Log().size(), 2u);

  // Off: the start-up dial does nothing.
  DialRasEntry = false;
  PostMessageW(Main->Handle(), TM_AUTODIAL, 0, 0);
  Application().ProcessMessages();
  EXPECT_EQ(Ras.Log().size(), 2u);
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

// A 16 x 16 icon file of one colour.
std::string SolidIconFile(uint32_t Argb) {
  std::string F;
  auto Put = [&F](uint32_t V, int Bytes) {
    for (int I = 0; I < Bytes; ++I) F += static_cast<char>((V >> (8 * I)) & 0xFF);
  };
  const uint32_t ImageSize = 40 + 16 * 16 * 4 + 16 * 4;
  Put(0, 2), Put(1, 2), Put(1, 2);                                   // icon directory, one image
  Put(16, 1), Put(16, 1), Put(0, 1), Put(0, 1), Put(1, 2), Put(32, 2);  // 16 x 16, 32 bits
  Put(ImageSize, 4), Put(22, 4);
  Put(40, 4), Put(16, 4), Put(32, 4), Put(1, 2), Put(32, 2), Put(0, 4), Put(0, 4);  // colour + mask rows
  Put(0, 4), Put(0, 4), Put(0, 4), Put(0, 4);
  for (int I = 0; I < 16 * 16; ++I) Put(Argb, 4);
  for (int I = 0; I < 16; ++I) Put(0, 4);  // mask: all shown
  return F;
}

TEST_F(MainFormTrayWin32, AnIconFileBesideTheProgramBecomesItsIcon) {
  std::string Ico = ProgramPath();
  Ico.replace(Ico.size() - 4, 4, ".ico");
  std::ofstream(std::filesystem::u8path(Ico), std::ios::binary) << SolidIconFile(0xFFFF0000);
  StartMain();
  const HICON Custom = Application().Icon();
  EXPECT_NE(Custom, LoadIconW(nullptr, reinterpret_cast<LPCWSTR>(IDI_APPLICATION)));
  ICONINFO Info{};
  ASSERT_TRUE(GetIconInfo(Custom, &Info));
  BITMAPINFO BI{};
  BI.bmiHeader.biSize = sizeof BI.bmiHeader;
  BI.bmiHeader.biWidth = 16;
  BI.bmiHeader.biHeight = -16;
  BI.bmiHeader.biPlanes = 1;
  BI.bmiHeader.biBitCount = 32;
  std::vector<uint32_t> Px(16 * 16);
  const HDC DC = GetDC(nullptr);
  GetDIBits(DC, Info.hbmColor, 0, 16, Px.data(), &BI, DIB_RGB_COLORS);
  ReleaseDC(nullptr, DC);
  EXPECT_EQ(Px[8 * 16 + 8] & 0xFFFFFF, 0xFF0000u);  // the file's red
  DeleteObject(Info.hbmColor);
  DeleteObject(Info.hbmMask);

  // A file that is no icon: the loader's error.
  std::ofstream(std::filesystem::u8path(Ico), std::ios::binary | std::ios::trunc) << "not an icon";
  EXPECT_THROW(Main->LoadCustomIcon(), Exception);
  std::filesystem::remove(std::filesystem::u8path(Ico));
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

}  // namespace
