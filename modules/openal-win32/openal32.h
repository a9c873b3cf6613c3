#pragma once
// The library's exports: the program's list of OpenAL entry points, declared with the signatures
// the program binds them with, so that the two can never disagree.

#include "gltypes.h"

#define NW_AL_PROC(ret, name, params, args) extern "C" __declspec(dllexport) ret NW_ALAPIENTRY name params;
#include "al_procs.inc"
#undef NW_AL_PROC

// An exported entry point by name (for alGetProcAddress and alcGetProcAddress); nil when unknown.
void* ExportedProc(const char* name);
// The value of an AL_* or ALC_* enumerant by name; 0 when unknown.
ALenum EnumValue(const char* name, bool alc);
