#pragma once
// A notebook: pages of controls stacked in one place, one shown at a time, without tabs (a wizard
// steps through them with its own buttons). Each page is a panel over the whole notebook; put the
// page's controls on it.
#include <memory>
#include <string>
#include <vector>

#include "ui/win32/Controls.h"

class TNotebook : public TPanel {
public:
  void Create(HWND Parent, int X, int Y, int Width, int Height);
  // A new page at the end; the first page added is shown.
  TPanel& AddPage(const std::string& Name);
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TPanel& Page(int Index) { return *FPages.at(static_cast<size_t>(Index)); }
  int PageIndex() const { return FIndex; }
  // Shows page Index and hides the one shown before; an index outside the pages does nothing.
  void SetPageIndex(int Index);
  // The name of the page shown; empty without pages.
  std::string ActivePage() const;

private:
  int FWidth = 0, FHeight = 0;
  std::vector<std::unique_ptr<TPanel>> FPages;
  std::vector<std::string> FNames;
  int FIndex = -1;
};
