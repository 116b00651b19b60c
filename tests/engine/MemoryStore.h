#pragma once
// A settings store held in memory.
#include <map>
#include <utility>

#include "engine/SettingsStore.h"

class TMemoryStore : public ISettingsStore {
public:
  bool ReadString(const std::string& Section, const std::string& Key, std::string& Value) const override {
    const auto It = Values.find({Section, Key});
    if (It == Values.end()) return false;
    Value = It->second;
    return true;
  }
  void WriteString(const std::string& Section, const std::string& Key, const std::string& Value) override {
    Values[{Section, Key}] = Value;
  }
  void Set(const std::string& Key, const std::string& Value) { Values[{"GWCache", Key}] = Value; }
  std::string Get(const std::string& Key) const { return ReadText("GWCache", Key, "<none>"); }

  std::map<std::pair<std::string, std::string>, std::string> Values;
};
