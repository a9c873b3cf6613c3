/*
 * Thin wrappers over LoadLibrary, GetProcAddress and FreeLibrary on Windows, and over dlopen,
 * dlsym and dlclose elsewhere. Only the non-Windows path logs loads and unresolved symbols.
 */
#include "kstdl.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>

#include "kstlog.h"
#endif

DLLib dlOpen(const char* name) {
#ifdef _WIN32
  return reinterpret_cast<DLLib>(LoadLibraryA(name));
#else
  Log(std::string("[dl] Load lib: ") + name);
  // RTLD_LAZY binds functions at their first call, so a missing function can show up then rather
  // than here.
  return dlopen(name, RTLD_LAZY);
#endif
}

void* dlGetProc(DLLib lib, const char* name) {
#ifdef _WIN32
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(lib), name));
#else
  void* p = dlsym(lib, name);
  if (!p) Log(std::string("[dl] unresolved symbol: ") + name);
  return p;
#endif
}

int dlClose(DLLib lib) {
  if (!lib) return 0;
#ifdef _WIN32
  return FreeLibrary(static_cast<HMODULE>(lib));
#else
  return dlclose(lib);
#endif
}
