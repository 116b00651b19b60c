/*
 * Looks the effective user id up in the password database.
 */
#include <pwd.h>
#include <unistd.h>

#include "platform/UserName.h"

bool SystemUserName(std::string& Name) {
  const passwd* P = getpwuid(geteuid());
  if (!P || !P->pw_name) return false;
  Name = P->pw_name;
  return true;
}
