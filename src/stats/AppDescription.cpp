#include "stats/AppDescription.h"

#include <map>
#include <mutex>

std::string CachedFileDescription(const std::string& ImageName) {
  static std::mutex Lock;
  static std::map<std::string, std::string> Cache;
  {
    std::lock_guard<std::mutex> G(Lock);
    if (auto It = Cache.find(ImageName); It != Cache.end()) return It->second;
  }
  // Read outside the lock: a slow file must not hold up the other threads.
  const std::string D = ReadFileDescription(ImageName);
  std::lock_guard<std::mutex> G(Lock);
  return Cache.emplace(ImageName, D).first->second;
}
