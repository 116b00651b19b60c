#pragma once
// The stepping rules of a wizard's button bar over a notebook of pages: where Back and Next lead,
// which buttons are enabled and when the last page (the ready state) shows.
enum TWizDirection { WzdNext, WzdBack };

struct TWizardButtonState {
  bool BackEnabled = false;
  bool NextEnabled = false;
  bool Ready = false;  // the last page shows: the end button reads its ready caption
};

// The page a step from PageIndex goes to, kept within the PageCount pages.
int WizardStepTarget(int PageIndex, int PageCount, TWizDirection Direction);
// With no pages (no notebook) both steps are disabled and the bar is ready.
TWizardButtonState WizardButtons(int PageIndex, int PageCount);
