#pragma once
// Input controls for one IP address: TIPv4Edit over the system's IP address control (four number
// fields), TIPv6Edit a one-line edit that takes only the characters of an IPv6 address. Callers read
// and write either through TIPEdit as a TIPAddr.
#include <functional>

#include "common/IPAddr.h"
#include "ui/win32/Controls.h"

class TIPEdit : public TControl {
public:
  // 96-dpi units.
  virtual void Create(HWND Parent, int X, int Y, int Width, int Height) = 0;
  virtual TIPAddr GetEditAddr() const = 0;
  // The address must be of the edit's family (a broken invariant otherwise).
  virtual void SetEditAddr(const TIPAddr& Value) = 0;
  virtual bool GetIsEmpty() const = 0;
  TIPAddr EditAddr() const { return GetEditAddr(); }
  bool IsEmpty() const { return GetIsEmpty(); }
  // Enabled and visible, with a window of its own.
  bool CanFocus() const;
  std::function<void()> OnChange;
};

class TIPv4Edit : public TIPEdit {
public:
  ~TIPv4Edit() override;
  void Create(HWND Parent, int X, int Y, int Width = 150, int Height = 21) override;
  void Clear();
  // Host byte order, as the system control holds it.
  uint32_t Addr() const;
  void SetAddr(uint32_t Value);
  TIPAddr GetEditAddr() const override;
  void SetEditAddr(const TIPAddr& Value) override;
  // 0.0.0.0 counts as empty.
  bool GetIsEmpty() const override;
  // One of the number fields has the focus.
  bool Focused() const { return FFocused; }
  void Command(WORD Code) override;

private:
  static LRESULT CALLBACK SubclassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id, DWORD_PTR Data);
  HFONT FLocalFont = nullptr;
  bool FFocused = false;
};

class TIPv6Edit : public TIPEdit {
public:
  void Create(HWND Parent, int X, int Y, int Width = 150, int Height = 21) override;
  // The 16 bytes in reverse order, comparable as two unsigned 64-bit halves; all zero when the text is
  // no IPv6 address.
  TIn6_addr Addr() const;
  void SetAddr(const TIn6_addr& Value);
  TIPAddr GetEditAddr() const override;
  void SetEditAddr(const TIPAddr& Value) override;
  // An empty text and "::" count as empty.
  bool GetIsEmpty() const override;
  void Command(WORD Code) override;

private:
  static LRESULT CALLBACK SubclassProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT_PTR Id, DWORD_PTR Data);
};
