#pragma once
// GLU binding: one procedure variable per entry point, named like it, bound at start-up.

#include "gltypes.h"
#include "kstdl.h"

#define NW_GLU_PROC(ret, name, params, args) extern ret(NW_APIENTRY* name) params;
#include "glu_procs.inc"
#undef NW_GLU_PROC

extern DLLib LibGLU;
extern bool GLUInitialized;

bool InitGLUFromLibrary(const char* name);
bool InitGLU();
void SysGLUInit();
void SysGLUDone();

void glu_unit_init();  // registers "Initialize GLU unit ..." and "Uninit GLU unit ..."
