// The public variables of the wm interface, one set for both programs and the tests; each front
// end fills them, the Linux video-memory probe the card's, and the Windows program leaves those
// at their first values.
#include "wm.h"

uint8_t wmKeyTable[256];
int32_t wmMouseX, wmMouseY;
int32_t wmMouseDX, wmMouseDY;
int32_t wmMousePrevX, wmMousePrevY;
int32_t wmMouseLButton, wmMouseRButton;
Text wmCardName("Unknown");
Text wmMemoryType("Unknown");
int32_t wmMemorySize = 0;
