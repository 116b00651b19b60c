/*
 * Moves a notebook from page to page and keeps the buttons in step with the page shown. Back and
 * Next clicks go to Step, which changes the page and then calls UpdateButtons; that derives the
 * enabled states, the end button's caption and the page name from the page index and count.
 * Captions and the help setting are kept in fields, so they can be set before Create as well as
 * after it.
 */
#include "ui/win32/WizardBar.h"

#include "ui/HighDPI.h"

void TWizardBar::Create(HWND Parent) {
  RECT R{};
  GetClientRect(Parent, &R);
  // At 96 dpi, a parent 400 pixels high gets a bar from 356 to 400.
  const int Height = ScaleByDPI(BarHeight);
  CreateWnd(Parent, {0, R.bottom - Height, R.right, R.bottom});
  // Tab and the dialog keys reach the buttons inside the bar.
  SetWindowLongPtrW(Handle(), GWL_EXSTYLE, GetWindowLongPtrW(Handle(), GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
  // The creation order is also the tab order. The buttons start without a size; PlaceButtons gives
  // them one.
  HelpButton.Create(Handle(), FHelpCaption, 0, 0);
  BackButton.Create(Handle(), FBackCaption, 0, 0);
  NextButton.Create(Handle(), FNextCaption, 0, 0);
  EndButton.Create(Handle(), FAbortCaption, 0, 0);
  HelpButton.OnClick = [this] { HelpClick(); };
  BackButton.OnClick = [this] { BackClick(); };
  NextButton.OnClick = [this] { NextClick(); };
  EndButton.OnClick = [this] { EndClick(); };
  PlaceButtons();
  UpdateButtons();
}

void TWizardBar::PlaceButtons() {
  const TRect C = ClientRect();
  const int Top = C.Height() - ScaleByDPI(31);
  // Each number is the distance from the bar's right edge to the button's left edge. With a width
  // of 75, Back ends at 243 - 75 = 168, exactly where Next begins, while Help ends at 252, 9 units
  // before Back.
  const std::pair<TButton*, int> Lefts[] = {{&HelpButton, 327}, {&BackButton, 243}, {&NextButton, 168}, {&EndButton, 83}};
  for (const auto& [B, Offset] : Lefts)
    MoveWindow(B->Handle(), C.Width() - ScaleByDPI(Offset), Top, ScaleByDPI(75), ScaleByDPI(25), TRUE);
  HelpButton.SetVisible(FEnableHelp);
}

void TWizardBar::PaintTo(TCanvas& Target) {
  const TRect C = ClientRect();
  Target.FillRect(C, GetSysColor(COLOR_BTNFACE));
  const int Left = ScaleByDPI(9), Right = C.Width() - ScaleByDPI(9);
  // A dark line with a light one directly below it looks like an engraved groove.
  const std::pair<int, int> Lines[] = {{COLOR_BTNSHADOW, 43}, {COLOR_BTNHIGHLIGHT, 42}};
  for (const auto& [Color, Offset] : Lines) {
    Target.SetPen(GetSysColor(Color), 1);
    Target.MoveTo(Left, C.Height() - ScaleByDPI(Offset));
    Target.LineTo(Right, C.Height() - ScaleByDPI(Offset));
  }
}

LRESULT TWizardBar::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  LRESULT Result = 0;
  if (ReflectToControl(Handle(), Msg, WParam, LParam, Result)) return Result;
  if (Msg == WM_SIZE) {
    PlaceButtons();
    Invalidate();
  }
  return TWinControl::WndProc(Msg, WParam, LParam);
}

void TWizardBar::SetNoteBook(TNotebook* Value) {
  FNoteBook = Value;
  // The page is set first, because UpdateButtons reads the index back from the notebook.
  if (FNoteBook) FNoteBook->SetPageIndex(0);
  UpdateButtons();
}

void TWizardBar::SetEnableHelp(bool Value) {
  FEnableHelp = Value;
  if (Handle()) HelpButton.SetVisible(Value);
}

void TWizardBar::SetBackCaption(const std::string& Value) {
  FBackCaption = Value;
  if (Handle()) BackButton.SetText(Value);
}
void TWizardBar::SetNextCaption(const std::string& Value) {
  FNextCaption = Value;
  if (Handle()) NextButton.SetText(Value);
}
void TWizardBar::SetHelpCaption(const std::string& Value) {
  FHelpCaption = Value;
  if (Handle()) HelpButton.SetText(Value);
}
// The end button shows whichever of the two fits the page.
void TWizardBar::SetAbortCaption(const std::string& Value) {
  FAbortCaption = Value;
  if (Handle() && !FReady) EndButton.SetText(Value);
}
void TWizardBar::SetReadyCaption(const std::string& Value) {
  FReadyCaption = Value;
  if (Handle() && FReady) EndButton.SetText(Value);
}

// Without a notebook it works with page 0 of 0 and an empty page name. FReady and FPageName are
// updated even before the window exists, so Ready and PageName answer correctly then; Create calls
// this again to bring the buttons up to date.
void TWizardBar::UpdateButtons() {
  const int Count = FNoteBook ? FNoteBook->PageCount() : 0;
  const int Index = FNoteBook ? FNoteBook->PageIndex() : 0;
  const TWizardButtonState S = WizardButtons(Index, Count);
  FReady = S.Ready;
  FPageName = FNoteBook ? FNoteBook->ActivePage() : std::string();
  if (!Handle()) return;
  BackButton.SetEnabled(S.BackEnabled);
  NextButton.SetEnabled(S.NextEnabled);
  EndButton.SetEnabled(true);
  EndButton.SetText(FReady ? FReadyCaption : FAbortCaption);
}

void TWizardBar::Step(TWizDirection Direction) {
  if (FNoteBook) {
    // Page goes to the handler by reference, so the handler can skip a page by changing 2 to 3,
    // for example. The buttons are updated from the notebook's own index afterwards.
    int Page = WizardStepTarget(FNoteBook->PageIndex(), FNoteBook->PageCount(), Direction);
    if (OnPageChanging) OnPageChanging(Direction, Page);
    FNoteBook->SetPageIndex(Page);
    UpdateButtons();
  }
  // These callbacks run after the page has changed, so PageName and Ready already describe the new
  // page. Without a notebook they are all that a step does.
  const auto& Click = Direction == WzdBack ? OnBackClick : OnNextClick;
  if (Click) Click();
  if (OnPageChange) OnPageChange();
}

void TWizardBar::BackClick() { Step(WzdBack); }
void TWizardBar::NextClick() { Step(WzdNext); }
void TWizardBar::EndClick() {
  if (OnEndClick) OnEndClick();
}
void TWizardBar::HelpClick() {
  if (OnHelpClick) OnHelpClick();
}
