#pragma once
// Message boxes: kinds and the program's caption rule.
#include <string>

enum TMsgDlgType { mtInformation, mtConfirmation, mtWarning, mtError };

// Information and questions carry the program's name; errors and warnings no caption of their own.
inline const char* MessageCaption(TMsgDlgType Type) {
  return (Type == mtInformation || Type == mtConfirmation) ? "Trafnix" : nullptr;
}
