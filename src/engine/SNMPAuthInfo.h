#pragma once
// The SNMP version and credentials used to reach the router, and the connection-string form of the
// SNMPv3 part ("user:level[:hash:authpass[:cipher:privpass]]").
#include <cstdint>
#include <mutex>
#include <string>

#include "common/Exceptions.h"

class EParameterProblem : public Exception {
public:
  using Exception::Exception;
};

class EConnectionStringError : public EParameterProblem {
public:
  using EParameterProblem::EParameterProblem;
};

class TSNMPAuthInfo {
public:
  uint8_t Version = 0;  // 0 the system's manager, 1 SNMPv1, 2 SNMPv2c, 3 SNMPv3
  std::string Community = "public";
  uint8_t SecurityLevel = 0;  // 0 noAuthNoPriv, 1 authNoPriv, 2 authPriv
  uint8_t Protocols = 0;      // hash * 3 + cipher: MD5/SHA1 by DES/3DES/AES
  std::string UserName, AuthPassword, PrivPassword;

  std::string GetConnectionString() const;
  // Sets the fields the string carries, each as soon as it is read; raises EConnectionStringError.
  void SetConnectionString(const std::string& Text);
};

// The process's credentials: written on the GUI thread, copied by readers, both under the lock.
extern TSNMPAuthInfo SNMPAuthInfo;
std::mutex& SNMPAuthInfoLock();
TSNMPAuthInfo SNMPAuthInfoCopy();
// Takes SNMPVersion, RouterCommunity and RouterConnString from the settings; a connection string that
// cannot be read leaves the fields it did not reach as they were.
void ApplySNMPSettings();
