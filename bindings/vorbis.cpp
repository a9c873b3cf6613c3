/*
 * Loads the Vorbis module at start-up, looks up its open and close entry points, and wraps them so
 * the program can decode a whole Ogg file into a TOggFile and release it later. SysVorbisInit and
 * SysVorbisDone are registered as named init and exit procedures by vorbis_unit_init.
 */
#include "vorbis.h"

#include <string>

#include "kstlog.h"
#include "kstutils.h"

// Defines each procedure named in the shared list as a null function pointer; SysVorbisInit
// assigns v_open and v_close from the loaded module.
#define NW_VORBIS_PROC(ret, name, params, args) ret(*name) params = nullptr;
#include "vorbis_procs.inc"
#undef NW_VORBIS_PROC

DLLib VLib = nullptr;

namespace {
#ifdef _WIN32
constexpr const char* kModulePath = "Modules\\Vorbis.dll";
#else
constexpr const char* kModulePath = "Modules/Vorbis.so";
#endif
}  // namespace

void SysVorbisInit() {
  Text path = BaseDir + kModulePath;
  Log(std::string("[vorbis] load lib: ").append(path.view()));
  // The path is built from BaseDir, so the module is found next to the program, under Modules,
  // whatever the working directory is.
  VLib = dlOpen(CStr(path));
  if (!VLib) MsgBox("Vorbis lib not found. Please reinstall this software.");
  v_open = reinterpret_cast<POggFile (*)(const char*)>(dlGetProc(VLib, "v_open"));
  if (!v_open) MsgBox("v_open function is not found in Vorbis.dll");
  v_close = reinterpret_cast<void (*)(POggFile)>(dlGetProc(VLib, "v_close"));
  if (!v_close) MsgBox("v_close function is not found. your Vorbis.dll is too old.");
}

void SysVorbisDone() {
  if (VLib) dlClose(VLib);
}

POggFile OggLoad(const Text& name) { return v_open(CStr(name)); }

void OggFree(POggFile ogg) { v_close(ogg); }

void vorbis_unit_init() {
  RegisterInitProc("Initialize Vorbis ...", SysVorbisInit);
  RegisterExitProc("Uninit Vorbis ...", SysVorbisDone);
}
