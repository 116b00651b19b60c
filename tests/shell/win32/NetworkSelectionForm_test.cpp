// The network dialog made for real over the known networks, its captions edited in place.
#include <windows.h>

#include <gtest/gtest.h>

#include "FormDriver.h"
#include "common/DateTime.h"
#include "engine/Networks.h"
#include "engine/Settings.h"
#include "shell/win32/NetworkSelectionForm.h"
#include "ui/win32/Application.h"

namespace {

// Runs the modal network dialog over three known networks and checks what OK and Cancel leave
// behind in the globals NetworkPolicy and KnownNetworks. The steps are handed to TFormDriver
// before RunNetworkSelection is called, because that call returns only once the dialog is closed.
// The first step waits for the visible form and the next one edits and closes it. So what the form
// shows is checked inside the steps, and what was stored is checked after the call.
class NetworkSelectionWin32 : public ::testing::Test {
protected:
  void SetUp() override {
    Application().Initialize();
    // The policy outlives the test, so its value is put back in TearDown. Starting from 0 makes
    // the 1 expected after OK a real change.
    KeptPolicy = NetworkPolicy;
    NetworkPolicy = 0;
    KnownNetworks.Clear();
    // The order here is not the order on screen: the rows read cafe, Home, Work, while the store
    // keeps Work, Home, cafe. Row 2 is therefore store entry 0.
    KnownNetworks.Add(std::make_unique<TGatewayInfo>(true, "Work", "00-00-00-00-00-01", EncodeDate(2026, 3, 1)));
    KnownNetworks.Add(std::make_unique<TGatewayInfo>(true, "Home", "00-1A-2B-3C-4D-5E", EncodeDate(2026, 3, 2)));
    KnownNetworks.Add(std::make_unique<TGatewayInfo>(false, "cafe", "00-00-00-00-00-03", EncodeDate(2026, 3, 3)));
  }
  void TearDown() override {
    NetworkPolicy = KeptPolicy;
    KnownNetworks.Clear();
  }
  // Renames row Index the way the user does: the in-place editor, a new text, Enter.
  static void Rename(TNetworkSelectionForm& F, int Index, const wchar_t* Text) {
    // The edit control exists only during an edit, so this has to come before its handle is asked
    // for.
    F.ListView.EditCaption(Index);
    const HWND Edit = reinterpret_cast<HWND>(SendMessageW(F.ListView.Handle(), LVM_GETEDITCONTROL, 0, 0));
    // A failed ASSERT leaves just this function; the calling step goes on with the old name.
    ASSERT_NE(Edit, nullptr);
    SetWindowTextW(Edit, Text);
    // Sent rather than posted, so the new caption is in the list when Rename returns.
    SendMessageW(Edit, WM_KEYDOWN, VK_RETURN, 0);
  }
  uint8_t KeptPolicy = 0;
  int Reidentified = 0;
};

TEST_F(NetworkSelectionWin32, OKStoresPolicyTicksAndEditedNames) {
  TNetworkSelectionForm* F = nullptr;
  TFormDriver Driver({[&] { return (F = Screen().FindForm<TNetworkSelectionForm>()) && F->Visible(); },
                      [&] {
                        EXPECT_TRUE(F->rbAllNetworks.Checked());
                        // Sorted by name, letter case aside; the network the computer is on marked.
                        EXPECT_EQ(F->ListView.ItemCount(), 3);
                        EXPECT_EQ(F->ListView.ItemText(0, 0), "cafe");
                        EXPECT_EQ(F->ListView.ItemText(1, 0), "Home");
                        EXPECT_EQ(F->ListView.ItemText(1, 1), "00-1A-2B-3C-4D-5E");
                        EXPECT_EQ(F->ListView.ItemText(1, 2), "3/2/2026");
                        EXPECT_FALSE(F->ListView.Checked(0));
                        EXPECT_TRUE(F->ListView.Checked(1));
                        EXPECT_TRUE(F->IsCurrentRow(1));
                        EXPECT_FALSE(F->IsCurrentRow(0));
                        HoldForScreenshot();
                        Rename(*F, 1, L"Home, upstairs");
                        F->ListView.SetChecked(1, false);
                        F->ListView.SetChecked(0, true);
                        F->rbSelectedNetworks.SetChecked(true), F->rbAllNetworks.SetChecked(false);
                        HoldForScreenshot();
                        SendMessageW(F->ModalControlFrame.OKButton.Handle(), BM_CLICK, 0, 0);
                        return true;
                      }});
  // The address is given in lower case but stored in upper case, and row 1 must still be marked as
  // the current one.
  EXPECT_TRUE(RunNetworkSelection(nullptr, [&] { ++Reidentified; }, "00-1a-2b-3c-4d-5e"));
  EXPECT_EQ(NetworkPolicy, 1);
  EXPECT_EQ(Reidentified, 1);
  const TGatewayInfo& Home = KnownNetworks.Items(1);
  EXPECT_EQ(Home.Name, "Home, upstairs");
  EXPECT_FALSE(Home.Enabled);
  EXPECT_EQ(Home.MAC, "00-1A-2B-3C-4D-5E");
  EXPECT_EQ(Home.LastUse, EncodeDate(2026, 3, 2));
  EXPECT_TRUE(KnownNetworks.Items(2).Enabled);
  EXPECT_EQ(KnownNetworks.Items(0).Name, "Work");
}

TEST_F(NetworkSelectionWin32, CancelChangesNothing) {
  TNetworkSelectionForm* F = nullptr;
  TFormDriver Driver({[&] { return (F = Screen().FindForm<TNetworkSelectionForm>()) && F->Visible(); },
                      [&] {
                        Rename(*F, 2, L"Office");
                        EXPECT_EQ(F->ListView.ItemText(2, 0), "Office");
                        F->ListView.SetChecked(2, false);
                        F->rbSelectedNetworks.SetChecked(true), F->rbAllNetworks.SetChecked(false);
                        PostMessageW(F->Handle(), WM_CLOSE, 0, 0);
                        return true;
                      }});
  EXPECT_FALSE(RunNetworkSelection(nullptr, [&] { ++Reidentified; }, ""));
  EXPECT_EQ(NetworkPolicy, 0);
  EXPECT_EQ(Reidentified, 0);
  // Row 2 of the dialog was Work, which is entry 0 here.
  EXPECT_EQ(KnownNetworks.Items(0).Name, "Work");
  EXPECT_TRUE(KnownNetworks.Items(0).Enabled);
}

}  // namespace
