// The video-memory probe's results, public variables of the wm interface.
#include "wm.h"

Text wmCardName("Unknown");
Text wmMemoryType("Unknown");
int32_t wmMemorySize = 0;
