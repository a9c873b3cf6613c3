/*
 * Raises one MsgBox per absent entry point, naming it and the library, e.g. "alSourcePlay function
 * is not found in OpenAL32."
 */
#include "bind_util.h"

#include <string>

#include "kstutils.h"

void RequireProcs(const RequiredProc* procs, int count, std::string_view library) {
  for (int i = 0; i < count; ++i) {
    if (procs[i].present) continue;
    MsgBox(std::string(procs[i].name).append(" function is not found in ").append(library).append("."));
  }
}
