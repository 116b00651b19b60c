// The graph window and the tray mini graph as the main window drives them, in this process.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "../../engine/FakeIPHelper.h"
#include "common/win32/Wide.h"
#include "engine/ConfigStore.h"
#include "engine/DiskDB.h"
#include "engine/MonitoredConnections.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "shell/win32/GraphIconStyle.h"
#include "shell/win32/MainForm.h"
#include "ui/HighDPI.h"
#include "ui/win32/Application.h"
#include "MainFormFixture.h"
#include "TickFakes.h"

namespace {

class MainFormGraphWin32 : public TMainFormTest {
protected:
  TMainTrafnixForm* StartMain() {
    auto* Main = Application().CreateForm<TMainTrafnixForm>(std::make_unique<TCountingAdapters>());
    Main->CreateGraphForm();
    Main->ApplySettings();
    return Main;
  }

  // Runs Steps one every Interval inside the message loop; the last one should end it.
  void RunScript(uint32_t Interval, std::vector<std::function<void()>> Steps) {
    TScript Script(Interval, std::move(Steps));
    Application().Run();
  }
};

std::string WindowText(HWND W) {
  wchar_t Text[256] = {};
  GetWindowTextW(W, Text, 256);
  return FromWide(Text);
}

// The colour pixels of an icon, top down, 0xAARRGGBB.
std::vector<uint32_t> IconPixels(HICON Icon, int& Width, int& Height) {
  ICONINFO Info{};
  if (!GetIconInfo(Icon, &Info)) return {};
  BITMAP B{};
  GetObjectW(Info.hbmColor, sizeof B, &B);
  Width = B.bmWidth, Height = B.bmHeight;
  std::vector<uint32_t> Px(static_cast<size_t>(Width) * Height);
  BITMAPINFO BI{};
  BI.bmiHeader = {sizeof BI.bmiHeader, Width, -Height, 1, 32, BI_RGB};
  HDC DC = GetDC(nullptr);
  GetDIBits(DC, Info.hbmColor, 0, Height, Px.data(), &BI, DIB_RGB_COLORS);
  ReleaseDC(nullptr, DC);
  DeleteObject(Info.hbmColor);
  DeleteObject(Info.hbmMask);
  return Px;
}

uint32_t Rgb(int32_t Color) {
  return 0xFF000000u | ((Color & 0xFF) << 16) | (Color & 0xFF00) | ((Color >> 16) & 0xFF);
}

// The system's address-change notice, which never comes under Wine: the list is rebuilt by hand.
class TIdleWatch : public IAddressChangeWatch {
public:
  void Arm() override {}
  bool IsArmed() const override { return false; }
  bool Completed() override { return false; }
  void Rearm() override {}
};

TEST_F(MainFormGraphWin32, TheGraphCaptionFollowsEveryRebuildOfTheList) {
  const char* const Guid = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
  InterfaceGuid = Guid;
  TFakeIPHelper Helper;
  Helper.IfTable2 = {FakeEthernetRow(4, Guid, 0, 0, "Office LAN")};
  auto Adapters = std::make_unique<TMonitoredConnections>(Helper, TOSVersion{6, 1}, std::make_unique<TIdleWatch>());
  TMonitoredConnections& List = *Adapters;
  auto* Main = Application().CreateForm<TMainTrafnixForm>(std::move(Adapters));
  Main->CreateGraphForm();
  List.Open();
  Main->ApplySettings();
  Main->UpdateGraphCaption();
  EXPECT_EQ(WindowText(Main->GraphForm()->Handle()), "Trafnix (Office LAN)");
  // The adapter goes away; the settings window was never opened.
  Helper.IfTable2.clear();
  List.RefreshList();
  EXPECT_EQ(WindowText(Main->GraphForm()->Handle()), "Trafnix (Not Available)");
  Helper.IfTable2 = {FakeEthernetRow(7, Guid, 0, 0, "Docking station")};
  List.RefreshList();
  EXPECT_EQ(WindowText(Main->GraphForm()->Handle()), "Trafnix (Docking station)");
  Main->ShutdownAndExit();
  Application().ProcessMessages();
}

TEST_F(MainFormGraphWin32, GraphWindowFollowsSettingsToggleAndExit) {
  FixedScale = true;
  FixedScaleValue = 10;
  FixedScaleUnit = 5;  // Mbit
  Unit = 1;
  EnableCaption = true;
  LineType = 2;
  TMainTrafnixForm* Main = StartMain();
  TGraphForm* G = Main->GraphForm();
  ASSERT_NE(G, nullptr);
  EXPECT_FALSE(G->Visible());  // created hidden
  EXPECT_EQ(G->Histogram().MaxValue(), 10000000u);
  ASSERT_NE(Main->TrayHistogram(), nullptr);
  EXPECT_EQ(Main->TrayHistogram()->MaxValue(), 10000000u);
  EXPECT_EQ(Main->GetMaxInRate(), 1250000u);
  EXPECT_EQ(WindowText(G->Handle()), "Trafnix (eth)");
  // The numbers need less height than the graph; the limit is the window's outer size.
  MINMAXINFO Limits{};
  SendMessageW(G->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&Limits));
  EXPECT_EQ(Limits.ptMinTrackSize.x, 80);
  EXPECT_EQ(Limits.ptMinTrackSize.y, GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) + 25);

  FixedScale = false;
  Main->ApplySettings();
  EXPECT_EQ(G->Histogram().MaxValue(), 0u);  // automatic again

  RunScript(1200, {[&] {
                     Main->ActionToggleGraphExecute();
                     EXPECT_TRUE(G->Visible());
                     EXPECT_TRUE(Main->GraphToggleChecked());
                   },
                   [&] {
                     EXPECT_GT(G->Histogram().SampleCount(), 0);  // the tick feeds the window
                     Main->ActionToggleGraphExecute();
                     EXPECT_FALSE(G->Visible());
                     EXPECT_FALSE(Main->GraphToggleChecked());
                     Main->ActionToggleGraphExecute();
                   },
                   [&] {
                     DisplayOnStartup = false;
                     Main->ShutdownAndExit();
                   }});
  // Open at the end: shown again at the next start.
  EXPECT_TRUE(DisplayOnStartup);
  EXPECT_EQ(Main->GraphForm(), nullptr);
  EXPECT_EQ(Main->TrayHistogram(), nullptr);
}

TEST_F(MainFormGraphWin32, TrayIconShowsThickBarsOfTheLastSample) {
  ShowInTray = true;
  GraphIconType = 1;
  FixedScale = true;
  FixedScaleValue = 8;
  FixedScaleUnit = 4;  // kbit: 1000 bytes a second
  ColorBack = 0xFFFFFF;
  ColorDataIn = 0x0000FF;
  ColorDataOut = 0x00FF00;
  ColorDataFrame = 0x808080;
  TMainTrafnixForm* Main = StartMain();
  std::vector<uint32_t> Px;
  int W = 0, H = 0;
  RunScript(2500, {[&] {
                     Px = IconPixels(Main->TrayIcon.CurrentIcon(), W, H);
                     Main->ShutdownAndExit();
                   }});
  ASSERT_EQ(W, GetSystemMetrics(SM_CXSMICON));
  ASSERT_EQ(Px.size(), size_t(W) * H);
  auto At = [&](int X, int Y) { return Px[Y * W + X]; };
  const int Bottom = H - 2, Right = W - 2;
  // Received at the full scale: every segment; sent at half: the lower half of them.
  const int Segments = (H - 4) / 3;
  EXPECT_EQ(At(2, Bottom - 1), Rgb(ColorDataIn));
  EXPECT_EQ(At(6, Bottom - 3 * (Segments - 1) - 2), Rgb(ColorDataIn));
  EXPECT_EQ(At(2, Bottom - 3), Rgb(ColorBack));  // the gap between segments
  EXPECT_EQ(At(Right - 1, Bottom - 1), Rgb(ColorDataOut));
  EXPECT_EQ(At(Right - 6, Bottom - 3 * (Segments / 2 - 1) - 1), Rgb(ColorDataOut));
  EXPECT_EQ(At(Right - 1, Bottom - 3 * (Segments / 2) - 1), Rgb(ColorBack));
  EXPECT_EQ(At(W / 2, 0), Rgb(ColorDataFrame));
  EXPECT_EQ(At(0, 0) >> 24, 0u);  // a transparent corner
}

// The pictures of the tray-icon style box, in the graph colours: a histogram over the back colour,
// bars inside the frame; thick and thin bars differ.
TEST(GraphIconStyle, EachStyleHasAPictureInTheGraphColours) {
  ResetSettingsToDefaults();
  ColorBack = 0xFFFFFF, ColorDataIn = 0x0000FF, ColorDataOut = 0x00A000, ColorDataBoth = 0xFF0000;
  ColorDataFrame = 0x808080;
  TDIBBitmap Pictures[3];
  for (uint8_t Style : {giHistogram, giThickBars, giThinBars}) PaintGraphIconStyle(Pictures[Style], Style);
  const TDIBBitmap& H = Pictures[giHistogram];
  ASSERT_EQ(H.Width(), ScaleByDPI(16));
  EXPECT_EQ(H.PixelColor(0, 0), 0xFFFFFFu);
  EXPECT_EQ(H.PixelColor(0, H.Height() - 1), 0xFF0000u);
  auto Count = [](const TDIBBitmap& B, TColor C) {
    int N = 0;
    for (int Y = 0; Y < B.Height(); ++Y)
      for (int X = 0; X < B.Width(); ++X) N += B.PixelColor(X, Y) == C;
    return N;
  };
  EXPECT_GT(Count(H, 0x0000FF), 0);
  for (uint8_t Style : {giThickBars, giThinBars}) {
    SCOPED_TRACE(Style);
    EXPECT_EQ(Pictures[Style].PixelColor(0, 0), 0x808080u);
    EXPECT_GT(Count(Pictures[Style], 0x0000FF), Count(Pictures[Style], 0x00A000));  // received 3/4, sent 1/2
  }
  EXPECT_NE(Count(Pictures[giThickBars], 0x0000FF), Count(Pictures[giThinBars], 0x0000FF));
  ResetSettingsToDefaults();
}

TEST_F(MainFormGraphWin32, TrayIconAsMiniGraphAndABackgroundPicture) {
  ShowInTray = true;
  GraphIconType = 0;
  TMainTrafnixForm* Main = StartMain();
  HICON First = nullptr;
  RunScript(1500, {[&] { First = Main->TrayIcon.CurrentIcon(); },
                   [&] {
                     EXPECT_NE(First, nullptr);
                     int W = 0, H = 0;
                     const std::vector<uint32_t> Px = IconPixels(Main->TrayIcon.CurrentIcon(), W, H);
                     EXPECT_EQ(W, GetSystemMetrics(SM_CXSMICON));
                     ASSERT_FALSE(Px.empty());
                     EXPECT_EQ(Px[0] >> 24, 0xFFu);  // opaque everywhere
                     // A picture behind the graph window's graph: loaded, then dropped when turned off.
                     TDIBBitmap Picture;
                     Picture.SetSize(7, 5);
                     const std::string File = std::string(TRAFNIX_TEST_DATA) + "/back-image.bmp";
                     Picture.SaveToFile(File);
                     THistogram& G = Main->GraphForm()->Histogram();
                     Main->LoadGraphBackImage(G, true, File);
                     EXPECT_EQ(G.BackImage().Width(), 7);
                     EXPECT_EQ(G.BackImage().Height(), 5);
                     Main->LoadGraphBackImage(G, false, File);
                     EXPECT_TRUE(G.BackImage().Empty());
                     Main->LoadGraphBackImage(G, true, File + ".missing");
                     EXPECT_TRUE(G.BackImage().Empty());
                     std::remove(File.c_str());
                     Main->ShutdownAndExit();
                   }});
}

// A maximised window in front hides the graph; the graph comes back when it goes. The desktop in
// front never counts.
TEST_F(MainFormGraphWin32, FullScreenProgramHidesTheGraphForAWhile) {
  HideGraphOnFullScreen = true;
  TMainTrafnixForm* Main = StartMain();
  TGraphForm* G = Main->GraphForm();
  HWND Front = nullptr, Maximised = nullptr, Small = nullptr;
  auto NewWindow = [] {
    return CreateWindowExW(0, L"STATIC", L"front", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  };
  Main->ForegroundWindow = [&] { return Front; };
  EXPECT_FALSE(Main->IsFullScreenAppActive());
  Front = GetDesktopWindow();
  EXPECT_FALSE(Main->IsFullScreenAppActive());
  RunScript(1300, {[&] {
                     Main->ActionToggleGraphExecute();
                     Front = Maximised = NewWindow();
                     ShowWindow(Front, SW_SHOWMAXIMIZED);
                     EXPECT_TRUE(Main->IsFullScreenAppActive());
                   },
                   [&] {
                     EXPECT_FALSE(G->Visible());
                     EXPECT_TRUE(Main->GraphHiddenByFullScreen());
                     // An ordinary window comes in front.
                     Front = Small = NewWindow();
                     ShowWindow(Front, SW_SHOWNORMAL);
                     EXPECT_FALSE(Main->IsFullScreenAppActive());
                   },
                   [&] {
                     EXPECT_TRUE(G->Visible());
                     EXPECT_FALSE(Main->GraphHiddenByFullScreen());
                     EXPECT_TRUE(Main->GraphToggleChecked());
                     // A window exactly the screen's size counts as well.
                     SetWindowPos(Front, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                  SWP_NOZORDER);
                     EXPECT_TRUE(Main->IsFullScreenAppActive());
                   },
                   [&] {
                     // Hidden again; the user then closes the graph, so it stays closed.
                     EXPECT_TRUE(Main->GraphHiddenByFullScreen());
                     Main->ActionToggleGraphExecute();
                     EXPECT_FALSE(Main->GraphHiddenByFullScreen());
                     Front = nullptr;
                   },
                   [&] {
                     EXPECT_FALSE(G->Visible());
                     DestroyWindow(Small);
                     DestroyWindow(Maximised);
                     Main->ShutdownAndExit();
                   }});
}

}  // namespace
