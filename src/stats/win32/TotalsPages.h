#pragma once
// The statistics window's tab control (SysTabControl32, tabs on several rows) and its pages: one
// plain panel per page inside the control, shown while its tab is chosen. A hidden page has no tab.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/win32/Controls.h"

class TTotalsPages : public TControl {
public:
  void Create(HWND Parent);
  // A new page at the end; its panel holds the page's controls.
  TPanel& AddPage(const std::string& Caption);
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TPanel& Page(int Index) { return *FPages.at(Index).Panel; }
  void SetPageCaption(int Index, const std::string& Caption);
  const std::string& PageCaption(int Index) const { return FPages.at(Index).Caption; }
  void SetPageVisible(int Index, bool Value);
  bool PageVisible(int Index) const { return FPages.at(Index).Visible; }
  // The page in view, or -1.
  int ActivePage() const { return FActive; }
  // Shows a visible page, without OnChange.
  void SetActivePage(int Index);
  // The user chose another tab.
  std::function<void()> OnChange;
  // A page is chosen and its panel is about to be shown; the panel is still hidden.
  std::function<void(int Index)> OnShowing;
  // Pixel bounds in the holder's client area; the pages fill the display area.
  void Place(const RECT& Bounds);
  // The pages' size in pixels.
  SIZE PageSize() const;
  bool Notify(NMHDR& Header, LRESULT& Result) override;

private:
  struct TPage {
    std::string Caption;
    std::unique_ptr<TPanel> Panel;
    bool Visible = true;
  };
  void RebuildTabs();
  void InsertTab(int Tab, const std::string& Caption);
  RECT PageBounds() const;
  void PlacePage(const TPage& Page);
  int TabOfPage(int Index) const;
  void LayoutPages();
  std::vector<TPage> FPages;
  int FActive = -1;
};
