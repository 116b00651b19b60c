#pragma once
// The small floating window of the live speed graph: the graph control in the middle, the usage
// summary at its left and the rate bars at its right. It stays on top, loses its caption or frame,
// turns translucent, lets clicks fall through and fades while the mouse is over it, as the settings
// say; the whole face drags it, keys scroll back in time and a right click asks for the tray menu.
// Created hidden once and kept; closing only hides it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/GraphSettings.h"
#include "shell/win32/BarPanel.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Histogram.h"
#include "ui/win32/InfoPanel.h"
#include "ui/win32/Timer.h"

class TGraphForm : public TForm {
public:
  TGraphForm();
  ~TGraphForm() override;

  THistogram& Histogram() { return FHistogram; }
  TInfoPanel& InfoPanel() { return FInfoPanel; }
  TBarPanel& BarPanel() { return *FBarPanel; }

  // Every graph setting of the window: appearance, the graph's units and options, the panels' colours.
  void ApplySettings();
  void ApplyAppearance(const TGraphAppearance& A);
  void SetStayOnTop(bool Value);
  void SetFrame(TGraphFrame Frame);
  void SetClickThrough(bool Value);
  void SetOpacity(uint8_t Alpha);
  void DisableOpacity();
  void SetMonochromeLabels(bool Value);
  void ShowInfoPanel(bool Value);
  void SetInfoText(const std::string& Text) { FInfoPanel.SetText(Text); }
  void SetSticky(bool Value) { FSticky = Value; }
  // Smallest outer size the user can drag it to; 0 for none.
  void SetMinTrackSize(int Width, int Height);

  // One sample a second: the graph, the bars' maxima and targets.
  void AddSample(uint64_t In, uint64_t Out);
  // Shown without taking the focus, and remembered as brought up by a notification.
  void ShowFromNotification();
  // Hides the window only when a notification brought it up.
  void HideFromNotification();
  void SaveBounds();
  // Puts the window at the saved bounds, moved back onto a screen first.
  void RestoreBounds();

  // Between FormShow and FormClose.
  bool Shown() const { return FShown; }
  bool ShownByNotification() const { return FShownByNotification; }
  void ClearShownByNotification() { FShownByNotification = false; }
  bool ClickThrough() const { return FClickThrough; }
  bool AlphaBlend() const { return FAlphaBlend; }
  uint8_t StoredAlpha() const { return FStoredAlpha; }
  uint8_t AlphaBlendValue() const { return FAlphaBlendValue; }
  bool MonochromeLabels() const { return FMonochromeLabels; }
  bool InfoPanelShown() const { return FInfoPanelShown; }

  // The client area as the window paints it, drawn off-screen into Target. Only the bars are drawn
  // again when nothing else changed since the last paint into the same Target.
  void PaintClient(TDIBBitmap& Target);

  void FormKeyDown(uint16_t Key);
  // The half-second check of a fading click-through window.
  void TimerTimer();

  // What the main window gives: the bars' maxima, the tray menu at a screen point, the close.
  std::function<uint64_t()> GetMaxInRate, GetMaxOutRate;
  std::function<void(int X, int Y)> OnPopupMenu;
  std::function<void()> OnClosed;
  // Whether the cursor lies over the window; the tests put their own here.
  std::function<bool()> IsMouseOver;

  TTimer Timer;

protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void FormCreate() override;
  void FormShow() override;
  void FormClose(TCloseAction& Action) override;

private:
  void SetAlphaBlendValue(uint8_t Alpha);
  void SetShown(bool Value);
  // The fading check runs only while it can do something.
  void UpdateTimer();
  void SetExStyleBit(DWORD Bit, bool On);
  void FadeStep();
  void Paint();
  void InvalidateAll() const;

  THistogram FHistogram;
  TInfoPanel FInfoPanel;
  std::unique_ptr<TBarPanel> FBarPanel;
  TTimer FFadeTimer;
  TDIBBitmap FBuffer;
  TRect FBarsRect;
  // What the last paint drew into, and whether more than the bars changed since.
  const TDIBBitmap* FPainted = nullptr;
  mutable bool FWholeStale = true;

  bool FShown = false;
  bool FShownByNotification = false;
  bool FClickThrough = false;
  bool FMonochromeLabels = false;
  bool FInfoPanelShown = false;
  bool FAlphaBlend = false;
  bool FSticky = false;
  uint8_t FStoredAlpha = 255;
  uint8_t FAlphaBlendValue = 255;
  // The fade under way: the values still to show and where it goes.
  std::vector<uint8_t> FFade;
  size_t FFadeNext = 0;
  int FFadeTarget = -1;
  int FMinWidth = 0, FMinHeight = 0;
};
