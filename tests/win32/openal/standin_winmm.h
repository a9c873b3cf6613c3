#pragma once
// What the OpenAL tests' stand-in wave-out library tells about itself, and the names of its
// controls, which a test looks up in the loaded library (their presence also shows that it is the
// stand-in that was loaded, not the system's library).

#include <windows.h>

struct StandinWaveOutCounts {
  LONG devices;   // open
  LONG opening;   // opens waiting to go ahead
  LONG prepared;  // headers prepared and not unprepared
  LONG queued;    // headers written and not yet handed back
  LONG writes;    // write calls, refused ones too
  LONG refused;   // writes refused
  LONG played;    // headers played to their end
  LONG peak;      // the loudest sample played since the last reset
};

// open: the next open fails. prepare: the n-th prepare from now fails (0: none). write: the n-th
// write from now fails and every one after it, as on a device that has gone away (0: none).
using StandinWaveOutFailProc = void (*)(int open, int prepare, int write);
// Non-zero: opens wait until it is called again with 0.
using StandinWaveOutHoldOpensProc = void (*)(int hold);
using StandinWaveOutGetCountsProc = void (*)(StandinWaveOutCounts* counts);
using StandinWaveOutResetPeakProc = void (*)();
