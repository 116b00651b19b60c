#pragma once
// The router dialog's address field. A plain edit of dotted text for now, in the shape of the IPv4
// address control that replaces it (EditAddr, SetEditAddr, IsEmpty).
#include "common/IPAddr.h"
#include "ui/win32/Controls.h"

class TRouterAddressEdit : public TEdit {
public:
  void Create(HWND Parent, int X, int Y, int Width, int Height) { TEdit::Create(Parent, "", X, Y, Width, Height); }
  // Text that is no IPv4 address reads as 0.0.0.0.
  TIPAddr EditAddr() const {
    uint32_t V4 = 0;
    return TIPAddr(TryStrToIPv4(Text(), V4) ? V4 : 0);
  }
  void SetEditAddr(const TIPAddr& Value) {
    TFX_ASSERT(Value.Ver == atIPv4);
    SetText(IPv4ToStr(Value.V4Addr));
  }
  bool IsEmpty() const { return EditAddr().V4Addr == 0; }
};
