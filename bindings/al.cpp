/*
 * Loads the OpenAL library from the program's Modules folder and fills a null-initialized pointer
 * for every entry in al_procs.inc. It then checks that the calls the sound system makes are
 * present. Shutdown releases the current context and its device but keeps the library loaded.
 */
#include "al.h"

#include <string>

#include "bind_util.h"
#include "kstlog.h"
#include "kstutils.h"

// Each expansion defines one pointer that stays null until BindList runs, so nothing may call
// through these before SysLoadAL.
#define NW_AL_PROC(ret, name, params, args) ret(NW_ALAPIENTRY* name) params = nullptr;
#include "al_procs.inc"
#undef NW_AL_PROC

DLLib ALLib = nullptr;

namespace {

#ifdef _WIN32
constexpr const char* kLibraryPath = "Modules\\OpenAL32.dll";
#else
constexpr const char* kLibraryPath = "Modules/OpenAL32.so";
#endif

void BindList() {
#define NW_AL_PROC(ret, name, params, args) \
  name = reinterpret_cast<ret(NW_ALAPIENTRY*) params>(dlGetProc(ALLib, #name));
#include "al_procs.inc"
#undef NW_AL_PROC
}

// Turns a name into its table entry, e.g. NW_REQUIRED(alGenBuffers) gives {"alGenBuffers",
// alGenBuffers != nullptr}.
#define NW_REQUIRED(name) {#name, name != nullptr}

// The music player's calls and those of SysALDone.
void RequireCalledProcs() {
  const RequiredProc procs[] = {
      NW_REQUIRED(alcOpenDevice),        NW_REQUIRED(alcGetError),
      NW_REQUIRED(alcCreateContext),     NW_REQUIRED(alcMakeContextCurrent),
      NW_REQUIRED(alListenerf),          NW_REQUIRED(alListenerfv),
      NW_REQUIRED(alGenBuffers),         NW_REQUIRED(alBufferData),
      NW_REQUIRED(alGetError),           NW_REQUIRED(alGenSources),
      NW_REQUIRED(alSourcef),            NW_REQUIRED(alSourcei),
      NW_REQUIRED(alSourcePlay),         NW_REQUIRED(alSourceStop),
      NW_REQUIRED(alcGetCurrentContext), NW_REQUIRED(alDeleteBuffers),
      NW_REQUIRED(alcDestroyContext),    NW_REQUIRED(alcCloseDevice),
      NW_REQUIRED(alcGetContextsDevice),
  };
  // The count comes from the array size, so adding a name needs no other change.
  RequireProcs(procs, static_cast<int>(sizeof procs / sizeof procs[0]), "OpenAL32");
}
#undef NW_REQUIRED

}  // namespace

void SysLoadAL() {
  // BaseDir is joined with no separator added, so it must already end in one.
  Text path = BaseDir + kLibraryPath;
  ALLib = dlOpen(CStr(path));
  if (!ALLib) MsgBox(" OpenAL32 not found. Please reinstall this software.");
  Log(std::string("[al] libname: ").append(path.view()).append(" -- ok."));
  BindList();
  RequireCalledProcs();
}

void SysALDone() {
  // Either order with ssDone works: whichever runs first clears the current context, so the other
  // finds none here and returns.
  if (!ALLib || !alcGetCurrentContext) return;
  ALCcontext* context = alcGetCurrentContext();
  if (!context) return;
  ALCdevice* device = alcGetContextsDevice(context);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
  // The library stays loaded: the music player's exit procedure still asks for the context.
}

void al_unit_init() {
  RegisterInitProc("Initialize OpenAL ...", SysLoadAL);
  RegisterExitProc("Uninit OpenAL ...", SysALDone);
}
