#pragma once
// Binding of the Vorbis module (Modules/Vorbis.so): whole-file decode of an Ogg Vorbis track.

#include "kstdl.h"
#include "oggfile.h"
#include "text.h"

#define NW_VORBIS_PROC(ret, name, params, args) extern ret (*name) params;
#include "vorbis_procs.inc"
#undef NW_VORBIS_PROC

extern DLLib VLib;

void SysVorbisInit();
void SysVorbisDone();
POggFile OggLoad(const Text& name);  // nil when the module cannot open or decode the file
void OggFree(POggFile ogg);

void vorbis_unit_init();  // registers "Initialize Vorbis ..." and "Uninit Vorbis ..."
