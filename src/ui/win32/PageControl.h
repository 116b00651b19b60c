#pragma once
// A tab control with one page per tab: each page is a panel laid over the tab's display area that
// holds the page's controls, and only the active page is visible.
#include <memory>
#include <string>
#include <vector>

#include "ui/win32/Controls.h"

// Sends a tab control TCM_INSERTITEMW or TCM_SETITEMW for Tab with Caption as its text.
void SendTabCaption(HWND TabControl, UINT Message, int Tab, const std::string& Caption);

// Has a tab control whose pages cover its display area paint only the parts of it that show.
void PaintTabsAroundPages(HWND TabControl);

class TPageControl : public TControl {
public:
  // The pages are siblings of the tab control on Parent, above it.
  void Create(HWND Parent, int X, int Y, int Width, int Height);
  // A new last page; the first one added becomes the active one.
  TPanel& AddPage(const std::string& Caption);
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TPanel& Page(int Index) { return *FPages.at(Index); }
  void SetPageCaption(int Index, const std::string& Caption);
  const std::string& PageCaption(int Index) const { return FCaptions.at(Index); }
  // A hidden page has no tab; its panel and its index stay. Hiding the active page shows the first.
  void SetPageVisible(int Index, bool Visible);
  bool PageVisible(int Index) const { return FVisible.at(Index); }
  // A page index (never a tab position).
  int ActivePageIndex() const;
  // Changes the page without OnChange, as a program's own choice of page does; a hidden one is not chosen.
  void SetActivePageIndex(int Index);
  // The page's client size in 96-dpi units.
  int PageWidth() const { return FPageWidth; }
  int PageHeight() const { return FPageHeight; }
  // After the user picked another tab.
  std::function<void()> OnChange;
  bool Notify(NMHDR& Header, LRESULT& Result) override;

private:
  void ShowActivePage();
  // The tab of a visible page, and the page of a tab.
  int TabOf(int Page) const;
  int PageOfTab(int Tab) const;
  void InsertTab(int Page);
  HWND FParent = nullptr;
  RECT FPageRect{};
  int FPageWidth = 0, FPageHeight = 0;
  std::vector<std::unique_ptr<TPanel>> FPages;
  std::vector<std::string> FCaptions;
  std::vector<bool> FVisible;
};
