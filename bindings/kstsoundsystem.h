#pragma once
// The music player: the whole track decoded at load time into one OpenAL buffer, played on one
// looping source. Does nothing at all when No sound was chosen.

#include <cstdint>

#include "text.h"

int32_t ssInit();                   // 0: running or not wanted; else the device's error
void ssLoad(const Text& name);  // fatal through MsgBox on failure
void ssPlay();
void ssStop();
void ssDone();                      // exit procedure

void kstsoundsystem_unit_init();    // registers "Uninit sound system ..."
