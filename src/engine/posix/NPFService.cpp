#include "engine/PacketCapture.h"

// No capture driver service exists here to wait for.
void TWinPCap::WaitForNPFService(uint32_t) {}
