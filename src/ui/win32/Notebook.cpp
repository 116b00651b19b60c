/*
 * Stacks equally sized panels and keeps one of them visible; FPages and FNames grow together, so
 * FIndex, -1 until the first page, serves both.
 */
#include "ui/win32/Notebook.h"

void TNotebook::Create(HWND Parent, int X, int Y, int Width, int Height) {
  TPanel::Create(Parent, X, Y, Width, Height);
  FWidth = Width;
  FHeight = Height;
}

TPanel& TNotebook::AddPage(const std::string& Name) {
  auto P = std::make_unique<TPanel>();
  P->Create(Handle(), 0, 0, FWidth, FHeight);
  // Asked before the push, so the first page finds the list empty and starts visible.
  P->SetVisible(FPages.empty());
  FPages.push_back(std::move(P));
  FNames.push_back(Name);
  if (FIndex < 0) FIndex = 0;
  return *FPages.back();
}

void TNotebook::SetPageIndex(int Index) {
  if (Index < 0 || Index >= PageCount() || Index == FIndex) return;
  FPages[static_cast<size_t>(Index)]->SetVisible(true);
  if (FIndex >= 0) FPages[static_cast<size_t>(FIndex)]->SetVisible(false);
  FIndex = Index;
}

std::string TNotebook::ActivePage() const { return FIndex < 0 ? std::string() : FNames[static_cast<size_t>(FIndex)]; }
