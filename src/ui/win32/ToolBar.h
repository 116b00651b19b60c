#pragma once
// A top toolbar (ToolbarWindow32) of buttons with captions under images from the common controls'
// standard 24-pixel sets, optional drop-down arrows and tool tips. Clicks and drop-downs reach the
// callbacks by button identifier; the holder hands its WM_COMMAND from the bar to HandleCommand.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/win32/Controls.h"

class TToolBar : public TControl {
public:
  // The button kinds: a plain one, one whose arrow drops a menu beside its click, and one that only
  // drops a menu.
  enum TButtonStyle { bsButton, bsDropDown, bsWholeDropDown };
  // Image sets of AddButton: the standard (STD_...) and the view (VIEW_...) pictures.
  enum TImageSet { isStandard, isView };

  void Create(HWND Parent);
  void AddButton(int Id, const std::string& Caption, TImageSet Set, int Image, TButtonStyle Style = bsButton);
  void AddSeparator();
  void SetCaption(int Id, const std::string& Caption);
  void SetHint(int Id, const std::string& Hint);
  void SetButtonEnabled(int Id, bool Value);
  bool ButtonEnabled(int Id) const;
  void SetButtonVisible(int Id, bool Value);
  bool ButtonVisible(int Id) const;
  // Pixel height the bar takes at the top of its holder.
  int Height() const;
  // The button's place in screen coordinates (where its menu drops).
  RECT ButtonScreenRect(int Id) const;

  std::function<void(int Id)> OnClick;
  // The button's arrow, or a whole drop-down button, was pressed.
  std::function<void(int Id)> OnDropDown;
  // True when the command came from this bar.
  bool HandleCommand(WPARAM WParam, LPARAM LParam);
  // Resizes the bar along its holder's top (WM_SIZE of the holder).
  void AutoSize();
  bool Notify(NMHDR& Header, LRESULT& Result) override;

private:
  int FStandardBase = 0, FViewBase = 0;
  std::vector<std::pair<int, std::wstring>> FHints;
};
