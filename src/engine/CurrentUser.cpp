/*
 * Returns the system's user name, falling back to the last one read, initially "Error".
 */
#include <mutex>

#include "engine/SharedRoutines.h"

std::string GetCurrentUserName() {
  static std::mutex Lock;
  static std::string CachedUserName = "Error";
  std::lock_guard<std::mutex> G(Lock);
  std::string Name;
  if (SystemUserName(Name)) CachedUserName = Name;
  return CachedUserName;
}
