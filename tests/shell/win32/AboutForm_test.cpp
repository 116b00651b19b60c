// The About box and the update window made for real, and the program version read from this test
// program's own version block (6.2.0.9).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "common/win32/Wide.h"
#include "engine/PrivateMessages.h"
#include "engine/Shared.h"
#include "shell/win32/AboutForm.h"
#include "shell/win32/ProgramVersion.h"
#include "shell/win32/UpdateCheckWindows.h"
#include "ui/win32/ProgressWindow.h"
#include "../../ui/win32/MessagePump.h"
#include "ui/win32/Application.h"

namespace {

// The condition is never true, so the pump runs for the whole time given in milliseconds and keeps
// the window painted. Without the variable this returns at once and the tests run at full speed.
void Hold() {
  if (const char* Ms = std::getenv("TRAFNIX_SCREENSHOT_MS")) PumpUntil([] { return false; }, std::atoi(Ms));
}

// A hidden form of the main window's class that writes down the update requests it gets.
class TFakeMainForm : public TForm {
public:
  std::vector<UINT> Received;

protected:
  void CreateParams(TCreateParams& Params) override {
    TForm::CreateParams(Params);
    // The About box looks for the main window by class name, so this form must be registered under
    // the same name to receive the request.
    Params.ClassName = ToWide(GetMainWindowClassName());
  }
  void WndProc(TMessage& M) override {
    TForm::WndProc(M);
    if (M.Msg == TM_CHECKUPDATESNOW) Received.push_back(M.Msg);
  }
};

// Fits texts of up to 511 characters and the closing zero; a longer one is cut.
std::string WindowText(HWND W) {
  wchar_t Buffer[512];
  GetWindowTextW(W, Buffer, 512);
  return FromWide(Buffer);
}

class AboutWin32 : public ::testing::Test {
protected:
  void SetUp() override { Application().Initialize(); }
};

TEST_F(AboutWin32, ProgramVersionComesFromTheVersionBlock) {
  const TProgramVersion V = GetProgramVersion();
  EXPECT_EQ((std::vector<int>{V.Major, V.Minor, V.Release, V.Build}), (std::vector<int>{6, 2, 0, 9}));
}

TEST_F(AboutWin32, ShowsTheFullVersionAndBuildKindAndOpensTheLinks) {
  TAboutForm* F = ShowAboutBox();
  std::vector<std::string> Opened;
  // Set before any link is pressed, so the addresses are collected here instead of being opened.
  F->OpenLink = [&](const std::string& A) { Opened.push_back(A); };
  EXPECT_EQ(WindowText(F->Handle()), "About Trafnix [PORTABLE BUILD]");
  const std::string Kind = sizeof(void*) == 8 ? "64-bit" : "32-bit";
  // Compares the beginning alone; the lines below the version may change freely.
  EXPECT_EQ(F->lblVerInfo.Text().rfind("Version 6.2.0 " + Kind + "\r\n", 0), 0u) << F->lblVerInfo.Text();
  EXPECT_EQ(F->bbCheckUpdates.Text(), "Check Updates");
  EXPECT_EQ(F->btOk.Text(), "&OK");
  // A press of the mouse on each link, as the user gives it.
  for (TLinkLabel* L : {&F->lblWww, &F->lblContact}) {
    // SendMessageW returns after the label has handled the message, so Opened is filled without
    // pumping. The point (2, 2) lies inside the label, near its corner.
    SendMessageW(L->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(L->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  }
  EXPECT_EQ(Opened, (std::vector<std::string>{MakerWebSite, MakerContactPage}));
  Hold();
  // F is not touched after this click: the form leaves the screen's list while messages are
  // pumped, and the pointer must not be relied on from then on.
  F->btOk.Click();
  EXPECT_TRUE(PumpUntil([] { return !Screen().FindForm<TAboutForm>(); }));
}

TEST_F(AboutWin32, CheckUpdatesClosesTheBoxAndReachesTheHiddenMainWindow) {
  TFakeMainForm Main;
  Main.Create();
  TAboutForm* F = ShowAboutBox();
  // FindWindowW also finds hidden windows. Checked before the click, because another window of
  // this class, such as that of a running copy of the program, would get the request in place of
  // Main.
  ASSERT_EQ(FindWindowW(ToWide(GetMainWindowClassName()).c_str(), nullptr), Main.Handle());
  F->bbCheckUpdates.Click();
  // Wine may take a second or two to hide the closing box on a display without a window manager.
  EXPECT_TRUE(PumpUntil([&] { return !Main.Received.empty() && !Screen().FindForm<TAboutForm>(); }, 10000));
  // The pump above stops at the first request, and this makes sure that a single click did not
  // send two.
  EXPECT_EQ(Main.Received.size(), 1u);
}

TEST_F(AboutWin32, UpdateWindowNamesBothVersionsAndItsButtonOpensThePage) {
  TUpdateCheck Check("", "");
  TUpdateFoundForm F(nullptr, Check, "6.2", "6.3", "http://127.0.0.1:1/products/trafnix/?from=auto");
  std::vector<std::string> Opened;
  // Replaces the opening of the page, so the address is compared as text and nothing is contacted.
  F.OpenPage = [&](const std::string& P) { Opened.push_back(P); };
  F.Create();
  EXPECT_EQ(WindowText(F.Handle()), "Update Found");
  EXPECT_EQ(F.Info.Text(), "New version of Trafnix is available!\r\n\r\nYour version: 6.2\r\nNew version: 6.3");
  EXPECT_EQ(F.Download.Text(), "&Download Now");
  // Create is enough for the texts and the click; the window is shown just for a screenshot.
  if (std::getenv("TRAFNIX_SCREENSHOT_MS")) {
    F.Show();
    Hold();
  }
  F.Download.Click();
  EXPECT_EQ(Opened, (std::vector<std::string>{"http://127.0.0.1:1/products/trafnix/?from=auto"}));
  // The button also has to set the result that ends a modal form, or the window would stay open
  // after the page was opened.
  EXPECT_EQ(F.ModalResult, mrOk);
}

TEST_F(AboutWin32, AWaitWindowOverAHiddenOwnerShowsOnTheScreensMiddle) {
  TUpdateCheck Check("", "");
  TWin32UpdateCheckHost Host(nullptr, Check);
  Host.ShowWait("Checking for Update ...");
  ASSERT_NE(Host.Wait(), nullptr);
  const HWND W = Host.Wait()->Form().Handle();
  EXPECT_TRUE(IsWindowVisible(W));
  RECT Area, R;
  // The work area leaves out the taskbar, so its middle can differ from that of the full screen.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &Area, 0);
  GetWindowRect(W, &R);
  // Halving whole numbers may lose a half on either side: edges 361 and 662 give 511 where an area
  // from 0 to 1024 gives 512.
  EXPECT_LE(std::abs((R.left + R.right) / 2 - (Area.left + Area.right) / 2), 1);
  EXPECT_EQ(WindowText(Host.Wait()->Form().Info.Handle()), "Checking for Update ...");
  Host.HideWait();
  // Hiding drops the wait window altogether, so the handle in W is not used after HideWait.
  EXPECT_EQ(Host.Wait(), nullptr);
}

}  // namespace
