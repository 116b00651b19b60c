#pragma once
// The known-networks section of an in-memory settings document.
#include <string>

#include "common/IniFile.h"

class TMemoryStore : public TMemIniFile {
public:
  void Set(const std::string& Key, const std::string& Value) { WriteString("GWCache", Key, Value); }
  std::string Get(const std::string& Key) { return ReadString("GWCache", Key, "<none>"); }
};
