#pragma once
// The system's notice that an address of the computer changed, polled by the sampling tick.
#include <memory>

class IAddressChangeWatch {
public:
  virtual ~IAddressChangeWatch() = default;
  // Asks for the next notice; does nothing where the system cannot tell.
  virtual void Arm() = 0;
  virtual bool IsArmed() const = 0;
  // The notice came since it was armed. Never waits.
  virtual bool Completed() = 0;
  // Asks for the notice after this one.
  virtual void Rearm() = 0;
};

// The system's watch; on the host build one that is never armed.
std::unique_ptr<IAddressChangeWatch> CreateSystemAddressChangeWatch();
