#pragma once
// OpenAL binding: one procedure variable per entry point, named like it, bound from the OpenAL
// library in Modules/ at start-up. The library is never released.

#include "gltypes.h"
#include "kstdl.h"

#define NW_AL_PROC(ret, name, params, args) extern ret(NW_ALAPIENTRY* name) params;
#include "al_procs.inc"
#undef NW_AL_PROC

extern DLLib ALLib;

void SysLoadAL();
void SysALDone();  // releases the current context and its device

void al_unit_init();  // registers "Initialize OpenAL ..." and "Uninit OpenAL ..."
