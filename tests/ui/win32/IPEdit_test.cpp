/*
 * Drives the two address edits as real child windows of a host: values go in through setters,
 * typed characters, window messages and the clipboard, and come back as text, number or TIPAddr.
 * Both edits count the all-zero address as empty and throw EAssertionFailed for an address of the
 * other family.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "common/Exceptions.h"
#include "ui/win32/Application.h"
#include "ui/win32/Clipboard.h"
#include "ui/win32/IPEdit.h"

#include "ControlTestHost.h"

namespace {

class IPEditTest : public ::testing::Test {
protected:
  void SetUp() override { Application().Initialize(); }
  TControlTestHost Host{L"Address", 300, 100};
  void Type(HWND Edit, const char* Keys) {
    // Sent straight to the edit's window procedure, so neither focus nor a message loop is needed.
    // Each byte goes out as one character, which limits Keys to ASCII.
    for (const char* K = Keys; *K; ++K) SendMessageW(Edit, WM_CHAR, static_cast<unsigned char>(*K), 0);
  }
};

TEST_F(IPEditTest, TheIPv4EditHoldsTheAddressInHostOrderAndZeroIsEmpty) {
  TIPv4Edit Edit;
  Edit.Create(Host.Handle(), 10, 10);
  wchar_t Class[32] = {};
  GetClassNameW(Edit.Handle(), Class, 32);
  EXPECT_STREQ(Class, L"SysIPAddress32");
  EXPECT_TRUE(Edit.IsEmpty());
  Edit.SetEditAddr(TIPAddr(StrToIPv4("10.0.0.1")));
  // The first octet is the highest byte: 10 << 24 | 1 is 0x0A000001.
  EXPECT_EQ(Edit.Addr(), 0x0A000001u);
  EXPECT_EQ(Edit.EditAddr().ToString(), "10.0.0.1");
  EXPECT_FALSE(Edit.IsEmpty());
  Edit.Clear();
  EXPECT_TRUE(Edit.IsEmpty());
  Edit.SetAddr(0xC0A80107);
  EXPECT_EQ(Edit.EditAddr().ToString(), "192.168.1.7");
  Edit.SetEditAddr(TIPAddr(StrToIPv4("0.0.0.0")));
  EXPECT_TRUE(Edit.IsEmpty());
  EXPECT_THROW(Edit.SetEditAddr(TIPAddr(StrToIn6Addr("fe80::1"))), EAssertionFailed);
  // With DLGC_WANTTAB the dialog keyboard handling leaves the Tab key to the control instead of
  // moving the focus itself.
  EXPECT_TRUE(SendMessageW(Edit.Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
  // A font handed to it may go away: the fields keep drawing with a copy.
  LOGFONTW Font{};
  GetObjectW(ControlFont(), sizeof Font, &Font);
  HFONT Passing = CreateFontIndirectW(&Font);
  SendMessageW(Edit.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Passing), TRUE);
  DeleteObject(Passing);
  const HWND Field = GetWindow(Edit.Handle(), GW_CHILD);
  ASSERT_TRUE(Field);
  const HFONT Used = reinterpret_cast<HFONT>(SendMessageW(Field, WM_GETFONT, 0, 0));
  EXPECT_NE(Used, Passing);
  EXPECT_GT(GetObjectW(Used, sizeof Font, &Font), 0);
  ShowWindow(Host.Handle(), SW_SHOWNOACTIVATE);
  EXPECT_TRUE(Edit.CanFocus());
  Edit.SetEnabled(false);
  EXPECT_FALSE(Edit.CanFocus());
}

TEST_F(IPEditTest, TheIPv6EditTakesOnlyAddressCharactersInLowerCase) {
  TIPv6Edit Edit;
  Edit.Create(Host.Handle(), 10, 10);
  EXPECT_TRUE(Edit.IsEmpty());
  // Letters are lowered; G, the dot and x are dropped one by one, while the 1 between them stays.
  Type(Edit.Handle(), "FE80::G1.x");
  EXPECT_EQ(Edit.Text(), "fe80::1");
  EXPECT_FALSE(Edit.IsEmpty());
  EXPECT_EQ(Edit.EditAddr().ToString(), "fe80::1");
  // The numeric form orders as the 128-bit numbers do.
  TIPv6Edit Other;
  Other.Create(Host.Handle(), 10, 40);
  Other.SetEditAddr(TIPAddr(StrToIn6Addr("fe80::1:0")));
  // The low 32 bits decide: fe80::1 ends in 1, fe80::1:0 in 0x10000.
  EXPECT_LT(Edit.Addr(), Other.Addr());
  EXPECT_EQ(Other.Text(), "fe80::1:0");
  Other.SetText("::");
  EXPECT_TRUE(Other.IsEmpty());
  EXPECT_THROW(Other.SetEditAddr(TIPAddr(StrToIPv4("10.0.0.1"))), EAssertionFailed);

  // A pasted address replaces the old text as a whole, without the blanks and line break around
  // it.
  ASSERT_TRUE(SetClipboardText(Host.Handle(), "  2001:DB8::5 \r\n"));
  SendMessageW(Edit.Handle(), WM_PASTE, 0, 0);
  EXPECT_EQ(Edit.Text(), "2001:db8::5");
  // Text that is no address is refused whole. Filtering it by character, as typing does, would
  // have let "eeae" through.
  ASSERT_TRUE(SetClipboardText(Host.Handle(), "router.example"));
  SendMessageW(Edit.Handle(), WM_PASTE, 0, 0);
  EXPECT_EQ(Edit.Text(), "2001:db8::5");
}

}  // namespace
