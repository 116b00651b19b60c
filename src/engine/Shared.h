#pragma once
// Small process-wide values shared by the subsystems.
#include <atomic>
#include <cstdint>
#include <string>

// The last one-second sample in display form (bytes received, bytes sent); the sampling tick writes it
// and the tray graph reads it, both on the GUI thread.
struct TByteDelta {
  uint64_t Received = 0;
  uint64_t Sent = 0;
};
extern TByteDelta LastDelta;

// "TMainTrafnixForm" and 8 hex digits of the hash of the upper-cased program path: two copies of one
// file find each other, copies in other folders run side by side.
std::string GetMainWindowClassName();
std::string MainWindowClassNameFor(const std::string& ProgramPath);

// Set last when the main window is created, cleared first at its end; the LAN exchange serves and
// imports rows only while it is set (read from its threads).
extern std::atomic<bool> FormReady;
// Cleared when the dial-up logger cannot start; the statistics window reads it.
extern std::atomic<bool> DialupLoggingAvailable;
