/*
 * Tests the window that manages ignored IP ranges and the small editor it opens for one range. The
 * fixture replaces the message box with a handler that records text and type, and queues steps on
 * a timer so that a test can act while a modal call is still blocking it. A test therefore queues
 * its steps first and makes the modal call second. The ranges are edited in the form's own list,
 * and only the last test goes through the call that writes them back to the global IgnoreRanges.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>

#include "../../common/TempFolder.h"
#include "../../ui/win32/MessagePump.h"
#include "common/Exceptions.h"
#include "common/FileBytes.h"
#include "engine/IgnoreRanges.h"
#include "engine/SettingsLists.h"
#include "shell/win32/ManageIPForm.h"
#include "ui/win32/Application.h"
#include "ui/win32/Timer.h"

namespace {

TIPAddr V4(const char* Text) { return TIPAddr(StrToIPv4(Text)); }
TIPAddr V6(const char* Text) { return TIPAddr(StrToIn6Addr(Text)); }

// With TRAFNIX_SCREENSHOT_DIR set, the window stays up a while for a screenshot of the display.
void KeepOnScreen(TForm& Form) {
  if (!std::getenv("TRAFNIX_SCREENSHOT_DIR")) return;
  Form.Show();
  // The condition is never true, so the pump runs for its full 4000 ms and keeps handling the
  // window's messages.
  PumpUntil([] { return false; }, 4000);
}

class ManageIPFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application().Initialize();
    // Widths left by an earlier test would otherwise satisfy the check at the end of the last
    // test.
    ColumnWidthIni.Clear();
    SetRangeMessageHandler([this](HWND, const std::string& Text, TMsgDlgType Type) {
      Messages.push_back(Text);
      Types.push_back(Type);
    });
  }
  void TearDown() override {
    // The handler captures this fixture, so it must be gone before the fixture is destroyed.
    SetRangeMessageHandler(nullptr);
    // IgnoreRanges is global and the last test empties it; the defaults are put back for whatever
    // runs next.
    IgnoreRanges.Assign(DefaultIgnoreRanges());
  }
  // Runs Steps one by one from a timer, so they run inside the modal loops too.
  void Drive(std::deque<std::function<void()>> Steps) {
    FSteps = std::move(Steps);
    FTimer.SetInterval(30);
    FTimer.OnTimer = [this] {
      if (FSteps.empty()) return;
      // The step leaves the queue before it runs. A step may pump messages, and a timer tick
      // arriving then must find the next step, not the same one again.
      auto Step = std::move(FSteps.front());
      FSteps.pop_front();
      Step();
    };
  }
  static TManageIPEditForm* Editor() { return Screen().FindForm<TManageIPEditForm>(); }
  static std::string Row(const TManageIPForm& F, int I) {
    return F.ListView.ItemText(I, 0) + "-" + F.ListView.ItemText(I, 1);
  }
  std::vector<std::string> Messages;
  std::vector<TMsgDlgType> Types;
  TTempFolder Temp;

private:
  std::deque<std::function<void()>> FSteps;
  TTimer FTimer;
};

TEST_F(ManageIPFormTest, TheEditorRefusesEmptyAndReversedRangesAndTakesTheFamilyOfItsAddresses) {
  TManageIPEditForm Editor(nullptr);
  Editor.Create();
  EXPECT_NE(dynamic_cast<TIPv4Edit*>(Editor.FromEdit.get()), nullptr);
  Editor.SetFromAddr(V6("::"));
  Editor.SetToAddr(V6("fe80::9"));
  EXPECT_NE(dynamic_cast<TIPv6Edit*>(Editor.FromEdit.get()), nullptr);
  Editor.ModalCtrlOKButtonClick();
  EXPECT_EQ(Editor.ModalResult, mrNone);  // the empty end
  EXPECT_TRUE(Messages.empty());

  Editor.SetFromAddr(V4("10.0.1.0"));
  Editor.SetToAddr(V4("10.0.0.255"));
  Editor.ModalCtrlOKButtonClick();
  EXPECT_EQ(Editor.ModalResult, mrNone);
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Messages[0], "Incorrect IP address range entered");
  EXPECT_EQ(Types[0], mtError);

  Editor.SetToAddr(V4("10.0.1.255"));
  Editor.ModalCtrlOKButtonClick();
  EXPECT_EQ(Editor.ModalResult, mrOk);
  EXPECT_EQ(Editor.GetToAddr().ToString(), "10.0.1.255");
  KeepOnScreen(Editor);

  TIPAddr Broken;
  // A value that is neither address family has no edit control to go with it, so the setter
  // asserts.
  Broken.Ver = static_cast<TAddrType>(7);
  EXPECT_THROW(Editor.SetFromAddr(Broken), EAssertionFailed);
}

TEST_F(ManageIPFormTest, AddEditDeleteAndSelectAllWorkOnTheCopy) {
  TManageIPForm Form(nullptr);
  Form.Create();
  Form.SetRanges({{V4("10.0.0.0"), V4("10.255.255.255")}, {V4("192.168.0.0"), V4("192.168.255.255")}});
  ASSERT_EQ(Form.ListView.ItemCount(), 2);
  EXPECT_EQ(Row(Form, 1), "192.168.0.0-192.168.255.255");
  EXPECT_FALSE(Form.CanEdit());
  EXPECT_FALSE(Form.ButtonDel.Enabled());

  // Add an IPv6 range through its editor, then change the first range.
  Drive({[&] {
           // Runs inside the modal loop of ActionAddIPv6Execute below, the only time this editor
           // exists.
           Editor()->FromEdit->SetText("fe80::1");
           Editor()->ToEdit->SetText("fe80::ff");
           SendMessageW(Editor()->ModalCtrl.OKButton.Handle(), BM_CLICK, 0, 0);
         },
         [&] { Form.ListView.SetSelectedIndex(0); },
         [&] { PostMessageW(Editor()->Handle(), WM_CLOSE, 0, 0); }});
  Form.ActionAddIPv6Execute();
  ASSERT_EQ(Form.Ranges.size(), 3u);
  EXPECT_EQ(Row(Form, 2), "fe80::1-fe80::ff");
  // The second step selects row 0 only after the add has returned, so the test pumps until that
  // selection allows editing. The third step then finds the editor opened by the next call and
  // closes it.
  PumpUntil([&] { return Form.CanEdit(); });
  Form.ActionEditExecute();  // cancelled
  EXPECT_EQ(Row(Form, 0), "10.0.0.0-10.255.255.255");
  Drive({[&] {
    Editor()->ToEdit->SetEditAddr(V4("10.0.0.255"));
    SendMessageW(Editor()->ModalCtrl.OKButton.Handle(), BM_CLICK, 0, 0);
  }});
  Form.ActionEditExecute();
  EXPECT_EQ(Row(Form, 0), "10.0.0.0-10.0.0.255");
  KeepOnScreen(Form);

  Form.ActionSelectAllExecute();
  // Editing needs a single selected row, while deleting accepts all three.
  EXPECT_FALSE(Form.CanEdit());
  EXPECT_TRUE(Form.ButtonDel.Enabled());
  Form.ActionDelExecute();
  EXPECT_TRUE(Form.Ranges.empty());
  EXPECT_EQ(Form.ListView.ItemCount(), 0);
  EXPECT_FALSE(Form.ButtonExport.Enabled());
}

TEST_F(ManageIPFormTest, ImportReportsTheCountsAndExportWritesOneRangeALine) {
  {
    std::ofstream(Temp.File("ranges.txt"), std::ios::binary)
        << "\xEF\xBB\xBF" "10.0.0.0/8\r\nnot a range\r\n192.168.1.0/255.255.255.0\r\nfe80::1-fe80::2\r\n";
  }
  TManageIPForm Form(nullptr);
  Form.Create();
  Form.SetRanges({{V4("10.0.0.0"), V4("10.255.255.255")}});
  Form.ImportFile(Temp.File("ranges.txt"));
  ASSERT_EQ(Messages.size(), 1u);
  EXPECT_EQ(Types[0], mtInformation);
  // The /8 line equals the range already in the list and the second line is no range, which makes
  // two skipped. The netmask line and the IPv6 line are the two imported, so the list grows from 1
  // to 3.
  EXPECT_EQ(Messages[0].substr(0, 37), "Imported 2 entries, skipped 2 entries");
  EXPECT_NE(Messages[0].find("Line 2: not a range"), std::string::npos);
  EXPECT_EQ(Form.ListView.ItemCount(), 3);

  Form.ExportFile(Temp.File("out.txt"));
  EXPECT_EQ(ReadFileBytes(Temp.File("out.txt")),
            "10.0.0.0-10.255.255.255\r\n192.168.1.0-192.168.1.255\r\nfe80::1-fe80::2\r\n");

  // A side that is no address at all stops the reading; what came before stays.
  { std::ofstream(Temp.File("stops.txt")) << "172.16.0.1\n172.16.0.2-7\n172.16.0.3\n"; }
  Form.ImportFile(Temp.File("stops.txt"));
  ASSERT_EQ(Messages.size(), 2u);
  EXPECT_EQ(Types[1], mtError);
  EXPECT_EQ(Messages[1].substr(0, 8), "Line 2: ");
  EXPECT_EQ(Form.Ranges.size(), 4u);
  EXPECT_THROW(Form.ImportFile(Temp.File("missing.txt")), Exception);
}

TEST_F(ManageIPFormTest, OnlyOKCopiesTheRangesBack) {
  IgnoreRanges.Assign(DefaultIgnoreRanges());
  const size_t Before = IgnoreRanges.size();
  // Looked up anew in each step, because the form exists only while ShowIPRangeManager runs.
  auto Manager = [] { return Screen().FindForm<TManageIPForm>(); };
  Drive({[&] {
    Manager()->ActionSelectAllExecute();
    Manager()->ActionDelExecute();
    PostMessageW(Manager()->Handle(), WM_CLOSE, 0, 0);
  }});
  // Everything was deleted in the form, yet closing it without OK returns false and leaves the
  // global list at its old size.
  EXPECT_FALSE(ShowIPRangeManager(nullptr));
  EXPECT_EQ(IgnoreRanges.size(), Before);
  Drive({[&] {
    Manager()->ActionSelectAllExecute();
    Manager()->ActionDelExecute();
    SendMessageW(Manager()->ModalControlFrame.OKButton.Handle(), BM_CLICK, 0, 0);
  }});
  EXPECT_TRUE(ShowIPRangeManager(nullptr));
  EXPECT_TRUE(IgnoreRanges.empty());
  // The column widths were kept for the next time.
  EXPECT_GT(ColumnWidthIni.ReadInteger("Columns", "ManageIPForm.ListView.Column-0", 0), 0);
}

}  // namespace
