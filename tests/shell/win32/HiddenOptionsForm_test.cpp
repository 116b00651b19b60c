/*
 * Drives the hidden options form through window messages, against settings put back to their
 * defaults, and checks its grid, its in-place editors and its OK button. The fixture loads
 * Options, builds Form on that same object and gathers what ShowError reports in Errors. A test
 * opens a row with BeginEdit, which brings up ValueEdit or PickList; a key, a selection notice or
 * a loss of focus then ends the edit, and the result is read back from ListEditor. For the bold
 * check the grid is painted into Shot and its pixels are measured.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "../../ui/win32/MessagePump.h"
#include "engine/Settings.h"
#include "engine/SettingsKeys.h"
#include "shell/win32/HiddenOptionsForm.h"
#include "ui/HighDPI.h"
#include "ui/win32/Application.h"
#include "ui/win32/Canvas.h"

namespace {

class HiddenOptionsFormTest : public ::testing::Test {
protected:
  void SetUp() override {
    Application().Initialize();
    ResetSettingsToDefaults();
    Options.LoadFromSettings("");
    Form.ShowError = [this](const std::string& M) { Errors.push_back(M); };
    Form.Create();
  }
  void TearDown() override { ResetSettingsToDefaults(); }
  // Sent straight to the window, so the key has been handled when this returns and the next line
  // can check the result.
  static void Key(HWND Wnd, WPARAM Key) { SendMessageW(Wnd, WM_KEYDOWN, Key, 0); }
  // How much ink a row's name cell holds, as the grid paints it: bold text covers more.
  int NameInk(int Row) {
    const HWND G = Form.ListEditor.Handle();
    // The row has to be in view, or its bounds would fall outside the client area that is painted.
    SendMessageW(G, LVM_ENSUREVISIBLE, Row, FALSE);
    LVITEMW None{};  // a selected row is drawn in the selection's colours
    None.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    // Item -1 addresses all rows at once; with the state bits left zero under the mask, selection
    // and focus are cleared.
    SendMessageW(G, LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&None));
    RECT Client;
    GetClientRect(G, &Client);
    Shot.SetSize(Client.right, Client.bottom);
    SendMessageW(G, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(Shot.DC()), PRF_CLIENT | PRF_ERASEBKGND);
    RECT Cell = Form.ListEditor.ItemBounds(Row);
    Cell.right = Cell.left + Form.ListEditor.ColumnWidth(0);
    int Ink = 0;
    NameBackground = Shot.PixelColor(Cell.right - 3, (Cell.top + Cell.bottom) / 2);
    for (int Y = Cell.top; Y < Cell.bottom; ++Y)
      for (int X = Cell.left; X < Cell.right; ++X) {
        const TColor C = Shot.PixelColor(X, Y);
        // A white pixel adds 0 and a black one 3 * 255 = 765; pure 0x0000FF adds 510. The tinted
        // background adds its share too, so only readings of same-size cells on the same
        // background compare.
        Ink += 765 - int((C & 0xFF) + (C >> 8 & 0xFF) + (C >> 16 & 0xFF));
      }
    return Ink;
  }
  THiddenOptions Options;
  // Declared after Options, which it is constructed with, and so destroyed before it.
  THiddenOptionsForm Form{nullptr, Options};
  std::vector<std::string> Errors;
  TDIBBitmap Shot;
  TColor NameBackground = 0;
};

TEST_F(HiddenOptionsFormTest, TheGridShowsEveryRowAndAChangedRowInBold) {
  wchar_t Caption[32] = {};
  GetWindowTextW(Form.Handle(), Caption, 32);
  EXPECT_STREQ(Caption, L"Hidden Options");
  ASSERT_EQ(Form.ListEditor.ItemCount(), THiddenOptions::RowCount);
  EXPECT_EQ(Form.ListEditor.ItemText(0, 0), "Totals shown on the top");
  EXPECT_EQ(Form.ListEditor.ItemText(0, 1), "False");
  EXPECT_EQ(Form.ListEditor.ItemText(47, 0), "Write graph data to a CSV file");
  EXPECT_EQ(Form.ListEditor.ColumnWidth(0), ScaleByDPI(230));
  EXPECT_FALSE(GetWindowLongW(Form.ListEditor.Handle(), GWL_STYLE) & WS_HSCROLL);

  Form.Show();
  const int Plain = NameInk(hrMeanSamples);
  EXPECT_EQ(NameBackground, ColorToRGB(GetSysColor(COLOR_INFOBK)));
  EXPECT_GT(Plain, 0);
  Form.BeginEdit(hrMeanSamples);
  Form.ValueEdit.SetText("6");
  Key(Form.ValueEdit.Handle(), VK_RETURN);
  EXPECT_EQ(Form.ListEditor.ItemText(hrMeanSamples, 1), "6");
  EXPECT_GT(NameInk(hrMeanSamples), Plain);
  // With the variable set the form stays up for a while: the condition never holds, so the pump
  // runs out its 4000 ms.
  if (std::getenv("TRAFNIX_SCREENSHOT_DIR")) PumpUntil([] { return false; }, 4000);
}

TEST_F(HiddenOptionsFormTest, ARefusedValueIsReportedAndTheEditorStaysForAnotherTry) {
  Form.Show();
  Form.BeginEdit(hrMeanSamples);
  ASSERT_TRUE(IsWindowVisible(Form.ValueEdit.Handle()));
  EXPECT_EQ(Form.ValueEdit.Text(), "5");
  // The editor lies over the value cell.
  RECT E, Cell = Form.ListEditor.ValueCell(hrMeanSamples);
  GetWindowRect(Form.ValueEdit.Handle(), &E);
  // Two points make up the rectangle; it goes from screen to form coordinates, the ones ValueCell
  // answers in.
  MapWindowPoints(nullptr, Form.Handle(), reinterpret_cast<POINT*>(&E), 2);
  EXPECT_EQ(E.left, Cell.left);
  EXPECT_EQ(E.top, Cell.top);

  Form.ValueEdit.SetText("0");
  Key(Form.ValueEdit.Handle(), VK_RETURN);
  ASSERT_EQ(Errors, std::vector<std::string>{"Unacceptable value entered: 0"});
  EXPECT_EQ(Form.EditingRow(), hrMeanSamples);
  // OK is refused while the open editor holds a refused value.
  SendMessageW(Form.ModalControlFrame.OKButton.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(Form.ModalResult, mrNone);
  // Pressing OK tries the open editor's "0" again, which adds the second report.
  EXPECT_EQ(Errors.size(), 2u);
  Key(Form.ValueEdit.Handle(), VK_ESCAPE);
  EXPECT_EQ(Form.EditingRow(), -1);
  EXPECT_FALSE(IsWindowVisible(Form.ValueEdit.Handle()));
  EXPECT_EQ(Form.ListEditor.ItemText(hrMeanSamples, 1), "5");

  // A letter is ignored without a word; the row keeps its value.
  Form.BeginEdit(hrMeanSamples);
  Form.ValueEdit.SetText("x");
  Key(Form.ValueEdit.Handle(), VK_RETURN);
  EXPECT_EQ(Errors.size(), 2u);
  EXPECT_EQ(Form.ListEditor.ItemText(hrMeanSamples, 1), "5");
}

TEST_F(HiddenOptionsFormTest, BooleanRowsPickTrueOrFalseAndLeavingTheEditorTakesTheValue) {
  Form.Show();
  ASSERT_TRUE(PumpUntil([&] { return Screen().ActiveForm() == &Form; }, 3000));
  Form.BeginEdit(0);
  ASSERT_TRUE(IsWindowVisible(Form.PickList.Handle()));
  ASSERT_EQ(Form.PickList.Count(), 2);
  EXPECT_EQ(Form.PickList.Item(Form.PickList.ItemIndex()), "False");
  Form.PickList.SetItemIndex(0);
  // A selection set by program raises no CBN_SELCHANGE, so the notice a user's pick would cause is
  // sent by hand.
  SendMessageW(Form.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(Form.PickList.Handle()), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(Form.PickList.Handle()));
  EXPECT_EQ(Form.ListEditor.ItemText(0, 1), "True");
  EXPECT_FALSE(Options.IsDefault(0));

  // Moving the focus away takes a typed value.
  const int Lines = 40;  // "Graph line width"
  Form.BeginEdit(Lines);
  Form.ValueEdit.SetText("3");
  Form.ListEditor.SetFocus();
  EXPECT_TRUE(PumpUntil([&] { return Form.EditingRow() == -1; }, 2000));
  EXPECT_EQ(Form.ListEditor.ItemText(Lines, 1), "3");
  EXPECT_EQ(GraphLineWidth, 1);  // the settings change only through the command's OK

  SendMessageW(Form.ModalControlFrame.OKButton.Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(Form.ModalResult, mrOk);
}

}  // namespace
