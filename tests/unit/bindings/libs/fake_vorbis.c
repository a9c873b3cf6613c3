/* Broken Vorbis modules for the start-up checks: FAKE_V_OPEN and FAKE_V_CLOSE choose which of the
   two entry points the module exports. */
#include <stddef.h>

int fake_vorbis_marker = 0;

#ifdef FAKE_V_OPEN
void* v_open(const char* name) { (void)name; return NULL; }
#endif
#ifdef FAKE_V_CLOSE
void v_close(void* ogg) { (void)ogg; }
#endif
