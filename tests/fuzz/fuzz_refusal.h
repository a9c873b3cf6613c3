#pragma once
// The fatal path ends the process; under the fuzzer a refused input must instead come back to
// the harness. An exit procedure registered here runs inside SysExit and unwinds to the caller.

#include "kstutils.h"

struct FuzzRefused {};

inline void FuzzRefuse() { throw FuzzRefused{}; }

inline void FuzzInstallRefusal() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  RegisterExitProc("Fuzz refusal", FuzzRefuse);
}

// Runs f; a fatal message raised inside it counts as a refused input, not a crash.
template <typename F>
void FuzzGuard(F f) {
  FuzzInstallRefusal();
  try {
    f();
  } catch (const FuzzRefused&) {
  }
}
