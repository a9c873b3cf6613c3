#pragma once
// OpenGL binding: one procedure variable per entry point, named like it, bound at start-up.

#include "gltypes.h"
#include "kstdl.h"

#define NW_GL_PROC(ret, name, params, args) extern ret(NW_APIENTRY* name) params;
#include "gl_procs.inc"
#undef NW_GL_PROC

extern DLLib LibGL;
extern bool GLInitialized;       // the whole list was bound
extern bool GLHaveArrayLocking;  // glLockArraysEXT and glUnlockArraysEXT both found

bool InitGLFromLibrary(const char* name);  // nil: bind from the handle already in LibGL
bool InitGL(DLLib lib);
void SysGLInit();
void SysGLDone();

void gl_unit_init();  // registers "Initialize GL unit ..." and "Uninit GL unit ..."
