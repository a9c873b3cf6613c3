// libFuzzer target: the settings file reader and writer of the base services on arbitrary text,
// with the Windows program's table for "Configs/wm.cfg" and one entry of each kind it lacks.
// Whatever the file holds, only the table's variables change; the writer then saves them.

#include <cstdint>

#include "fuzz_scratch.h"
#include "kstcfg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzScratchFile("cfg", ".cfg", data, size);
  if (path.empty()) return 0;
  int32_t mode = -1, quality = 0;
  bool fullscreen = true, loop = false, nosound = false;
  float gamma = 1.0f;
  Text title;
  const CfgItem table[] = {
      {Text("mode"), &mode, CfgInteger},         {Text("fullscreen"), &fullscreen, CfgBoolean},
      {Text("quality"), &quality, CfgInteger},   {Text("loop"), &loop, CfgBoolean},
      {Text("nosound"), &nosound, CfgBoolean},   {Text("gamma"), &gamma, CfgSingle},
      {Text("title"), &title, CfgString},        {Text("EOF"), nullptr, 0},
  };
  CfgRead(Text(path), table);
  CfgWrite(Text(path + ".out"), table);
  CfgRead(Text(path + ".out"), table);
  return 0;
}
