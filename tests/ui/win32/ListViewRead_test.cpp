/*
 * Fills a real list view through window messages and checks that ReadListView gives back its
 * columns and rows as UTF-8. The second test hands such a model to ListViewToHTML and searches the
 * written file. Columns are added first, then each row's caption, then its sub-items, since each
 * step needs the one before.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../../common/TempFolder.h"
#include "common/win32/Wide.h"
#include "ui/ListViewExport.h"
#include "ui/win32/Application.h"
#include "ui/win32/ListViewRead.h"

namespace {

// A real report-style list view in a hidden top-level window.
class ListViewReadTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application().Initialize();
    Parent = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(Parent, nullptr);
    List = CreateWindowExW(0, WC_LISTVIEWW, L"", WS_CHILD | LVS_REPORT, 0, 0, 400, 300, Parent, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(List, nullptr);
  }
  // Destroying the parent destroys the list as its child.
  void TearDown() override { DestroyWindow(Parent); }

  void AddColumn(int Index, const std::string& Caption) {
    // The structure wants a writable wchar_t pointer, hence the local copy. The control copies the
    // text during the call, so W may go when the function returns.
    std::wstring W = ToWide(Caption);
    LVCOLUMNW C{};
    C.mask = LVCF_TEXT | LVCF_WIDTH;
    C.cx = 80;
    C.pszText = W.data();
    ASSERT_EQ(SendMessageW(List, LVM_INSERTCOLUMNW, Index, reinterpret_cast<LPARAM>(&C)), Index);
  }
  void SetText(int Item, int SubItem, const std::string& Text) {
    std::wstring W = ToWide(Text);
    LVITEMW I{};
    I.mask = LVIF_TEXT;
    I.iItem = Item;
    I.iSubItem = SubItem;
    I.pszText = W.data();
    // Sub-item 0 creates the row and the others only fill an existing one. Rows must therefore be
    // added in ascending order, each beginning with its caption, or the returned index differs
    // from Item.
    if (SubItem == 0)
      ASSERT_EQ(SendMessageW(List, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&I)), Item);
    else
      ASSERT_TRUE(SendMessageW(List, LVM_SETITEMTEXTW, Item, reinterpret_cast<LPARAM>(&I)));
  }

  HWND Parent = nullptr, List = nullptr;
};

TEST_F(ListViewReadTest, ReadsColumnsAndItemsOfTheControl) {
  EXPECT_TRUE(ReadListView(List).Columns.empty());
  const std::string Long(700, 'L');  // beyond the first buffer
  AddColumn(0, "Host");
  AddColumn(1, "Zeit \xE2\x8F\xB1");
  AddColumn(2, Long);
  SetText(0, 0, "a<b");
  SetText(0, 1, "007");
  SetText(0, 2, Long);
  SetText(1, 0, "caf\xC3\xA9");
  SetText(1, 2, "only the last");  // the middle sub-item was never set
  const TListViewModel M = ReadListView(List);
  EXPECT_EQ(M.Columns, (std::vector<std::string>{"Host", "Zeit \xE2\x8F\xB1", Long}));
  ASSERT_EQ(M.Items.size(), 2u);
  EXPECT_EQ(M.Items[0].Caption, "a<b");
  EXPECT_EQ(M.Items[0].SubItems, (std::vector<std::string>{"007", Long}));
  EXPECT_EQ(M.Items[1].Caption, "caf\xC3\xA9");
  // There is one entry for each column after the first, so an unset cell reads as an empty string
  // and the later text keeps its place.
  EXPECT_EQ(M.Items[1].SubItems, (std::vector<std::string>{"", "only the last"}));
}

TEST_F(ListViewReadTest, ExportsTheControlToAnHTMLFile) {
  AddColumn(0, "Host");
  AddColumn(1, "Time");
  SetText(0, 0, "a<b & \"c\"");
  SetText(0, 1, "007");
  SetText(1, 0, "caf\xC3\xA9");
  TTempFolder Folder;
  const std::string Name = Folder.File("ping.html");
  ListViewToHTML(ReadListView(List), Name, "Trafnix Ping");
  // Text mode would turn each CR LF into a bare LF, and the searches below would find nothing.
  std::ifstream In(Name, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  const std::string Html = S.str();
  // Markup characters are escaped, and the export writes "007" as the number 7, though
  // ReadListView itself keeps the zeros.
  EXPECT_NE(Html.find("    <td>\r\n     a&lt;b &amp; &quot;c&quot;\r\n   </td>\r\n    <td>\r\n     7\r\n"),
            std::string::npos);
  // The second row has no time; its empty cell is filled with a non-breaking space.
  EXPECT_NE(Html.find("     caf\xC3\xA9\r\n   </td>\r\n    <td>\r\n     &nbsp;\r\n"), std::string::npos);
  EXPECT_NE(Html.find("</body>\r\n</html>\r\n"), std::string::npos);
}

}  // namespace
