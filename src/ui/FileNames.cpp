/*
 * Copies the name between quotes character by character, doubling inner quotes on the way.
 */
#include "ui/FileNames.h"

std::string ChosenFileNameText(const std::string& Name, bool Quote) {
  if (!Quote || Name.find(' ') == std::string::npos) return Name;
  std::string R = "\"";
  for (char C : Name) {
    if (C == '"') R += '"';
    R += C;
  }
  return R + '"';
}
