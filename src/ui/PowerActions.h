#pragma once
// Shutting the computer down, suspending or restarting it goes through one seam, so that tests (and
// nothing else) can put a recorder in its place: under Wine a real shutdown ends the whole session.
#include <cstdint>

enum TPowerAction : uint8_t { paPowerOff, paStandBy, paHibernate, paRestart };

// The action of a [Notifications] ShutdownType value; another value fails an assertion.
TPowerAction PowerActionOfShutdownType(int ShutdownType);

class IPowerControl {
public:
  virtual ~IPowerControl() = default;
  // Raises when the system refuses.
  virtual void Run(TPowerAction Action) = 0;
};

// The process's power control: the system's unless a test installed another.
IPowerControl& PowerControl();
// Installs Override (not owned); nullptr restores the system's.
void SetPowerControl(IPowerControl* Override);
IPowerControl& SystemPowerControl();
